#include "platform/remote/connection.h"

#include <atomic>
#include <cerrno>
#include <limits>
#include <thread>

#include "platform/remote/activation.h"
#include "platform/remote/net/socket_errors.h"
#include "platform/remote/session.h"

namespace velmora {
namespace {

// A result is as large as its table; the deadline of the call is what bounds it.
constexpr std::size_t kMaxResultSize = std::numeric_limits<std::size_t>::max();
constexpr std::chrono::seconds kKeepAliveIdle{60};

}  // namespace

// A caller reads its own answer, which saves a switch of threads. Between calls a watcher thread reads the notices.
class ClientSession final : public Session {
public:
    ClientSession(StreamSocket socket, RemoteOptions options)
        : Session(std::move(socket), kMaxResultSize), options_(std::move(options)) {}

    bool IsOpen() const { return state_ == State::Open; }

    void Invoke(Bytes request, CallStyle style, const std::function<void(WireReader&)>& readResult) override {
        if (style == CallStyle::Notice) return channel_.Send({MessageKind::Notice, std::move(request)});
        const auto timeout = TimeoutOf(style);
        if (options_.carriedDeadline.count() <= 0) {
            return Ask({MessageKind::Call, std::move(request)}, timeout, readResult);
        }
        const auto deadline = std::chrono::steady_clock::now() + options_.carriedDeadline;
        Bytes timed;
        timed.reserve(sizeof(std::int64_t) + request.size());
        ByteWriter{timed}.U64Le(static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count()));
        timed.insert(timed.end(), request.begin(), request.end());
        Ask({MessageKind::TimedCall, std::move(timed)}, timeout, readResult);
    }

    std::shared_ptr<RemoteObject> Create(std::string_view className, const InterfaceInfo& interface) {
        Message request{.kind = MessageKind::Create, .body = {}};
        WireWriter{request.body, *this}.Put(std::string{className}).Put(std::string{interface.id});
        std::shared_ptr<RemoteObject> object;
        Ask(std::move(request), options_.callTimeout, [&](WireReader& in) {
            object = ReadReference(in, interface);
            if (!dynamic_cast<ProxyBase*>(object.get())) in.Fail();
        });
        return object;
    }

    void Close() {
        std::unique_lock lock{watcherMutex_};
        state_ = State::Closed;
        channel_.Close();
        if (watcher_.joinable()) watcher_.join();
        lock.unlock();
        ReleaseExports();
    }

private:
    enum class State { Open, Lost, Closed };

    bool ReturnsReferences() const override { return true; }

    void Exporting() override {
        const std::lock_guard lock{watcherMutex_};
        if (IsOpen() && !watcher_.joinable()) watcher_ = std::thread{&ClientSession::Watch, this};
    }

    std::chrono::milliseconds TimeoutOf(CallStyle style) const {
        switch (style) {
            case CallStyle::Long: return options_.longCallTimeout;
            case CallStyle::Probe: return options_.probeTimeout;
            default: return options_.callTimeout;
        }
    }

    void Ask(Message request, std::chrono::milliseconds timeout, const std::function<void(WireReader&)>& readResult) {
        try {
            const Message answer = Exchange(std::move(request), timeout);
            if (answer.kind == MessageKind::Error) ThrowErrorAnswer(answer);
            WireReader in{answer.body, *this};
            readResult(in);
            in.Finish();
        } catch (const ESocketConnectionError&) {
            Lose();
            throw;
        }
    }

    Message Exchange(Message request, std::chrono::milliseconds timeout) {
        const std::lock_guard lock{readMutex_};
        if (!IsOpen()) throw ESocketConnectionError(kConnectionClosedText);
        try {
            channel_.Send(std::move(request));
            return AwaitAnswer({.deadline = timeout, .stop = options_.stop});
        } catch (...) {
            // Before the lock goes, or the next caller could take our late answer for its own.
            Lose();
            throw;
        }
    }

