#include "drivers/common/line_loops.h"
#include "drivers/common/shared_options.h"
#include "drivers/field/iecslave/command_desk.h"
#include "drivers/field/iecslave/secondary_link.h"
#include "drivers/field/iecslave/station_line.h"

namespace velmora::iec60870 {
namespace {

constexpr std::size_t kReadSize = 512;

class SerialStation final : public StationLine, private RespondingLine {
public:
    explicit SerialStation(const StationLineSetup& setup)
        : StationLine{setup},
          log_{setup.name},
          options_{setup.options},
          sizes_{setup.options.sizes},
          station_{{setup.index, 0, log_, setup.procedures}, {IecQueueKind::Class1, IecQueueKind::Class2}},
          port_{log_,
                worker_.StopFd(),
                setup.options.serial,
                {.describe = DescribeSlavePort, .role = SerialRole::Answers}} {
        worker_.Start(
            log_, {"iecslave.com", kStationVersion}, [this] { RunRespondLoop(worker_, port_, received_, *this); },
            [this] { port_.Close(); });
    }
    ~SerialStation() override { Stop(); }

    void Stop() override {
        worker_.Stop();
        desk_.Stop();
    }
    int State() const override { return worker_.LineState(port_.IsOpen()); }

    void SetOptions(const IecLineOptions& options) override {
        options_.Set(options);
        worker_.Wake();
    }

    bool AddDevice(int address) override { return station_.AddDevice(address); }
    void DeleteDevice(int address) override { station_.DeleteDevice(address); }
    void AnnounceNewData() override { station_.AnnounceNewData(); }

private:
    void TakeNewOptions() override {
        if (const std::optional<IecLineOptions> options = options_.TakeChange()) {
            sizes_ = options->sizes;
            port_.SetOptions(options->serial);
        }
    }

    // While the task does not renew its data the station answers nothing, so that the master finds the link lost and
    // takes its values as not live, rather than being told by every poll that nothing has changed.
    void Respond(std::span<std::byte> frame) override {
        desk_.RefuseLate();
        if (!station_.Peer().procedures.CanServe(station_.Peer().line)) {
            if (!silent_) log_.Print(kLogWarning, "Task does not renew its data, requests are not answered");
            silent_ = true;
            return;
        }
        silent_ = false;
        const Bytes answer = AnswerLinkFrame(station_, log_, sizes_, frame, undecided_);
        if (!answer.empty()) port_.Write(answer);
        desk_.Take(undecided_);
    }

    LineLog log_;
    SharedOptions<IecLineOptions> options_;
    IecFieldSizes sizes_;
    Station station_;
    // Each confirmation is left for the master's next class 2 request.
    CommandDesk desk_{station_.Peer(), [this](const CommandCall& call, Bytes confirmation) {
                          ConfirmLater(station_, call.command.commonAddress, std::move(confirmation));
                      }};
    std::vector<CommandCall> undecided_;
    bool silent_ = false;
    Worker worker_;
    SerialPort port_;
    std::array<std::byte, kReadSize> received_{};
};

}  // namespace

std::shared_ptr<StationLine> StartSerialStation(const StationLineSetup& setup) {
    return std::make_shared<SerialStation>(setup);
}

}  // namespace velmora::iec60870
