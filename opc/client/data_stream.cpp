#include "opc/client/data_stream.h"

#include "platform/os/cp1251.h"

namespace velmora {
namespace {

// A VARIANT in a block: its type, three reserved words and eight bytes of value. A text's eight bytes hold the
// offset of its byte count, which the UTF-16 code units follow.
constexpr std::size_t kVariantValueOffset = 8;

template <class T>
T ReadAt(ByteView block, std::size_t offset) {
    ByteReader in{block.subspan(offset)};
    return in.Read<T>();
}

std::optional<Variant> ParseText(ByteView block, std::size_t offset) {
    if (offset > block.size() || block.size() - offset < sizeof(std::uint32_t)) return std::nullopt;
    ByteReader in{block.subspan(offset)};
    const std::uint32_t bytes = in.U32Le();
    if (bytes % sizeof(char16_t) != 0 || bytes > in.Remaining()) return std::nullopt;
    std::u16string text(bytes / sizeof(char16_t), u'\0');
    for (char16_t& unit : text) unit = static_cast<char16_t>(in.U16Le());
    return Variant{FromUtf16(text)};
}

std::optional<Variant> ParseVariant(ByteView block, std::size_t offset) {
    if (offset > block.size() || block.size() - offset < kVariantSize) return std::nullopt;
    const ByteView variant = block.subspan(offset, kVariantSize);
    const auto type = ReadAt<std::uint16_t>(variant, 0);
    const ByteView value = variant.subspan(kVariantValueOffset);
    switch (type) {
        case VT_EMPTY: return Variant{};
        case VT_I2: return Variant{ReadAt<std::int16_t>(value, 0)};
        case VT_I4: return Variant{ReadAt<std::int32_t>(value, 0)};
        case VT_R4: return Variant{ReadAt<float>(value, 0)};
        case VT_R8: return Variant{ReadAt<double>(value, 0)};
        case VT_CY: return Variant{VarCurrency{ReadAt<std::int64_t>(value, 0)}};
        case VT_DATE: return Variant{VarDate{ReadAt<double>(value, 0)}};
        case VT_BSTR: return ParseText(block, ReadAt<std::uint32_t>(value, 0));
        case VT_ERROR: return Variant{VarError{ReadAt<std::int32_t>(value, 0)}};
        case VT_BOOL: return Variant{ReadAt<std::int16_t>(value, 0) != 0};
        case VT_I1: return Variant{ReadAt<std::int8_t>(value, 0)};
        case VT_UI1: return Variant{ReadAt<std::uint8_t>(value, 0)};
        case VT_UI2: return Variant{ReadAt<std::uint16_t>(value, 0)};
        case VT_UI4: return Variant{ReadAt<std::uint32_t>(value, 0)};
        case VT_I8: return Variant{ReadAt<std::int64_t>(value, 0)};
        case VT_UI8: return Variant{ReadAt<std::uint64_t>(value, 0)};
        case VT_INT: return Variant{VarInt{ReadAt<std::int32_t>(value, 0)}};
        case VT_UINT: return Variant{VarUInt{ReadAt<std::uint32_t>(value, 0)}};
        default: return std::nullopt;
    }
}

// The count of records of `size` bytes that follow a header must fit in what is left of the block.
bool CountFits(std::uint32_t count, std::size_t size, std::size_t header, std::size_t block) {
    return block >= header && count <= (block - header) / size;
}

template <class T>
void Put(Bytes& block, std::size_t offset, T value) {
    const auto bytes = BytesOf(value);
    std::copy(bytes.begin(), bytes.end(), block.begin() + static_cast<std::ptrdiff_t>(offset));
}

void PutVariant(Bytes& block, std::size_t offset, const Variant& value) {
    auto type = static_cast<std::uint16_t>(value.Type());
    const std::size_t at = offset + kVariantValueOffset;
    std::visit(
        [&]<class T>(const T& held) {
            if constexpr (std::is_same_v<T, bool>) {
                Put<std::int16_t>(block, at, held ? -1 : 0);
            } else if constexpr (std::is_arithmetic_v<T>) {
                Put<T>(block, at, held);
            } else if constexpr (std::is_same_v<T, VarCurrency>) {
                Put(block, at, held.scaled);
            } else if constexpr (std::is_same_v<T, VarDate>) {
                Put(block, at, held.days);
            } else if constexpr (std::is_same_v<T, VarError>) {
                Put(block, at, held.code);
            } else if constexpr (std::is_same_v<T, VarInt> || std::is_same_v<T, VarUInt>) {
                Put(block, at, held.value);
            } else if constexpr (std::is_same_v<T, std::string>) {
                const std::u16string text = ToUtf16(held);
                Put(block, at, static_cast<std::uint32_t>(block.size()));
                ByteWriter out{block};
                out.Write(static_cast<std::uint32_t>(text.size() * sizeof(char16_t)));
                for (const char16_t unit : text) out.Write(static_cast<std::uint16_t>(unit));
            } else {
                type = VT_EMPTY;
            }
        },
        value.Value());
    Put(block, offset, type);
}

}  // namespace

std::optional<DataStream> ParseDataStream(ByteView block) {
    ByteReader in{block};
    const std::uint32_t size = in.U32Le();
    DataStream stream;
    const std::uint32_t count = in.U32Le();
    stream.groupHandle = in.U32Le();
    stream.transactionId = in.U32Le();
    stream.status = in.I32Le();
    if (!in.Ok() || size > block.size() || !CountFits(count, kItemHeaderSize, kGroupHeaderSize, size)) {
        return std::nullopt;
    }
    const ByteView whole = block.first(size);
    stream.items.reserve(count);
    for (std::uint32_t index = 0; index < count; ++index) {
        StreamItemValue& item = stream.items.emplace_back();
        item.clientHandle = in.U32Le();
        const std::uint32_t valueOffset = in.U32Le();
        item.quality = in.U16Le();
        in.Skip(sizeof(std::uint16_t));
        item.timeStamp = in.U64Le();
        std::optional<Variant> value = ParseVariant(whole, valueOffset);
        if (!value) return std::nullopt;
        item.value = std::move(*value);
    }
    return stream;
}

std::optional<WriteCompleteStream> ParseWriteCompleteStream(ByteView block) {
    ByteReader in{block};
    WriteCompleteStream stream;
    const std::uint32_t count = in.U32Le();
    stream.groupHandle = in.U32Le();
    stream.transactionId = in.U32Le();
    stream.status = in.I32Le();
    if (!in.Ok() || !CountFits(count, kWriteItemSize, kWriteHeaderSize, block.size())) return std::nullopt;
    stream.items.reserve(count);
    for (std::uint32_t index = 0; index < count; ++index) {
        stream.items.push_back({.clientHandle = in.U32Le(), .error = in.I32Le()});
    }
    return stream;
}

Bytes MakeDataStream(const DataStream& stream) {
    const std::size_t headers = kGroupHeaderSize + stream.items.size() * kItemHeaderSize;
    Bytes block(headers + stream.items.size() * kVariantSize);
    for (std::size_t index = 0; index < stream.items.size(); ++index) {
        const StreamItemValue& item = stream.items[index];
        const std::size_t header = kGroupHeaderSize + index * kItemHeaderSize;
        const std::size_t valueOffset = headers + index * kVariantSize;
        Put(block, header, item.clientHandle);
        Put(block, header + 4, static_cast<std::uint32_t>(valueOffset));
        Put(block, header + 8, item.quality);
        Put(block, header + 12, item.timeStamp);
        PutVariant(block, valueOffset, item.value);
    }
    Put(block, 0, static_cast<std::uint32_t>(block.size()));
    Put(block, 4, static_cast<std::uint32_t>(stream.items.size()));
    Put(block, 8, stream.groupHandle);
    Put(block, 12, stream.transactionId);
    Put(block, 16, stream.status);
    return block;
}

Bytes MakeWriteCompleteStream(const WriteCompleteStream& stream) {
    Bytes block;
    ByteWriter out{block};
    out.Write(static_cast<std::uint32_t>(stream.items.size()))
        .Write(stream.groupHandle)
        .Write(stream.transactionId)
        .Write(stream.status);
    for (const StreamWriteResult& item : stream.items) out.Write(item.clientHandle).Write(item.error);
    return block;
}

}  // namespace velmora
