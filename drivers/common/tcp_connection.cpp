#include "drivers/common/tcp_connection.h"

#include "platform/os/last_error.h"

namespace velmora {
namespace {

constexpr std::size_t kUsualBufferSize = 4096;

}  // namespace

IoStatus TcpConnection::Send(ByteView bytes, int timeout) {
    const IoStatus status = WriteWhileTaken(bytes, timeout);
    if (status == IoStatus::Ok) log_.Dump("Send", bytes);
    if (status == IoStatus::Timeout) log_.Print(kLogError, "Send timeout");
    if (status == IoStatus::Error) log_.ErrorOnce("Unable to send data", SocketErrorFromErrno(errno));
    return status;
}

IoStatus TcpConnection::SendCounted(ByteView bytes, int timeout) {
    const IoStatus status = WriteWhileTaken(bytes, timeout);
    if (status == IoStatus::Ok) log_.Print(kLogDump, "Send %d bytes", bytes.size());
    if (status == IoStatus::Timeout) log_.Print(kLogError, "Send timeout");
    if (status == IoStatus::Error) log_.ErrorOnce("Unable to send data", SocketErrorFromErrno(errno));
    return status;
}

IoStatus TcpConnection::WriteWhileTaken(ByteView bytes, int timeout) const {
    Deadline limit = Deadline::FromTimeout(timeout);
    while (true) {
        const IoResult part = socket_.WriteAll(bytes, {kNoWait, stop_});
        if (part.status != IoStatus::Timeout) return part.status;
        if (part.count == 0 && limit.Passed()) return IoStatus::Timeout;
        if (part.count != 0) limit = Deadline::FromTimeout(timeout);
        bytes = bytes.subspan(part.count);

        const IoStatus room = WaitFor({Fd(), Readiness::Writable}, {limit, stop_});
        if (room != IoStatus::Ok && room != IoStatus::Timeout) return room;
    }
}

Received TcpConnection::Receive(std::size_t count, int timeout) {
    const bool oversized = buffer_.size() > kUsualBufferSize && std::max(count, Unread().size()) <= kUsualBufferSize;
    if (oversized) Reallocate(kUsualBufferSize);
    const Received received = Peek(count, timeout);
    if (received.Ok()) first_ += count;
    return received;
}

Received TcpConnection::Peek(std::size_t count, int timeout) {
    while (Unread().size() < count) {
        MakeRoom(count);
        const std::span<std::byte> room = std::span{buffer_}.subspan(end_);
        const IoResult part = socket_.ReadSome(room, {Deadline::FromTimeout(timeout), stop_});
        if (part.status == IoStatus::Error) log_.ErrorOnce("Unable to receive data", SocketErrorFromErrno(errno));
        if (!part.Ok()) return {.status = part.status, .bytes = Unread()};
        log_.Dump("Receive", room.first(part.count));
        end_ += part.count;
    }
    return {.bytes = Unread().first(count)};
}

Received TcpConnection::ReceiveSome(int timeout) {
    if (!HasUnread()) {
        first_ = end_ = 0;
        if (buffer_.size() != kUsualBufferSize) Reallocate(kUsualBufferSize);
        const IoResult part = socket_.ReadSome(buffer_, {Deadline::FromTimeout(timeout), stop_});
        if (part.status == IoStatus::Error) log_.ErrorOnce("Unable to receive data", SocketErrorFromErrno(errno));
        if (!part.Ok()) return {.status = part.status};
        log_.Print(kLogDump, "Receive %d bytes", part.count);
        end_ = part.count;
    }
    const ByteView bytes = Unread();
    first_ = end_;
    return {.bytes = bytes};
}

void TcpConnection::Linger(int timeout) {
    socket_.ShutdownWriting();
    first_ = end_ = 0;
    if (buffer_.empty()) buffer_.resize(kUsualBufferSize);
    const WaitLimit limit{Deadline::FromTimeout(timeout), stop_};
    // A peer that keeps sending would otherwise hold the thread for good.
    while (!limit.deadline.Passed() && socket_.ReadSome(buffer_, limit).Ok()) {
    }
}

void TcpConnection::Close(CloseCause cause, std::string_view peer) {
    socket_.ShutdownWriting();
    socket_.Close();
    log_.ForgetFailures();
    switch (cause) {
        case CloseCause::Own: log_.Print(kLogRuntime, "Connection closed"); break;
        case CloseCause::Peer: log_.Print(kLogRuntime, "Connection closed by %s", peer); break;
        case CloseCause::PacketError: log_.Print(kLogRuntime, "Connection closed due to the packet error"); break;
    }
}

void TcpConnection::MakeRoom(std::size_t count) {
    MoveUnreadToFront();
    if (buffer_.empty()) buffer_.resize(kUsualBufferSize);
    if (end_ == buffer_.size()) Reallocate(std::min(count, 2 * end_));
}

void TcpConnection::Reallocate(std::size_t size) {
    MoveUnreadToFront();
    buffer_.resize(size);
    buffer_.shrink_to_fit();
    log_.Print(kLogTrace, "Receive buffer reallocated to %d bytes", size);
}

void TcpConnection::MoveUnreadToFront() {
    if (first_ == 0) return;
    std::ranges::copy(Unread(), buffer_.begin());
    end_ -= std::exchange(first_, 0);
}

std::optional<std::uint16_t> PortNumber(int option) {
    if (std::in_range<std::uint16_t>(option)) return static_cast<std::uint16_t>(option);
    errno = EINVAL;
    return std::nullopt;
}

bool IsSocketCreationError(int number) {
    return number == EMFILE || number == ENFILE || number == ENOBUFS || number == ENOMEM;
}

}  // namespace velmora
