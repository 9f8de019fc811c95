#include "drivers/common/tcp_connection.h"

#include "platform/os/last_error.h"

namespace velmora {

IoStatus TcpConnection::Send(ByteView bytes, int timeout) {
    const IoStatus status = socket_.WriteAll(bytes, {Deadline::FromTimeout(timeout), stop_}).status;
    if (status == IoStatus::Ok) log_.Dump("Send", bytes);
    if (status == IoStatus::Timeout) log_.Print(kLogError, "Send timeout");
    if (status == IoStatus::Error) log_.ErrorOnce("Unable to send data", SocketErrorFromErrno(errno));
    return status;
}

Received TcpConnection::Receive(std::size_t count, int timeout) {
    while (Unread().size() < count) {
        MakeRoom(count);
        const std::span<std::byte> room = std::span{buffer_}.subspan(end_);
        const IoResult part = socket_.ReadSome(room, {Deadline::FromTimeout(timeout), stop_});
        if (part.status == IoStatus::Error) log_.ErrorOnce("Unable to receive data", SocketErrorFromErrno(errno));
        if (!part.Ok()) return {.status = part.status, .bytes = Unread()};
        log_.Dump("Receive", room.first(part.count));
        end_ += part.count;
    }
    const ByteView bytes = Unread().first(count);
    first_ += count;
    return {.bytes = bytes};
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
    constexpr std::size_t kUsualSize = 4096;
    if (first_ != 0) {
        std::ranges::copy(Unread(), buffer_.begin());
        end_ -= std::exchange(first_, 0);
    }
    buffer_.resize(std::max({buffer_.size(), count, kUsualSize}));
}

std::optional<std::uint16_t> PortNumber(int option) {
    if (std::in_range<std::uint16_t>(option)) return static_cast<std::uint16_t>(option);
    errno = EINVAL;
    return std::nullopt;
}

}  // namespace velmora
