#include "drivers/field/modbus/framing.h"
#include "drivers/field/modbusmaster/transport.h"

namespace velmora::modbus {
namespace {

class SerialTransport final : public Transport {
public:
    SerialTransport(ModbusLineType type, LineLog& log, int stop, const ModbusLineOptions& options)
        : type_{type},
          stop_{stop},
          port_{log, stop, options.serial, {.dump = type == ModbusLineType::Ascii ? DumpAsText : DumpAsHex}} {}

    bool IsOpen() const override { return port_.IsOpen(); }
    void Open() override { port_.Open(); }
    void Close() override { port_.Close(); }
    void SetOptions(const ModbusLineOptions& options) override { port_.SetOptions(options.serial); }

    Transaction Exchange(ByteView message) override {
        const ByteView frame = EncodeSerialFrame(type_, message, sent_);
        if (HeadOf(message).unit == kBroadcastUnit) return {.outcome = Broadcast(frame)};
        return Transact(port_, frame, received_, [this](std::span<std::byte> answer) { return Decode(answer); });
    }

private:
    Transaction::Outcome Broadcast(ByteView frame) {
        if (port_.Options().retryCount < 1) return Transaction::Outcome::Silent;
        const IoStatus written = port_.Write(frame);
        if (written != IoStatus::Ok) return OutcomeOfFailure(written);
        // No answer will tell when the devices are ready again, so they are given time.
        const bool waited = Pause({std::chrono::milliseconds{port_.Options().scanDelay}, stop_});
        return waited ? Transaction::Outcome::Sent : Transaction::Outcome::Stopped;
    }

    ByteView Decode(std::span<std::byte> frame) const {
        const DecodedFrame decoded = DecodeSerialFrame(type_, frame);
        if (decoded.message.empty()) port_.Log().Rejected("Invalid response %s", decoded.fault);
        return decoded.message;
    }

    const ModbusLineType type_;
    const int stop_;
    SerialPort port_;
    Bytes sent_;
    FrameBuffer received_{};
};

}  // namespace

std::unique_ptr<Transport> MakeSerialTransport(ModbusLineType type, LineLog& log, int stop,
                                               const ModbusLineOptions& options) {
    return std::make_unique<SerialTransport>(type, log, stop, options);
}

}  // namespace velmora::modbus
