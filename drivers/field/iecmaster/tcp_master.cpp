// The client end of IEC 60870-5-104. It confirms after w frames or t2, and does not supervise its own I-format frames;
// a STARTDT or STOPDT act must be confirmed within t1, as a test frame must.
#include "core/time/date_time.h"
#include "drivers/common/line_loops.h"
#include "drivers/common/tcp_client.h"
#include "drivers/field/iec60870/apci_link.h"
#include "drivers/field/iecmaster/master_line.h"

namespace velmora::iec60870 {
namespace {

constexpr ApciWording kWording{"Server", "Send", "Received invalid start byte %02x, expected 0x68"};

class TcpMaster final : public MasterLine, private SessionLine {
public:
    explicit TcpMaster(const MasterLineSetup& setup) : MasterLine{setup}, client_{log_, worker_.StopFd()} {
        worker_.Start(
            log_, {"iecmaster.tcp", kMasterVersion, ""}, [this] { RunSessionLoop(worker_, *this); },
            [this] { Disconnect(CloseCause::Own); });
    }
    ~TcpMaster() override { Stop(); }

private:
    enum class Transfer { Stopped, Starting, Running };

    bool Connect() override {
        TakeNewOptions();
        return client_.Connect(options_.port, options_.t0);
    }

    void Converse() override { Disconnect(RunPasses()); }

    void TakeNewOptions() { options_ = newOptions_.TakeChange().value_or(options_); }

    CloseCause RunPasses() {
        link_.emplace(client_.Connection(), log_, options_, kWording);
        confirmed_ = 0;
        commands_.SetOpen(true);
        try {
            for (const int port = options_.port; options_.port == port; TakeNewOptions()) RunPass();
            return CloseCause::Own;
        } catch (const ConnectionEnded& end) {
            return end.cause == CloseCause::Peer ? CloseCause::Peer : CloseCause::Own;
        }
    }

    void Disconnect(CloseCause cause) {
        link_.reset();
        client_.Close(cause);
        transfer_ = Transfer::Stopped;
        confirmation_.Stop();
        act_.Stop();
        for (const RemoteDevices::Pointer& device : devices_.All()) device->SetOnline(false, log_);
        commands_.SetOpen(false);
    }

    void RunPass() {
        SendCommands();
        SendRequests();
        if (transfer_ == Transfer::Stopped && !devices_.Overflows()) StartTransfer();
        if (confirmation_.HasExpired()) {
            log_.Debug("Server t2 timeout (%d ms)", options_.t2);
            Confirm();
        }
        link_->Supervise();
        SuperviseAct();
        link_->Flush();
        if (const std::optional<Apdu> apdu = link_->Receive(worker_, std::min(confirmation_.End(), act_.End()))) {
            apdu->asdu.empty() ? TakeControl(*apdu) : TakeAsdu(*apdu);
        }
    }

    // A command that is not completed here fails by itself. Its caller is told in the log as well, since a command
    // may come from a person; a lost interrogation is asked for again by the task.
    void SendCommands() {
        while (const std::unique_ptr<DriverIrp> request = commands_.TakeOldest()) {
            if (!Send(IecCommandIrp::From(request->Request()), kLogWarning)) continue;
            link_->Flush();
            request->Complete({}, kRequestDone);
        }
    }

    void SendRequests() {
        for (const RemoteDevices::Pointer& device : devices_.All()) {
            while (device->HasRequests()) Send(device->TakeRequest(false), kLogDebug);
        }
    }

    bool Send(const IecCommandIrp& command, int dropLevel) {
        if (transfer_ != Transfer::Running) {
            log_.Print(dropLevel, kCommandDropped);
            return false;
        }
        const Bytes asdu = BuildCommand(command, options_.sizes, DtGetUtcTime(), log_);
        if (!asdu.empty()) link_->SendAsdu(asdu);
        return !asdu.empty();
    }

    void StartTransfer() {
        log_.Debug("Enable data transfer due to receive buffers ready");
        log_.Debug("Send STARTDTACT packet");
        link_->SendControl(kStartAct);
        act_.Restart();
        transfer_ = Transfer::Starting;
    }

    void StopTransfer() {
        log_.Debug("Disable data transfer due to receive buffers overflow");
        log_.Debug("Send STOPTDT packet");
        link_->SendControl(kStopAct);
        act_.Restart();
        transfer_ = Transfer::Stopped;
    }

    void SuperviseAct() const {
        if (!act_.HasExpired()) return;
        log_.Print(kLogWarning, "Server t1 timeout (%d ms)", options_.t1);
        throw ConnectionEnded{};
    }

    void Confirm() {
        confirmed_ = link_->Received();
        confirmation_.Stop();
        log_.Debug("Send SUPERVISORY packet, nr %d", confirmed_);
        link_->SendControl(kSupervisory);
    }

    void TakeControl(const Apdu& apdu) {
        switch (apdu.control) {
            case kSupervisory: return log_.Rejected("Receive SUPERVISORY packet, nr %d", apdu.confirmed);
            case kStopCon: act_.Stop(); return log_.Debug("Receive STOPDTCON packet");
            case kStartCon:
                log_.Debug("Receive STARTDTCON packet");
                act_.Stop();
                transfer_ = Transfer::Running;
                return;
            case kStopAct:
                log_.Debug("Receive STOPDTACT packet");
                log_.Debug("Reply STOPDTCON packet");
                transfer_ = Transfer::Stopped;
                return link_->SendControl(kStopCon);
            default: return link_->TakeTestFrame(apdu);
        }
    }

    void TakeAsdu(const Apdu& apdu) {
        link_->Accept(apdu);
        if (!confirmation_.IsRunning()) confirmation_.Restart();

        const RemoteDevices::Pointer sender = Store(apdu.asdu);
        if (transfer_ == Transfer::Running && devices_.Overflows()) {
            if (sender) ReportOverflow(*sender);
            if (devices_.Overflows()) return StopTransfer();
        }
        if (FramesBetween(confirmed_, link_->Received()) >= options_.w) Confirm();
    }

    // Returns the device that the ASDU is from, if any.
    RemoteDevices::Pointer Store(ByteView asdu) {
        ObjectReader reader{asdu, options_.sizes};
        if (!reader.HasHead()) {
            log_.Rejected("Packet is too short (%d bytes), ignored", asdu.size());
            return nullptr;
        }
        RemoteDevices::Pointer sender = devices_.SenderOf(reader.Head(), log_);
        if (sender && devices_.Store(*sender, reader, log_) > 0) sender->SetOnline(true, log_);
        return sender;
    }

    TcpClient client_;
    std::optional<ApciLink> link_;
    Transfer transfer_ = Transfer::Stopped;
    SequenceNumber confirmed_ = 0;         // by the last S-frame
    ApciTimer confirmation_{options_.t2};  // from the first frame after it
    ApciTimer act_{options_.t1};           // from the last STARTDT or STOPDT act that is not confirmed
};

}  // namespace

std::shared_ptr<MasterLine> StartTcpMaster(const MasterLineSetup& setup) {
    return std::make_shared<TcpMaster>(setup);
}

}  // namespace velmora::iec60870
