#include "platform/remote/wire/packet.h"

#include "platform/remote/errors.h"

namespace velmora {
namespace {

constexpr std::size_t kSignatureSize = 4;
constexpr std::size_t kHeaderSize = 8;
constexpr std::uint16_t kMarkMask = 0xFF00;
constexpr std::uint16_t kCallMark = 0xDA00;
constexpr std::uint16_t kResultMark = 0xDB00;
constexpr std::uint16_t kMoreFollows = 0x0080;

ByteView TakeUpTo(ByteView& input, std::size_t count) {
    const ByteView taken = input.first(std::min(count, input.size()));
    input = input.subspan(taken.size());
    return taken;
}

}  // namespace

std::size_t AppendPacket(Bytes& output, const Message& message, std::size_t offset) {
    ByteView rest = ByteView{message.body}.subspan(offset);
    const ByteView data = TakeUpTo(rest, kMaxPacketSize);
    const std::uint32_t signature = static_cast<std::uint32_t>(message.kind) | (rest.empty() ? 0U : kMoreFollows);
    ByteWriter{output}.U32Le(signature).U32Le(static_cast<std::uint32_t>(data.size())).Append(data);
    return offset + data.size();
}

std::optional<PacketScanner::Piece> PacketScanner::Next(ByteView& input) {
    if (input.empty() || (!insidePacket_ && !TakeHeader(input))) return std::nullopt;
    const ByteView data = TakeUpTo(input, remaining_);
    remaining_ -= data.size();
    insidePacket_ = remaining_ > 0;
    return Piece{.kind = static_cast<MessageKind>(signature_ & ~kMoreFollows),
                 .data = data,
                 .endsMessage = !insidePacket_ && (signature_ & kMoreFollows) == 0};
}

bool PacketScanner::TakeHeader(ByteView& input) {
    ByteWriter{header_}.Append(TakeUpTo(input, kHeaderSize - header_.size()));
    if (header_.size() < kSignatureSize) return false;

    ByteReader header{header_};
    signature_ = static_cast<std::uint16_t>(header.U32Le());
    const int mark = signature_ & kMarkMask;
    if (mark != kCallMark && mark != kResultMark) throw EInvalidPacket{};

    remaining_ = header.U32Le();  // a negative size reads as a huge one
    if (!header.Ok()) return false;
    if (remaining_ > kMaxPacketSize) throw EInvalidPacket{};
    header_.clear();
    return true;
}

std::optional<Message> MessageAssembler::Next(ByteView& input) {
    while (const auto piece = scanner_.Next(input)) {
        if (!partial_) partial_ = Message{.kind = piece->kind, .body = {}};
        Bytes& body = partial_->body;
        if (piece->kind != partial_->kind || piece->data.size() > maxMessageSize_ - body.size()) throw EInvalidPacket{};
        body.insert(body.end(), piece->data.begin(), piece->data.end());
        if (piece->endsMessage) return std::exchange(partial_, std::nullopt);
    }
    return std::nullopt;
}

}  // namespace velmora
