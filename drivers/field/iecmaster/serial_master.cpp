// The primary link layer of IEC 60870-5-101: one exchange for each station and pass, with queued commands in between.
#include "core/time/date_time.h"
#include "drivers/common/line_loops.h"
#include "drivers/common/transaction.h"
#include "drivers/field/iec60870/ft12.h"
#include "drivers/field/iecmaster/master_line.h"

namespace velmora::iec60870 {
namespace {

constexpr std::size_t kReadSize = 510;

bool IsFixed(const LinkFrame& answer, SecondaryFunction function) {
    return !answer.variable && answer.function == function;
}

class SerialMaster final : public MasterLine, private PolledLine {
public:
    explicit SerialMaster(const MasterLineSetup& setup)
        : MasterLine{setup}, port_{log_, worker_.StopFd(), setup.options.serial} {
        worker_.Start(
            log_, {"iecmaster.com", kMasterVersion, ""}, [this] { RunPollLoop(worker_, *this); },
            [this] {
                port_.Close();
                commands_.SetOpen(false);
            });
    }
    ~SerialMaster() override { Stop(); }

private:
    void TakeNewOptions() override {
        if (const std::optional<IecLineOptions> options = newOptions_.TakeChange()) {
            options_ = *options;
            port_.SetOptions(options_.serial);
            commands_.SetOpen(port_.IsOpen());
        }
    }

    void Open() override { commands_.SetOpen(port_.Open()); }
    bool IsOpen() const override { return port_.IsOpen(); }
    int ScanDelay() const override { return options_.serial.scanDelay; }

    bool RunPass() override {
        for (const RemoteDevices::Pointer& device : devices_.All()) {
            ExecuteNextCommand();
            if (stopped_) return false;
            if (!IsPresent(*device) || (devices_.IsNearlyFull(*device) && !ReportOverflow(*device))) continue;
            device->state = Visit(*device);
        }
        while (!stopped_ && ExecuteNextCommand()) {
        }
        return !stopped_;
    }

    // False when there was none. A command that is dropped fails by itself.
    bool ExecuteNextCommand() {
        const std::unique_ptr<DriverIrp> request = commands_.TakeOldest();
        if (!request) return false;
        const IecCommandIrp command = IecCommandIrp::From(request->Request());
        const RemoteDevices::Pointer device = devices_.WithAddress(command.object.commonAddress);
        if (!device || device->state == LinkState::Reset || device->state == LinkState::Status) return true;
        const Bytes asdu = BuildCommand(command, options_.sizes, DtGetUtcTime(), log_);
        if (asdu.empty()) return true;

        const std::optional<LinkFrame> answer = Exchange(*device, kSendConfirmed, asdu);
        if (answer && TakeAcknowledgement(*device, *answer)) {
            request->Complete({}, kRequestDone);
        } else {
            device->state = LinkState::Status;
        }
        return true;
    }

    // Returns the device's next state, as do the functions that take an answer.
    LinkState Visit(RemoteDevice& device) {
        const std::optional<LinkFrame> answer = Ask(device);
        if (!IsPresent(device)) return device.state;  // deleted meanwhile: nothing to say of it
        device.SetOnline(answer.has_value(), log_);
        if (!answer) return LinkState::Status;
        switch (device.state) {
            case LinkState::Reset: return TakeReset(device, *answer);
            case LinkState::Status: return TakeStatus(*answer);
            case LinkState::Request:
                return TakeAcknowledgement(device, *answer) ? LinkState::Class2 : LinkState::Status;
            default: return TakeData(device, *answer);
        }
    }

    std::optional<LinkFrame> Ask(RemoteDevice& device) {
        if (device.state != LinkState::Class1) device.class1Since.reset();
        switch (device.state) {
            case LinkState::Reset: return Exchange(device, kResetLink);
            case LinkState::Status: return Exchange(device, kRequestStatus);
            case LinkState::Class2: return Exchange(device, kRequestClass2);
            case LinkState::Class1:
                if (!device.class1Since) device.class1Since = Deadline::Clock::now();
                return Exchange(device, kRequestClass1);
            default:
                return Exchange(device, kSendConfirmed,
                                BuildCommand(device.TakeRequest(true), options_.sizes, DtGetUtcTime(), log_));
        }
    }

    LinkState TakeReset(RemoteDevice& device, const LinkFrame& answer) const {
        if (!IsFixed(answer, kAck)) return StartOver("FC0");
        device.fcb = true;
        return LinkState::Class2;
    }

