#include "runtime/admin/administrator/change_watch.h"

#include "core/text/strings.h"
#include "platform/os/bytes.h"
#include "runtime/admin/common/log_failure.h"

namespace velmora {
namespace {

constexpr std::string_view kThreadName = "runtimeadmin.forceupdate";
constexpr std::size_t kMaxDumpedBytes = 255;

struct [[gnu::packed]] WatchRequest {
    ConfFrame frame{.command = ConfCommand::Watch, .length = sizeof(ConfProjectGuid)};
    ConfProjectGuid projectGuid;
};

void Dump(std::string_view direction, ByteView bytes) {
    if (bytes.empty() || !LogEnabled(kLogDump)) return;
    LogPrintf(kLogDump, "FORCEUPDATE: %s %d bytes: %s\n", direction, bytes.size(),
              StrBinToHex(bytes.first(std::min(bytes.size(), kMaxDumpedBytes))));
}

}  // namespace

bool ChangeWatch::Start() try {
    thread_ = std::thread{&ChangeWatch::Run, this};
    return true;
} catch (const std::system_error& error) {
    SetErrorFromErrno(error.code().value());
    return LogFailure(kLogFatal, "Unable to create FORCEUPDATE thread. Error code %d. %s.\n");
}

void ChangeWatch::Stop() {
    stop_.Set();
    if (thread_.joinable()) thread_.join();
}

void ChangeWatch::Run() {
    LogPrintf(kLogStart, "FORCEUPDATE: Thread %s started\n", kThreadName);
    host_ = StrExtractString(options_.projectServers, " \t,");
    do {
        if (Connect()) Disconnect(Watch());
        behind_ = true;
    } while (Pause(Limit()));
    LogPrint(kLogTrace, "FORCEUPDATE: Recv STOP event\n");
    LogPrintf(kLogStart, "FORCEUPDATE: Thread %s stopped\n", kThreadName);
}

bool ChangeWatch::Connect() {
    if (host_.empty()) return false;
    const int level = ++attempts_ == 1 ? kLogRuntime : kLogDebug;
    LogPrintf(level, "FORCEUPDATE: Looking up host %s address\n", host_);
    const HostAddresses host = ResolveHost(host_, {.stop = stop_.Fd()});
    if (host.status != IoStatus::Ok) {
        if (host.status != IoStatus::Stopped) ReportFailure("Unable to lookup host", SocketErrorFromErrno(errno));
        return false;
    }

    const Endpoint server{.address = host.addresses.front(), .port = options_.port};
    LogPrintf(level, "FORCEUPDATE: Connecting to %s on port %d/tcp\n", server.address.Text(), server.port);
    const IoStatus status = socket_.Connect(server, Limit());
    if (status != IoStatus::Ok) {
        const int code = status == IoStatus::Timeout ? kErrorTimeout : SocketErrorFromErrno(errno);
        if (status != IoStatus::Stopped)
            ReportFailure(StrPrintf("Unable to connect to project server %s", host_), code);
        return false;
    }

    lastFailure_ = 0;
    attempts_ = 0;
    connected_ = true;
    LogPrintf(kLogRuntime, "FORCEUPDATE: Connection with project server %s established\n", host_);
    return true;
}

void ChangeWatch::Disconnect(Outcome outcome) {
    connected_ = false;
    socket_.ShutdownWriting();
    socket_.Close();
    if (outcome == Outcome::ClosedByServer) {
        LogPrintf(kLogRuntime, "FORCEUPDATE: Connection closed by project server %s\n", host_);
    } else {
        LogPrintf(kLogRuntime, "FORCEUPDATE: Connection with project server %s closed\n", host_);
    }
}

// Subscribing again after each silence keeps the connection alive: the server drops a watcher that says nothing.
ChangeWatch::Outcome ChangeWatch::Watch() {
    Outcome outcome = Subscribe();
    // Even the first subscription comes after the first load, and an apply in between reaches no node otherwise.
    if (outcome == Outcome::Ok && std::exchange(behind_, false)) {
        if (std::exchange(subscribed_, true)) {
            LogPrint(kLogRuntime, "FORCEUPDATE: Watching project changes again, a change may have been missed\n");
        } else {
            LogPrint(kLogRuntime, "FORCEUPDATE: Watching project changes, asking for those applied since the load\n");
        }
        Notify();
    }
    while (outcome == Outcome::Ok || outcome == Outcome::Silence) {
        outcome = outcome == Outcome::Silence ? Subscribe() : ReceiveFrame();
    }
    return outcome;
}

ChangeWatch::Outcome ChangeWatch::Subscribe() {
    const WatchRequest request{.projectGuid = options_.projectGuid};
    switch (socket_.WriteAll(BytesOf(request), Limit()).status) {
        case IoStatus::Ok: Dump("Send", BytesOf(request)); break;
        case IoStatus::Stopped: return Outcome::Stopped;
        case IoStatus::Closed: return Outcome::ClosedByServer;
        case IoStatus::Timeout: LogPrint(kLogError, "FORCEUPDATE: Send timeout\n"); return Outcome::Broken;
        case IoStatus::Error:
            ReportFailure("Unable to send data to the project server", SocketErrorFromErrno(errno));
            return Outcome::Broken;
    }
    const Outcome outcome = ReceiveFrame();
    if (outcome != Outcome::Silence) return outcome;
    LogPrint(kLogError, "FORCEUPDATE: Unexpected project server timeout\n");
    return Outcome::Broken;
}

ChangeWatch::Outcome ChangeWatch::ReceiveFrame() {
    ConfFrame frame;
    if (const Outcome head = Receive(WritableBytesOf(frame)); head != Outcome::Ok) return head;
    if (frame.length < 0 || frame.length > kConfMaxTextSize) {
        LogPrintf(kLogError, "FORCEUPDATE: Invalid response length (%d bytes)\n", frame.length);
        return Outcome::Broken;
    }
    std::string text(frame.length, '\0');
    const Outcome body = text.empty() ? Outcome::Ok : Receive(std::as_writable_bytes(std::span{text}));
    if (body == Outcome::Ok) return HandleFrame(frame, text.substr(0, text.find('\0')));
    return body == Outcome::Silence ? Outcome::Broken : body;
}

ChangeWatch::Outcome ChangeWatch::Receive(std::span<std::byte> buffer) {
    const IoResult result = socket_.ReadExactly(buffer, Limit());
    const int code = SocketErrorFromErrno(errno);
    Dump("Receive", buffer.first(result.count));
    switch (result.status) {
        case IoStatus::Ok: return Outcome::Ok;
        case IoStatus::Stopped: return Outcome::Stopped;
        case IoStatus::Closed: return Outcome::ClosedByServer;
        case IoStatus::Timeout:
            LogPrint(kLogDebug, "FORCEUPDATE: Receive timeout\n");
            // After half a frame there is no telling where the next one begins.
            return result.count == 0 ? Outcome::Silence : Outcome::Broken;
        case IoStatus::Error: break;
    }
    ReportFailure("Unable to receive data from the project server", code);
    return Outcome::Broken;
}

ChangeWatch::Outcome ChangeWatch::HandleFrame(const ConfFrame& frame, std::string_view text) const {
    if (frame.IsError()) {
        LogPrintf(kLogError, "%s\n", text);
        return Outcome::Broken;
    }
    if (frame.command == ConfCommand::Changed) {
        LogPrintf(kLogRuntime, "%s\n", text);
        Notify();
    } else if (frame.command != ConfCommand::Watch) {
        LogPrintf(kLogError, "FORCEUPDATE: Unexpected reply %d from the project server\n", frame.command);
        return Outcome::Broken;
    }
    return Outcome::Ok;
}

void ChangeWatch::Notify() const {
    if (!options_.notify()) {
        LogFailure(kLogError, "Unable to send FORCEUPDATE event to main thread. Error code %d. %s.\n");
    }
}

// A server that stays away is worth one error, not one every ten seconds.
void ChangeWatch::ReportFailure(std::string_view what, int code) {
    const int level = std::exchange(lastFailure_, code) == code ? kLogDebug : kLogError;
    LogPrintf(level, "FORCEUPDATE: %s. Error code %d. %s\n", what, code, _winstrerr(code));
}

}  // namespace velmora
