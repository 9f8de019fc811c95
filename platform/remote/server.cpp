#include "platform/remote/server.h"

#include "platform/os/bytes.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/remote/acceptor.h"
#include "platform/remote/activation.h"
#include "platform/remote/net/socket_errors.h"
#include "platform/remote/session.h"

namespace velmora {
namespace {

thread_local std::string servedClientAddress = kLocalClientAddress;
thread_local bool servedClientLocalUser = true;
thread_local std::optional<std::chrono::steady_clock::time_point> servedCallDeadline;

class ServerSession final : public Session {
public:
    ServerSession(StreamSocket socket, const std::vector<RemoteServer::Factory>& factories,
                  const RemoteServer::CallGate& gate)
        : Session(std::move(socket), kMaxRequestSize), factories_(factories), gate_(gate) {}

    void Run(int stop) {
        servedClientAddress = kLocalClientAddress;
        servedClientLocalUser = true;
        try {
            while (const std::optional<Message> message = channel_.Receive({.stop = stop})) Handle(*message);
        } catch (const std::exception&) {
            // A lost or misbehaving client ends its own connection and nothing else.
        }
        channel_.Close();
        ReleaseExports();
    }

    void Invoke(Bytes request, CallStyle style, const std::function<void(WireReader&)>&) override {
        if (style != CallStyle::Notice) throw ERemoteError("A client's object takes only notices");
        channel_.Send({MessageKind::Notice, std::move(request)});
    }

private:
    bool ReturnsReferences() const override { return false; }

    void Admit(RemoteObject& object, const InterfaceInfo& interface, MemberId member, WireReader arguments) override {
        if (gate_) gate_(object, interface, member, arguments);
    }

    void Handle(const Message& message) {
        switch (message.kind) {
            case MessageKind::Create: return Answer(PrepareCreate(message));
            case MessageKind::Call: return Answer(PrepareCall(message));
            case MessageKind::TimedCall: return AnswerTimed(message);
            case MessageKind::Notice: Perform(PrepareCall(message)); return;
            case MessageKind::Release: return HandleRelease(message);
            case MessageKind::Relayed: return TakeRelayMark(message, false);
            case MessageKind::RelayedLocal: return TakeRelayMark(message, true);
            default: throw EInvalidPacket{};
        }
    }

    // The relay's only message, before the client's first, and the mark of a client that came through TCP.
    void TakeRelayMark(const Message& message, bool localUser) {
        if (relayed_) throw EInvalidPacket{};
        relayed_ = true;
        servedClientLocalUser = localUser;
        const std::optional<IpAddress> address = IpAddress::Parse(AsText(message.body));
        servedClientAddress = address ? address->Text() : "?";
    }

    // A deadline in nanoseconds of the monotonic clock, then the call.
    void AnswerTimed(const Message& message) {
        ByteReader in{message.body};
        const std::uint64_t nanoseconds = in.U64Le();
        if (!in.Ok()) throw EInvalidPacket{};
        const ByteView rest = in.TakeRest();
        const Message call{.kind = MessageKind::Call, .body = Bytes(rest.begin(), rest.end())};
        servedCallDeadline =
            std::chrono::steady_clock::time_point{std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::nanoseconds{static_cast<std::int64_t>(nanoseconds)})};
        struct Served {
            ~Served() { servedCallDeadline.reset(); }
        } served;
        Answer(PrepareCall(call));
    }

    void Answer(const PreparedCall& call) {
        // A client that asks on without reading its answers would have us keep them all.
        if (channel_.HasUnsentAnswer()) throw EInvalidPacket{};
        channel_.Send(Perform(call));
    }

    Message Perform(const PreparedCall& call) {
        try {
            Message answer{.kind = MessageKind::Result, .body = {}};
            WireWriter result{answer.body, *this};
            call(result);
            return answer;
        } catch (const std::exception& error) {
            return ErrorAnswer(error);
        }
    }

    PreparedCall PrepareCreate(const Message& message) {
        WireReader in{message.body, *this};
        const auto className = in.Get<std::string>();
        const auto interfaceId = in.Get<std::string>();
        in.Finish();
        return [this, className, interfaceId](WireWriter& result) {
            const RemoteServer::Factory& factory = FactoryOf(className);
            if (!EqualsNoCase(factory.interface->id, interfaceId)) {
                throw ERemoteError("Interface not supported", kRemoteNoInterface);
            }
            WriteReference(result, factory.create(), *factory.interface);
        };
    }

    const RemoteServer::Factory& FactoryOf(const std::string& className) const {
        const std::optional<ClassFile> file = FindClassFile(className);
        const std::string& classId = file ? file->classId : className;
        const bool allowed = !relayed_ || (file && file->allowsSockets);
        for (const RemoteServer::Factory& factory : factories_) {
            if (allowed && EqualsNoCase(factory.classId, classId)) return factory;
        }
        throw ERemoteError("Object not available: " + classId, kRemoteClassNotAvailable);
    }

    const std::vector<RemoteServer::Factory>& factories_;
    const RemoteServer::CallGate& gate_;
    bool relayed_ = false;  // the client came through TCP
};

}  // namespace

std::string ServedClientAddress() {
    return servedClientAddress;
}

bool ServedClientIsLocalUser() {
    return servedClientLocalUser;
}

std::optional<std::chrono::steady_clock::time_point> ServedCallDeadline() {
    return servedCallDeadline;
}

RemoteServer::RemoteServer() = default;
RemoteServer::~RemoteServer() = default;

void RemoteServer::Start() {
    const std::filesystem::path path = RequireClassFile(factories_.at(0).classId).SocketPath();
    if (!EnsureFolder(path.parent_path())) ThrowSocketError();
    ListeningSocket listener = ListeningSocket::ListenLocal(path);
    if (!listener) ThrowSocketError();
    acceptor_ = std::make_unique<Acceptor>(std::move(listener), std::bind_front(&RemoteServer::Serve, this));
}

void RemoteServer::StopListening() {
    if (acceptor_) acceptor_->StopListening();
}

void RemoteServer::Stop() {
    acceptor_.reset();
}

void RemoteServer::Serve(StreamSocket client, int stop) const {
    std::make_shared<ServerSession>(std::move(client), factories_, gate_)->Run(stop);
}

}  // namespace velmora
