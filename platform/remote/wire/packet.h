// The envelope of the wire (docs/reference/remote-protocol.md): a message travels as one or more packets, each a
// signature, a size and that many bytes. No I/O here; a stream that breaks the rules throws EInvalidPacket.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/os/bytes.h"

namespace velmora {

inline constexpr std::size_t kMaxPacketSize = 1 << 20;

// The signature of a message's last packet.
enum class MessageKind : std::uint16_t {
    Create = 0xDA01,
    Call = 0xDA02,
    Notice = 0xDA03,
    Release = 0xDA04,
    Relayed = 0xDA05,
    RelayedLocal = 0xDA07,  // as Relayed, for a user of this computer who may use the local socket too
    TimedCall = 0xDA06,     // a call with the deadline past which its server may refuse it
    Result = 0xDB00,
    Error = 0xDB01,
};

struct Message {
    MessageKind kind;
    Bytes body;

    bool IsAnswer() const { return kind == MessageKind::Result || kind == MessageKind::Error; }
};

// Appends the packet that carries the body from `offset` on, and returns the offset of what is left.
std::size_t AppendPacket(Bytes& output, const Message& message, std::size_t offset = 0);

// Follows the packets of a stream, however it is cut, and keeps none of their data.
class PacketScanner {
public:
    struct Piece {
        MessageKind kind;
        ByteView data;
        bool endsMessage;
    };

    // Takes the next piece of a packet off the front of `input`; nothing once `input` is used up.
    std::optional<Piece> Next(ByteView& input);

private:
    bool TakeHeader(ByteView& input);

    Bytes header_;
    bool insidePacket_ = false;
    std::uint16_t signature_ = 0;
    std::size_t remaining_ = 0;
};

// Joins packets into messages. Its buffer grows only as bytes arrive, whatever size the peer has named.
class MessageAssembler {
public:
    explicit MessageAssembler(std::size_t maxMessageSize) : maxMessageSize_(maxMessageSize) {}

    // Takes bytes off the front of `input` up to the end of the next message; nothing once `input` is used up.
    std::optional<Message> Next(ByteView& input);

private:
    std::size_t maxMessageSize_;
    PacketScanner scanner_;
    std::optional<Message> partial_;
};

}  // namespace velmora
