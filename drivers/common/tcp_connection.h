// An established TCP connection, for either role: timed sending and receiving, told to the log.
// It takes all that has arrived with one system call and hands out pieces of that. One thread uses it.
#pragma once

#include "drivers/common/line_log.h"
#include "platform/os/io/socket.h"

namespace velmora {

enum class CloseCause { Own, Peer, PacketError };

constexpr CloseCause CauseOf(IoStatus failure) {
    return failure == IoStatus::Closed ? CloseCause::Peer : CloseCause::Own;
}

struct Received {
    IoStatus status = IoStatus::Ok;
    ByteView bytes{};  // valid until the next Receive

    bool Ok() const { return status == IoStatus::Ok; }
};

// Time-outs are in ms, and a negative one means no limit.
class TcpConnection {
public:
    // Every wait ends when `stop` becomes readable.
    TcpConnection(StreamSocket socket, LineLog& log, int stop) : socket_{std::move(socket)}, log_{log}, stop_{stop} {}

    // A loop that waits for Fd() must first ask HasUnread().
    int Fd() const { return socket_.Fd(); }
    bool HasUnread() const { return first_ != end_; }

    // The time-out counts from the last byte that the socket took.
    IoStatus Send(ByteView bytes, int timeout);

    // Exactly `count` bytes; memory is taken only as they arrive. The time-out limits each silence, and is the
    // caller's to log. A failure shows the bytes that have come so far, and leaves them unread.
    Received Receive(std::size_t count, int timeout);
    // The same, but the bytes stay unread: a head can be judged, and then received together with its body.
    Received Peek(std::size_t count, int timeout);

    // What has arrived, or else what one read takes after a wait of at most the time-out. The bytes are taken and
    // valid until the next receive; the log counts them, for a peer whose requests hold secrets.
    Received ReceiveSome(int timeout);
    // Send, counting the bytes in the log without showing them.
    IoStatus SendCounted(ByteView bytes, int timeout);

    // Makes the close reset the connection, and drop whatever this host has not yet got the peer to take.
    void DiscardUnsent() const { socket_.DiscardUnsent(); }
    void ResendPromptly() const { socket_.ResendPromptly(); }
    std::optional<std::size_t> Unacknowledged() const { return socket_.Unacknowledged(); }

    // Tells the peer that nothing more comes, and drops what it still sends until it closes too or the time-out runs
    // out. Closing with bytes unread would reset the connection, and the peer could lose our last answer with it.
    void Linger(int timeout);

    // `peer` is what the log calls the other end.
    void Close(CloseCause cause, std::string_view peer);

private:
    ByteView Unread() const { return ByteView{buffer_}.subspan(first_, end_ - first_); }
    IoStatus WriteWhileTaken(ByteView bytes, int timeout) const;
    void MakeRoom(std::size_t count);
    void Reallocate(std::size_t size);
    void MoveUnreadToFront();

    StreamSocket socket_;
    LineLog& log_;
    const int stop_;
    Bytes buffer_;
    std::size_t first_ = 0;
    std::size_t end_ = 0;
};

// A line's port option as a port number; none, with errno set, when it is out of range.
std::optional<std::uint16_t> PortNumber(int option);

// Whether a failed listen or connect failed in making its socket: only that step runs out of descriptors or buffers.
bool IsSocketCreationError(int number);

}  // namespace velmora
