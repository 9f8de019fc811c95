#include "runtime/admin/protocol/connection.h"

#include "core/errors/errors.h"
#include "core/log/log.h"
#include "core/records/conf_frame.h"
#include "core/text/strings.h"

namespace velmora {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr std::size_t kDumpedBytes = 255;

// Straight after the failure, while errno holds its reason.
std::string WithSocketError(std::string_view text) {
    const int code = SocketErrorFromErrno(errno);
    return StrPrintf("%s. Error code %d. %s", text, code, _winstrerr(code));
}

void CheckConnecting(IoStatus status, std::string_view failure, std::string_view host) {
    if (status == IoStatus::Ok) return;
    if (status == IoStatus::Stopped) throw ConfStopped{};
    const std::string cause = WithSocketError(StrPrintf("%s %s", failure, host));
    throw ConfError{cause, StrPrintf("Project server %s is unavailable", host)};
}

[[noreturn]] void FailTransfer(IoStatus status, std::string_view failure, const char* consequence) {
    if (status == IoStatus::Stopped) throw ConfStopped{};
    if (status != IoStatus::Closed) throw ConfError{WithSocketError(failure), consequence};
    LogPrint(kLogRuntime, "Connection closed by project server\n");
    throw ConfError{consequence};
}

void Dump(std::string_view direction, ByteView bytes) {
    if (!LogEnabled(kLogDump)) return;
    LogPrintf(kLogDump, "TCP: %s %d bytes: %s\n", direction, bytes.size(),
              StrBinToHex(bytes.first(std::min(bytes.size(), kDumpedBytes))));
}

}  // namespace

ConfConnection::ConfConnection(std::string_view host, const ConfTimeouts& timeouts, int stop)
    : timeouts_{timeouts}, stop_{stop}, buffer_(kBufferSize) {
    TraceConfStep("TRANS", "GET", "CONNECT");
    LogPrintf(kLogRuntime, "Connecting to project server %s\n", host);
    LogPrintf(kLogInfo, "Looking up host %s address\n", host);
    const HostAddresses found = ResolveHost(host, {timeouts.connect, stop});
    CheckConnecting(found.status, "Unable to lookup host", host);

    const Endpoint server{found.addresses.front(), kConfServerPort};
    LogPrintf(kLogInfo, "Connecting to %s on port %d/tcp\n", server.address.Text(), server.port);
    CheckConnecting(socket_.Connect(server, {timeouts.connect, stop}), "Unable to connect to project server", host);
    LogPrint(kLogInfo, "Connection with project server established\n");
    LogPrint(kLogDebug, "Connected to project server\n");
}

ConfConnection::~ConfConnection() {
    TraceConfStep("TRANS", "GET", "DISCONNECT");
    LogPrint(kLogRuntime, "Disconnecting from project server\n");
    socket_.ShutdownWriting();
    LogPrint(kLogDebug, "Connection with project server closed\n");
}

void ConfConnection::Send(ByteView request) {
    TraceConfStep("TRANS", "GET", "SEND");
    LogPrintf(kLogTrace, "TCP: Requested %d bytes to send\n", request.size());
    const IoResult sent = socket_.WriteAll(request, {timeouts_.send, stop_});
    if (!sent.Ok()) {
        FailTransfer(sent.status, "Unable to send data to the project server",
                     "Unable to send query to the project server");
    }
    Dump("Send", request);
    LogPrint(kLogDebug, "Query was sent to transport\n");
}

void ConfConnection::Receive(std::span<std::byte> piece) {
    TraceConfStep("TRANS", "GET", "RECEIVE");
    LogPrintf(kLogTrace, "TCP: Requested %d bytes to receive\n", piece.size());
    for (std::span<std::byte> missing = piece; !missing.empty();) {
        if (unread_.empty()) ReadAhead();
        const std::size_t count = std::min(missing.size(), unread_.size());
        std::ranges::copy(unread_.first(count), missing.begin());
        unread_ = unread_.subspan(count);
        missing = missing.subspan(count);
    }
    LogPrintf(kLogDump, "%d bytes was received\n", piece.size());
}

void ConfConnection::ReadAhead() {
    const IoResult received = socket_.ReadSome(buffer_, {timeouts_.receive, stop_});
    if (!received.Ok()) {
        FailTransfer(received.status, "Unable to receive data from the project server",
                     "Unable to receive project server response");
    }
    unread_ = ByteView{buffer_}.first(received.count);
    Dump("Recv", unread_);
}

}  // namespace velmora
