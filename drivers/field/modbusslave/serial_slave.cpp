#include "drivers/common/line_loops.h"
#include "drivers/common/shared_options.h"
#include "drivers/field/modbus/framing.h"
#include "drivers/field/modbusslave/slave_line.h"

namespace velmora::modbus {
namespace {

SerialProfile ProfileOf(ModbusLineType type) {
    return {.describe = DescribeSlavePort,
            .dump = type == ModbusLineType::Ascii ? DumpAsText : DumpAsHex,
            .role = SerialRole::Answers};
}

class SerialSlave final : public SlaveLine, private RespondingLine {
public:
    explicit SerialSlave(const SlaveLineSetup& setup)
        : SlaveLine{setup},
          log_{setup.name},
          options_{setup.options.serial},
          port_{log_, worker_.StopFd(), setup.options.serial, ProfileOf(setup.type)} {
        worker_.Start(
            log_, {"modbusslave.com", kSlaveVersion}, [this] { RunRespondLoop(worker_, port_, received_, *this); },
            [this] { port_.Close(); });
    }
    ~SerialSlave() override { worker_.Stop(); }

    void Stop() override { worker_.Stop(); }
    int State() const override { return worker_.LineState(port_.IsOpen()); }

    void SetOptions(const ModbusSlaveLineOptions& options) override {
        options_.Set(options.serial);
        worker_.Wake();
    }

private:
    void TakeNewOptions() override {
        if (const std::optional<SerialLineOptions> options = options_.TakeChange()) port_.SetOptions(*options);
    }

    void Respond(std::span<std::byte> frame) override {
        const DecodedFrame request = DecodeSerialFrame(Type(), frame);
        if (request.message.empty()) {
            log_.Rejected("Invalid request %s", request.fault);
            Units().CountBadFrame();
            return;
        }
        const ByteView reply = Units().Answer({.client = 0, .log = log_}, request.message, reply_).value_or(ByteView{});
        if (reply.empty() || port_.Write(EncodeSerialFrame(Type(), reply, sent_)) == IoStatus::Ok) {
            Units().CountExchange(reply);
        }
    }

    LineLog log_;
    SharedOptions<SerialLineOptions> options_;
    Worker worker_;
    SerialPort port_;
    FrameBuffer received_{};
    ReplyBuffer reply_{};
    Bytes sent_;
};

}  // namespace

std::shared_ptr<SlaveLine> StartSerialSlave(const SlaveLineSetup& setup) {
    return std::make_shared<SerialSlave>(setup);
}

}  // namespace velmora::modbus