    Message AwaitAnswer(WaitLimit limit) {
        for (;;) {
            std::optional<Message> message = channel_.Receive(limit);
            if (!message && errno == ETIMEDOUT) throw ECallTimedOut{};
            if (!message) ThrowSocketError();
            if (message->IsAnswer()) {
                // The watcher sees only the socket, not what has been read together with the answer.
                while (auto next = channel_.TakeBuffered()) Defer(std::move(*next));
                return std::move(*message);
            }
            Defer(std::move(*message));
            if (limit.deadline.Passed()) throw ECallTimedOut{};
        }
    }

    void Watch() {
        try {
            while (IsOpen()) {
                WaitAny({channel_.Fd()}, kForever);
                const std::lock_guard lock{readMutex_};
                if (auto first = channel_.Receive({.deadline = kNoWait})) Defer(std::move(*first));
                while (auto next = channel_.TakeBuffered()) Defer(std::move(*next));
            }
        } catch (const std::exception&) {
            Lose();
        }
    }

    void Defer(Message message) {
        if (message.kind != MessageKind::Notice && message.kind != MessageKind::Release) throw EInvalidPacket{};
        if ((deferredCost_ += BacklogCost(message)) > kMaxBacklog) {
            throw ESocketConnectionError("Too many callbacks are waiting");
        }
        Post([message = std::move(message)](ClientSession& session) { session.Deliver(message); });
    }

    void Deliver(const Message& message) {
        deferredCost_ -= BacklogCost(message);
        PreparedCall call;
        try {
            if (message.kind == MessageKind::Release) return HandleRelease(message);
            call = PrepareCall(message);
        } catch (const EInvalidPacket&) {
            return Lose();
        }
        Bytes unwanted;
        WireWriter result{unwanted, *this};
        call(result);
    }

    // The notices that came before the loss are still delivered.
    void Lose() {
        State expected = State::Open;
        if (!state_.compare_exchange_strong(expected, State::Lost)) return;
        channel_.Close();
        if (options_.onLost) Post([](ClientSession& session) { session.options_.onLost(); });
    }

    void Post(std::function<void(ClientSession&)> work) {
        options_.callbacks->Post([weak = weak_from_this(), work = std::move(work)] {
            const auto session = std::static_pointer_cast<ClientSession>(weak.lock());
            if (session && session->state_ != State::Closed) work(*session);
        });
    }

    const RemoteOptions options_;
    std::atomic<State> state_ = State::Open;
    std::atomic<std::size_t> deferredCost_ = 0;
    std::mutex readMutex_;  // held for a whole call, and by the watcher while it reads
    std::mutex watcherMutex_;
    std::thread watcher_;
};

RemoteConnection RemoteConnection::OpenLocal(std::string_view className, RemoteOptions options, LocalServer server) {
    const WaitLimit limit{.deadline = options.connectTimeout, .stop = options.stop};
    StreamSocket socket =
        server == LocalServer::StartOnDemand ? Activate(className, limit) : ConnectToRunning(className, limit);
    return {std::move(socket), std::move(options)};
}

RemoteConnection RemoteConnection::OpenTcp(std::string_view host, std::uint16_t port, RemoteOptions options) {
    const WaitLimit limit{.deadline = options.connectTimeout, .stop = options.stop};
    const HostAddresses found = host.empty() ? HostAddresses{} : ResolveHost(host, limit);
    if (found.addresses.empty()) throw ESocketConnectionError("No address specified");
    StreamSocket socket;
    if (socket.Connect({found.addresses.front(), port}, limit) != IoStatus::Ok) ThrowSocketError();
    socket.EnableKeepAlive(kKeepAliveIdle);
    return {std::move(socket), std::move(options)};
}

RemoteConnection::RemoteConnection(StreamSocket connected, RemoteOptions options)
    : session_(std::make_shared<ClientSession>(std::move(connected), std::move(options))) {}

RemoteConnection& RemoteConnection::operator=(RemoteConnection other) noexcept {
    session_.swap(other.session_);
    return *this;
}

bool RemoteConnection::IsConnected() const {
    return session_ && session_->IsOpen();
}

void RemoteConnection::Close() {
    if (session_) session_->Close();
}

std::shared_ptr<RemoteObject> RemoteConnection::CreateObject(std::string_view className,
                                                             const InterfaceInfo& interface) {
    if (!session_) throw ESocketConnectionError(kConnectionClosedText);
    return session_->Create(className, interface);
}

}  // namespace velmora
