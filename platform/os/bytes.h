// Reading and writing the bytes of wire formats and files. A reader cannot pass the end of its input: it gives zeros
// from there on and remembers the fact, so a codec reads all its fields and asks Ok() once.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace velmora {

static_assert(std::endian::native == std::endian::little, "stored and shared records are little-endian structs");

using Bytes = std::vector<std::byte>;
using ByteView = std::span<const std::byte>;

template <typename T>
concept PlainRecord = std::is_trivially_copyable_v<T>;

inline ByteView AsBytes(std::string_view text) {
    return std::as_bytes(std::span{text});
}

inline std::string_view AsText(ByteView bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

template <PlainRecord T>
ByteView BytesOf(const T& record) {
    return std::as_bytes(std::span{&record, 1});
}

template <PlainRecord T>
std::span<std::byte> WritableBytesOf(T& record) {
    return std::as_writable_bytes(std::span{&record, 1});
}

template <PlainRecord T>
constexpr T ByteSwapped(T value) {
    auto bytes = std::bit_cast<std::array<std::byte, sizeof(T)>>(value);
    std::reverse(bytes.begin(), bytes.end());
    return std::bit_cast<T>(bytes);
}

class ByteReader {
public:
    explicit ByteReader(ByteView input) : rest_{input} {}

    bool Ok() const { return ok_; }
    bool AtEnd() const { return rest_.empty(); }
    std::size_t Remaining() const { return rest_.size(); }

    // Marks the input as bad for a reason that only the codec knows.
    void Fail() {
        ok_ = false;
        rest_ = {};
    }

    // The next `size` bytes, or none if fewer are left.
    ByteView Take(std::size_t size) {
        if (size > rest_.size()) {
            Fail();
            return {};
        }
        return std::exchange(rest_, rest_.subspan(size)).first(size);
    }
    ByteView TakeRest() { return Take(rest_.size()); }
    std::string_view Text(std::size_t size) { return AsText(Take(size)); }
    void Skip(std::size_t size) { Take(size); }

    // A little-endian number or a packed record.
    template <PlainRecord T>
    T Read() {
        std::array<std::byte, sizeof(T)> bytes{};
        const ByteView taken = Take(sizeof(T));
        std::copy(taken.begin(), taken.end(), bytes.begin());
        return std::bit_cast<T>(bytes);
    }

    std::uint8_t U8() { return Read<std::uint8_t>(); }
    std::uint16_t U16Le() { return Read<std::uint16_t>(); }
    std::uint32_t U32Le() { return Read<std::uint32_t>(); }
    std::uint64_t U64Le() { return Read<std::uint64_t>(); }
    std::int16_t I16Le() { return Read<std::int16_t>(); }
    std::int32_t I32Le() { return Read<std::int32_t>(); }
    float F32Le() { return Read<float>(); }
    double F64Le() { return Read<double>(); }
    std::uint16_t U16Be() { return ByteSwapped(U16Le()); }
    std::uint32_t U32Be() { return ByteSwapped(U32Le()); }
    float F32Be() { return std::bit_cast<float>(U32Be()); }

private:
    ByteView rest_;
    bool ok_ = true;
};

// Appends to a buffer that the caller owns, and may reuse from frame to frame.
class ByteWriter {
public:
    explicit ByteWriter(Bytes& output) : output_{output} {}

    ByteWriter& Append(ByteView bytes) {
        const std::size_t start = output_.size();
        output_.resize(start + bytes.size());
        std::copy(bytes.begin(), bytes.end(), output_.data() + start);
        return *this;
    }
    ByteWriter& Text(std::string_view text) { return Append(AsBytes(text)); }
    ByteWriter& Zeros(std::size_t count) {
        output_.resize(output_.size() + count);
        return *this;
    }

    // A little-endian number or a packed record.
    template <PlainRecord T>
    ByteWriter& Write(T value) {
        return Append(BytesOf(value));
    }

    ByteWriter& U8(std::uint8_t value) { return Write(value); }
    ByteWriter& U16Le(std::uint16_t value) { return Write(value); }
    ByteWriter& U32Le(std::uint32_t value) { return Write(value); }
    ByteWriter& U64Le(std::uint64_t value) { return Write(value); }
    ByteWriter& I16Le(std::int16_t value) { return Write(value); }
    ByteWriter& I32Le(std::int32_t value) { return Write(value); }
    ByteWriter& F32Le(float value) { return Write(value); }
    ByteWriter& F64Le(double value) { return Write(value); }
    ByteWriter& U16Be(std::uint16_t value) { return Write(ByteSwapped(value)); }
    ByteWriter& U32Be(std::uint32_t value) { return Write(ByteSwapped(value)); }
    ByteWriter& F32Be(float value) { return U32Be(std::bit_cast<std::uint32_t>(value)); }

private:
    Bytes& output_;
};

}  // namespace velmora
