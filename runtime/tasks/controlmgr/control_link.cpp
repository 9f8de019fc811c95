#include "runtime/tasks/controlmgr/control_link.h"

#include <mutex>

#include "runtime/link/drivers/steer4c/steer4c.h"
#include "runtime/link/drivers/steer4s/steer4s.h"
#include "runtime/link/lines/driver_line.h"

namespace velmora {
namespace {

NodeServerLineOptions ForServer(const ControlLineOptions& options) {
    return {options.port, options.writeTimeout, options.keepAliveTimeout};
}

ControlClientLineOptions ForClient(const ControlLineOptions& options) {
    return {{options.port, options.connectTimeout, options.writeTimeout, options.keepAliveTimeout},
            options.projectGuid};
}

class ServerLine : public ControlLine {
public:
    explicit ServerLine(ControlLink::PacketHandler handler) : handler_{std::move(handler)} {
        Steer4sSetPacketProc(OnPacket, this);
    }

    ~ServerLine() override {
        line_.Close();
        Steer4sSetPacketProc(nullptr, nullptr);
    }

    bool Open(std::string_view name, const ControlLineOptions& options) {
        return line_.Open(0, name, ForServer(options));
    }
    int SetOptions(const ControlLineOptions& options) override { return line_.SetOptions(ForServer(options)); }
    bool IsUp() const override { return line_.IsUp(); }

private:
    static int OnPacket(int line, int client, ByteView packet, void* self) {
        // An ignored command is answered as such, and leaves the connection open for the next.
        switch (static_cast<ServerLine*>(self)->handler_(Steer4sGetLineName(line, client), packet)) {
            case PeerIntake::Taken: return 1;
            case PeerIntake::Unknown: return kCommitOutcomeUnknown;
            case PeerIntake::Refused: break;
        }
        return 0;
    }

    const ControlLink::PacketHandler handler_;
    DriverLine<NodeServerLineOptions> line_{
        {Steer4sCreateLine, Steer4sSetLineOptions, Steer4sGetLineState, Steer4sDeleteLine}};
};

class ClientLine : public PeerLine {
public:
    bool Open(std::string_view host, const ControlLineOptions& options) {
        return line_.Open(0, host, ForClient(options));
    }
    int SetOptions(const ControlLineOptions& options) override { return line_.SetOptions(ForClient(options)); }
    bool IsUp() const override { return line_.IsUp(); }

    SendResult Send(const DirectCommand& command, double deadline) override {
        const std::scoped_lock lock{sending_};
        int result = kOrderNotSent;
        if (Steer4cSendOrder(line_.Handle(), command, deadline, &result, nullptr) < 0) return SendResult::Failed;
        switch (result) {
            case kOrderTaken: return SendResult::Taken;
            case kOrderHanded: return SendResult::Handed;
            case kOrderUnconfirmed: return SendResult::NotConfirmed;
            case kOrderUnanswered: return SendResult::Unanswered;
            case kOrderIgnored: return SendResult::Ignored;
            case kOrderTooLate: return SendResult::TooLate;
            default: return SendResult::NotConnected;
        }
    }

private:
    std::mutex sending_;  // the driver would refuse a command while another waits
    DriverLine<ControlClientLineOptions> line_{
        {Steer4cCreateLine, Steer4cSetLineOptions, Steer4cGetLineState, Steer4cDeleteLine}};
};

class DriverLink : public ControlLink {
public:
    ~DriverLink() override { Steer4cSetLateOutcomeProc(nullptr, nullptr); }

    void OnLateOutcomes(LateHandler handler) override {
        {
            const std::scoped_lock lock{late_};
            lateHandler_ = std::move(handler);
        }
        Steer4cSetLateOutcomeProc(lateHandler_ ? TellLate : nullptr, this);
    }

    void SetIdentity(std::string_view projectGuid, std::int64_t startTime) override {
        Steer4sSetProjectGuid(projectGuid);
        Steer4sSetStartTime(static_cast<std::int32_t>(startTime));
    }

    void CompleteServerOptions(ControlLineOptions& options) const override {
        NodeServerLineOptions full = ForServer(options);
        Steer4sCheckLineOptions(0, full);
        options = {.port = full.port, .writeTimeout = full.writeTimeout, .keepAliveTimeout = full.keepAliveTimeout};
    }

    void CompletePeerOptions(ControlLineOptions& options) const override {
        ControlClientLineOptions full = ForClient(options);
        Steer4cCheckLineOptions(0, full);
        const NodeClientLineOptions& link = full.link;
        options = {link.port, link.connectTimeout, link.writeTimeout, link.keepAliveTimeout, full.projectGuid};
    }

    std::unique_ptr<ControlLine> Listen(std::string_view address, const ControlLineOptions& options,
                                        PacketHandler handler) override {
        auto line = std::make_unique<ServerLine>(std::move(handler));
        return line->Open(address, options) ? std::move(line) : nullptr;
    }

    std::unique_ptr<PeerLine> Connect(std::string_view address, const ControlLineOptions& options) override {
        auto line = std::make_unique<ClientLine>();
        return line->Open(address, options) ? std::move(line) : nullptr;
    }

private:
    static void TellLate(int line, const DirectCommand& command, int result, void* self) {
        const LateEnd end = result == kOrderTaken     ? LateEnd::CarriedOut
                            : result == kOrderIgnored ? LateEnd::NotCarriedOut
                                                      : LateEnd::Unknown;
        auto& link = *static_cast<DriverLink*>(self);
        const std::scoped_lock lock{link.late_};
        if (link.lateHandler_) link.lateHandler_(Steer4cGetLineName(line, 0), command, end);
    }

    std::mutex late_;
    LateHandler lateHandler_;
};

}  // namespace

std::unique_ptr<ControlLink> MakeControlLink() {
    return std::make_unique<DriverLink>();
}

}  // namespace velmora
