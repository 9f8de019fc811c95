#include "platform/components/text/nodes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include "platform/base/number_text.h"
#include "platform/base/strings.h"
#include "platform/components/property_types.h"

namespace velmora {
namespace {

constexpr int kRealDigits = 16;
constexpr int kRealDecimals = 18;
// The grammar has no words for these.
constexpr std::string_view kNotANumber = "NAN";
constexpr std::string_view kInfinity = "1E9999";

// 16 significant digits in a field of 18 decimals, or an exponent for what that field cannot show at all.
std::string RealText(double value) {
    const TFormatSettings& settings = InvariantFormatSettings();
    const auto [digits, exponent] = SignificantDigits(value, kRealDigits);
    if (exponent >= kRealDigits || exponent < -kRealDecimals) return FloatToGeneral(value, kRealDigits, settings);
    if (kRealDigits - exponent - 1 > kRealDecimals) return FloatToFixed(value, kRealDecimals, settings);

    const std::string padded = std::string(std::max(-exponent, 0), '0') + digits;
    const std::size_t whole = std::max(exponent, 0) + 1;
    return (value < 0 ? "-" : "") + padded.substr(0, whole) + '.' + PadRight(padded.substr(whole), kRealDecimals, '0');
}

TValueNode RealNode(TValueKind kind, double value) {
    if (std::isnan(value)) return TValueNode::Identifier(kNotANumber);
    if (std::isinf(value)) return {.kind = kind, .text = (value < 0 ? "-" : "") + std::string{kInfinity}};
    return {.kind = kind,
            .text = kind == TValueKind::Real ? RealText(value) : FloatToStr(value, InvariantFormatSettings())};
}

double ParseReal(std::string_view text) {
    double value = 0;
    if (std::from_chars(text.begin(), text.end(), value).ec == std::errc{}) return value;

    // Rounded to 16 digits, the largest double lies just outside the range.
    constexpr long double kLargest = std::numeric_limits<double>::max();
    long double extended = 0;
    if (std::from_chars(text.begin(), text.end(), extended).ec == std::errc{}) {
        return static_cast<double>(std::clamp(extended, -kLargest, kLargest));
    }
    if (!text.ends_with(kInfinity)) throw EPropertyError{};
    return (text.starts_with('-') ? -1 : 1) * std::numeric_limits<double>::infinity();
}

}  // namespace

TValueNode TValueNode::Integer(std::int64_t value) {
    return {.kind = TValueKind::Integer, .text = std::to_string(value)};
}

TValueNode TValueNode::Real(double value) {
    return RealNode(TValueKind::Real, value);
}

TValueNode TValueNode::Single(float value) {
    return RealNode(TValueKind::Single, value);
}

TValueNode TValueNode::Date(double value) {
    return RealNode(TValueKind::Date, value);
}

TValueNode TValueNode::Boolean(bool value) {
    return Identifier(value ? "True" : "False");
}

TValueNode TValueNode::Identifier(std::string_view name) {
    return {.kind = TValueKind::Identifier, .text = std::string{name}};
}

TValueNode TValueNode::String(std::string_view text) {
    return {.kind = TValueKind::String, .text = std::string{text}};
}

TValueNode TValueNode::List(TTreeList<TValueNode> elements) {
    return {.kind = TValueKind::List, .elements = std::move(elements)};
}

TValueNode TValueNode::Binary(ByteView bytes) {
    return {.kind = TValueKind::Binary, .text = std::string{AsText(bytes)}};
}

std::int32_t TValueNode::AsInt() const {
    return property_types::ToInteger<std::int32_t>(AsInt64());
}

std::int64_t TValueNode::AsInt64() const {
    const auto value = TryStrToInt64(Expect(TValueKind::Integer).text);
    if (!value) throw EPropertyError{};
    return *value;
}

double TValueNode::AsReal() const {
    switch (kind) {
        case TValueKind::Integer: return static_cast<double>(AsInt64());
        case TValueKind::Real:
        case TValueKind::Single:
        case TValueKind::Currency:
        case TValueKind::Date: return ParseReal(text);
        default: break;
    }
    if (!EqualsNoCaseAscii(AsIdentifier(), kNotANumber)) throw EPropertyError{};
    return std::numeric_limits<double>::quiet_NaN();
}

bool TValueNode::AsBoolean() const {
    return TextToOrdinal(DescribeType(TypeTag<bool>{}), AsIdentifier()) != 0;
}

const std::string& TValueNode::AsIdentifier() const {
    return Expect(TValueKind::Identifier).text;
}

const std::string& TValueNode::AsString() const {
    return kind == TValueKind::WideString ? text : Expect(TValueKind::String).text;
}

const TTreeList<TValueNode>& TValueNode::AsList() const {
    return Expect(TValueKind::List).elements;
}

ByteView TValueNode::AsBinary() const {
    return AsBytes(Expect(TValueKind::Binary).text);
}

const TValueNode& TValueNode::Expect(TValueKind expected) const {
    if (kind != expected) throw EPropertyError{};
    return *this;
}

bool TValueNode::operator==(const TValueNode& other) const = default;

void TNodeName::reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    if (capacity > std::numeric_limits<std::uint32_t>::max()) throw std::length_error{"Name too long"};
    const std::size_t grown = std::min<std::size_t>(std::max<std::size_t>(capacity, 2 * std::size_t{capacity_}),
                                                    std::numeric_limits<std::uint32_t>::max());
    auto room = std::make_unique_for_overwrite<char[]>(grown);
    std::copy_n(data_, size_, room.get());
    Release();
    data_ = room.release();
    capacity_ = static_cast<std::uint32_t>(grown);
}

TNodeName& TNodeName::append(std::string_view text) {
    // A text of this name's own characters stays readable while the room grows.
    if (size_ + text.size() > capacity_) {
        const std::string copy{text};
        reserve(size_ + copy.size());
        return append(copy);
    }
    std::copy_n(text.data(), text.size(), data_ + size_);
    size_ += static_cast<std::uint32_t>(text.size());
    return *this;
}

TNodeName& TNodeName::append(std::size_t count, char c) {
    reserve(size_ + count);
    std::fill_n(data_ + size_, count, c);
    size_ += static_cast<std::uint32_t>(count);
    return *this;
}

void TNodeName::Release() noexcept {
    if (OnHeap()) delete[] data_;
    data_ = inside_;
    capacity_ = kInside;
}

void TNodeName::Take(TNodeName& other) noexcept {
    if (other.OnHeap()) {
        data_ = other.data_;
        capacity_ = other.capacity_;
        other.data_ = other.inside_;
        other.capacity_ = kInside;
    } else {
        std::copy_n(other.inside_, other.size_, inside_);
    }
    size_ = other.size_;
    other.size_ = 0;
}

}  // namespace velmora