    LinkState TakeStatus(const LinkFrame& answer) const {
        return IsFixed(answer, kLinkStatus) && !answer.fcvOrDfc ? LinkState::Reset : StartOver("FC1");
    }

    // A NACK counts as delivered: the reason comes as the command's negative confirmation.
    bool TakeAcknowledgement(RemoteDevice& device, const LinkFrame& answer) const {
        if (!IsFixed(answer, kAck) && !IsFixed(answer, kNack)) {
            StartOver("FC3");
            return false;
        }
        device.fcb = !device.fcb;
        return true;
    }

    LinkState TakeData(RemoteDevice& device, const LinkFrame& answer) {
        const bool hasData = answer.variable && answer.function == kUserData;
        if (!hasData && !IsFixed(answer, kNoData)) return StartOver("FC10");
        device.fcb = !device.fcb;
        if (hasData && !Store(device, answer.asdu)) {
            device.SetOnline(false, log_);
            return LinkState::Status;
        }
        const bool class1HadItsTime =
            device.class1Since && TimeSince(*device.class1Since).count() > options_.class2Timeout;
        if (answer.fcbOrAcd && !class1HadItsTime) return LinkState::Class1;
        return device.HasRequests() ? LinkState::Request : LinkState::Class2;
    }

    // False for the data of another device.
    bool Store(RemoteDevice& device, ByteView asdu) {
        ObjectReader reader{asdu, options_.sizes};
        const RemoteDevices::Pointer sender = reader.HasHead() ? devices_.SenderOf(reader.Head(), log_) : nullptr;
        if (sender && sender.get() != &device) {
            log_.Rejected("Common ASDU addr %d does not match LPCI addr %d, response ignored", device.slot,
                          sender->slot);
            return false;
        }
        if (sender) devices_.Store(device, reader, log_);
        return true;
    }

    LinkState StartOver(std::string_view request) const {
        log_.Debug("Invalid %s answer", request);
        return LinkState::Status;
    }

    // The answer's ASDU is valid until the next exchange.
    std::optional<LinkFrame> Exchange(const RemoteDevice& device, PrimaryFunction function, ByteView asdu = {}) {
        const bool counted = function != kResetLink && function != kRequestStatus;
        const LinkFrame request{.function = function,
                                .primary = true,
                                .fcbOrAcd = counted && device.fcb,
                                .fcvOrDfc = counted,
                                .address = device.address,
                                .variable = !asdu.empty(),
                                .asdu = asdu};
        log_.Debug("Send query, device %u, func 0x%02X, FCB %d", device.address, function, int{request.fcbOrAcd});
        const Transaction transaction = Transact(port_, Ft12EncodeFrame(request, options_.sizes.commonAddress),
                                                 received_, [this](ByteView frame) { return CheckFrame(frame); });
        stopped_ = transaction.outcome == Transaction::Outcome::Stopped;
        commands_.SetOpen(port_.IsOpen());
        if (!IsPresent(device)) {
            log_.Debug("Response ingored, device deleted");
            return std::nullopt;
        }
        return transaction.outcome == Transaction::Outcome::Answered ? Decode(transaction.answer, device)
                                                                     : std::nullopt;
    }

    ByteView CheckFrame(ByteView frame) const {
        const std::string fault = Ft12CheckFrame(frame, kResponseNoun);
        if (!fault.empty()) log_.Rejected("%s", fault);
        return fault.empty() ? frame : ByteView{};
    }

    std::optional<LinkFrame> Decode(ByteView frame, const RemoteDevice& device) const {
        const auto [answer, fault] = Ft12DecodeFrame(frame, options_.sizes.commonAddress);
        if (!fault.empty()) {
            log_.Rejected("%s", fault);
            return std::nullopt;
        }
        log_.Debug("Receive %s", FrameText(answer));
        if (answer.address == device.address) return answer;
        log_.Rejected("Response from LPCI addr %d, expected %d, ignored", answer.address, device.address);
        return std::nullopt;
    }

    bool IsPresent(const RemoteDevice& device) const { return devices_.At(device.slot).get() == &device; }

    SerialPort port_;
    std::array<std::byte, kReadSize> received_{};
    bool stopped_ = false;
};

}  // namespace

std::shared_ptr<MasterLine> StartSerialMaster(const MasterLineSetup& setup) {
    return std::make_shared<SerialMaster>(setup);
}

}  // namespace velmora::iec60870
