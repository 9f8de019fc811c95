// One connection of the node link, at either end: whole packets in and out, and the keep-alive.
// The first failure is remembered and ends the conversation. It belongs to the connection's thread.
#pragma once

#include <cstdint>
#include <optional>

#include "drivers/common/tcp_connection.h"
#include "drivers/common/worker.h"
#include "runtime/link/protocol/framing.h"
#include "runtime/link/protocol/node_packets.h"

namespace velmora {

struct ChannelProfile {
    const Framing& framing;
    std::string_view peer = "Client";      // "Client timeout (10000 ms)"
    int stallLevel = kLogError;            // of that message when the silence falls inside a packet
    std::string_view unknownSuffix = "d";  // follows the connection's name in "Unknown packet"
};

struct ChannelEnd {
    CloseCause cause = CloseCause::Own;
    bool byError = false;  // receiving or sending has failed
};

class PacketChannel {
public:
    PacketChannel(TcpConnection& connection, const LineLog& log, const Worker& worker, const ChannelProfile& profile)
        : connection_{connection}, log_{log}, worker_{worker}, profile_{profile} {
        // A break that the keep-alive does not see must not cost the connection for want of a resend.
        connection_.ResendPromptly();
    }

    const LineLog& Log() const { return log_; }
    void SetTimeouts(int writeTimeout, int keepAliveTimeout);
    // What this end has sent on the connection, in bytes.
    std::uint64_t Sent() const { return sent_; }
    // True once the other end's host has acknowledged what this end had sent when Sent() was `upTo`, whatever was
    // sent after it: that is the other end's to read. True too where the kernel cannot tell.
    bool Delivered(std::uint64_t upTo) const {
        const std::optional<std::size_t> unacknowledged = connection_.Unacknowledged();
        return !unacknowledged || *unacknowledged <= sent_ - upTo;
    }

    // Waits up to a second, or until the worker is woken. Empty when no packet came; valid until the next call.
    ByteView Await();
    void Send(ByteView packet);

    // True once in half the keep-alive time-out.
    bool TakeKeepAliveTurn();
    // With a time, the TEST vouches for what was sent up to it (NodeVouchingTestPacket).
    void SendTestIfDue(std::optional<double> vouchedAt = std::nullopt);
    void NoteTest() const;

    // Ends the conversation for a packet that the task has refused.
    void Discard(CloseCause cause);
    void Drop(ChannelEnd end = {});
    bool IsAlive() const { return !end_; }
    ChannelEnd End() const { return end_.value_or(ChannelEnd{}); }

private:
    using Clock = Deadline::Clock;

    ByteView ReadPacket();
    bool Admit(const PacketMeasure& measure);
    ByteView BytesOrDrop(const Received& received);
    void DropFor(IoStatus failure);
    void CheckSilence();
    void LogSilence(int level) const;

    TcpConnection& connection_;
    const LineLog& log_;
    const Worker& worker_;
    const ChannelProfile& profile_;
    int writeTimeout_ = 0;
    std::chrono::milliseconds keepAliveTimeout_{};
    Clock::time_point lastReceived_ = Clock::now();
    Clock::time_point lastKeepAlive_ = Clock::now();
    std::uint64_t sent_ = 0;
    std::optional<ChannelEnd> end_;
};

// A packet that its framing has admitted, or the beginning of one.
template <PlainRecord Packet>
Packet PacketAs(ByteView packet) {
    return ByteReader{packet}.Read<Packet>();
}

inline NodePacketType TypeOf(ByteView packet) {
    return PacketAs<NodePacketType>(packet);
}

}  // namespace velmora
