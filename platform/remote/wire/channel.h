// Messages over a stream socket. Any thread may send, and sending never waits: what the socket does not take at once
// is written by the one thread that is in Receive.
#pragma once

#include <deque>
#include <mutex>
#include <optional>

#include "platform/os/io/socket.h"
#include "platform/remote/wire/packet.h"

namespace velmora {

// How many bytes of notices may wait for a peer, or for its loop, before the connection is given up.
inline constexpr std::size_t kMaxBacklog = 16 << 20;

// What a waiting message counts towards kMaxBacklog.
inline std::size_t BacklogCost(const Message& message) {
    constexpr std::size_t kBookkeeping = 128;
    return message.body.size() + kBookkeeping;
}

class Channel {
public:
    Channel(StreamSocket socket, std::size_t maxMessageSize);

    int Fd() const { return socket_.Fd(); }

    // A message for a broken or closed channel is dropped.
    void Send(Message message);
    bool HasUnsentAnswer() const;

    // Nothing, with errno set, when the limit ends the wait. Throws ESocketConnectionError once the channel is lost.
    std::optional<Message> Receive(WaitLimit limit);
    // A further message among the bytes that Receive has already read.
    std::optional<Message> TakeBuffered() { return assembler_.Next(unread_); }

    // Wakes Receive; safe from any thread.
    void Close();

private:
    void ReadAvailable();
    // These need mutex_. Flush writes what the socket takes, and says whether that was all.
    bool Flush();
    void StageNextPacket();
    void ShutDown();

    StreamSocket socket_;
    LocalEvent backlogAppeared_;

    Bytes readBuffer_;
    ByteView unread_;
    MessageAssembler assembler_;

    mutable std::mutex mutex_;
    bool sending_ = true;
    std::deque<Message> outbox_;
    std::size_t frontOffset_ = 0;  // how much of the first message's body has been staged
    std::size_t backlog_ = 0;      // the cost of the notices and releases in the outbox
    Bytes staged_;
    ByteView unsent_;
};

}  // namespace velmora
