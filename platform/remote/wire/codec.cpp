#include "platform/remote/wire/codec.h"

#include <limits>

namespace velmora {
namespace {

constexpr int kMaxArrayNesting = 16;

Variant ReadVariant(WireReader& in, int nesting);

VarArray ReadArray(WireReader& in, int nesting) {
    if (nesting >= kMaxArrayNesting) in.Fail();
    VarArray items;
    for (std::size_t left = in.GetCount(); left > 0 && in.Ok(); --left) items.push_back(ReadVariant(in, nesting + 1));
    return items;
}

Variant ReadVariant(WireReader& in, int nesting) {
    switch (in.Get<VarType>()) {
        case VarType::Empty: return {};
        case VarType::Null: return Variant::Null();
        case VarType::Int16: return in.Get<std::int16_t>();
        case VarType::Int32: return in.Get<std::int32_t>();
        case VarType::Single: return in.Get<float>();
        case VarType::Double: return in.Get<double>();
        case VarType::Currency: return in.Read<VarCurrency>();
        case VarType::Date: return in.Read<VarDate>();
        case VarType::String: return in.Get<std::string>();
        case VarType::Error: return in.Read<VarError>();
        case VarType::Boolean: return in.Get<bool>();
        case VarType::Int8: return in.Get<std::int8_t>();
        case VarType::UInt8: return in.Get<std::uint8_t>();
        case VarType::UInt16: return in.Get<std::uint16_t>();
        case VarType::UInt32: return in.Get<std::uint32_t>();
        case VarType::Int64: return in.Get<std::int64_t>();
        case VarType::UInt64: return in.Get<std::uint64_t>();
        case VarType::Int: return in.Read<VarInt>();
        case VarType::UInt: return in.Read<VarUInt>();
        case VarType::Array: return ReadArray(in, nesting);
        case VarType::Bytes: return in.Get<Bytes>();
    }
    in.Fail();
    return {};
}

template <class T>
void WriteContent(WireWriter& out, const T& content) {
    if constexpr (!PlainRecord<T>) {
        out.Put(content);
    } else if constexpr (!std::is_empty_v<T>) {
        out.Write(content);
    }
}

}  // namespace

void WireWriter::PutCount(std::size_t count) {
    if (count > std::numeric_limits<std::uint32_t>::max()) throw ERemoteError("The value is too large to be sent");
    U32Le(static_cast<std::uint32_t>(count));
}

std::size_t WireReader::GetCount(std::size_t itemSize) {
    const std::size_t count = U32Le();
    if (count <= Remaining() / itemSize) return count;
    Fail();
    return 0;
}

void WireReader::Finish() const {
    if (!Ok() || !AtEnd()) throw EInvalidPacket{};
}

void Codec<std::string>::Write(WireWriter& out, std::string_view text) {
    out.PutCount(text.size());
    out.Text(text);
}

void Codec<std::u16string>::Write(WireWriter& out, std::u16string_view text) {
    out.PutCount(text.size());
    for (const char16_t unit : text) out.U16Le(unit);
}

std::u16string Codec<std::u16string>::Read(WireReader& in) {
    std::u16string text(in.GetCount(sizeof(char16_t)), u'\0');
    for (char16_t& unit : text) unit = in.U16Le();
    return text;
}

Bytes Codec<Bytes>::Read(WireReader& in) {
    const ByteView bytes = in.Take(in.GetCount());
    return {bytes.begin(), bytes.end()};
}

void Codec<Variant>::Write(WireWriter& out, const Variant& value) {
    out.Put(value.Type());
    std::visit([&](const auto& content) { WriteContent(out, content); }, value.Value());
}

Variant Codec<Variant>::Read(WireReader& in) {
    return ReadVariant(in, 0);
}

}  // namespace velmora
