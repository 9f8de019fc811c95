#include "platform/components/text/binary.h"

#include <array>
#include <bit>
#include <cmath>
#include <limits>

#include "platform/components/property.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

// The kind bytes of the stream.
enum ValueType : std::uint8_t {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
};

constexpr std::uint8_t kFilerFlags = 0xF0;
constexpr std::uint8_t kInherited = 1;
constexpr std::uint8_t kChildPos = 2;
constexpr std::uint8_t kInline = 4;
constexpr double kCurrencyScale = 10000.0;
constexpr int kExtendedBias = 16383;

class BinaryWriter {
public:
    std::string Root(const TObjectNode& root) {
        out_ = "TPF0";
        Object(root);
        return std::move(out_);
    }

private:
    template <class T>
    void Raw(T value) {
        const auto bits = std::bit_cast<std::array<char, sizeof(T)>>(value);
        // The stream is little-endian, as this platform is.
        static_assert(std::endian::native == std::endian::little);
        out_.append(bits.data(), bits.size());
    }

    void Short(std::string_view text) {
        if (text.size() > 255) throw EPropertyError{};
        out_.push_back(static_cast<char>(text.size()));
        out_ += text;
    }

    void Integer(std::int64_t value) {
        if (value >= std::numeric_limits<std::int8_t>::min() && value <= std::numeric_limits<std::int8_t>::max()) {
            out_.push_back(vaInt8);
            Raw(static_cast<std::int8_t>(value));
        } else if (value >= std::numeric_limits<std::int16_t>::min() &&
                   value <= std::numeric_limits<std::int16_t>::max()) {
            out_.push_back(vaInt16);
            Raw(static_cast<std::int16_t>(value));
        } else if (value >= std::numeric_limits<std::int32_t>::min() &&
                   value <= std::numeric_limits<std::int32_t>::max()) {
            out_.push_back(vaInt32);
            Raw(static_cast<std::int32_t>(value));
        } else {
            out_.push_back(vaInt64);
            Raw(value);
        }
    }

    // The ten bytes of an 80-bit real: 64 bits of mantissa with its leading one, then the sign and 15 bits of
    // exponent.
    void Extended(double value) {
        std::uint64_t mantissa = 0;
        std::uint16_t exponent = 0;
        if (std::isnan(value)) {
            mantissa = 0xC000000000000000u;
            exponent = 0x7FFF;
        } else if (std::isinf(value)) {
            mantissa = 0x8000000000000000u;
            exponent = 0x7FFF;
        } else if (value != 0) {
            int power = 0;
            const double fraction = std::frexp(std::fabs(value), &power);
            mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
            exponent = static_cast<std::uint16_t>(power - 1 + kExtendedBias);
        }
        if (std::signbit(value)) exponent |= 0x8000;
        Raw(mantissa);
        Raw(exponent);
    }

    void Identifier(std::string_view name) {
        if (EqualsNoCaseAscii(name, "False")) return out_.push_back(vaFalse);
        if (EqualsNoCaseAscii(name, "True")) return out_.push_back(vaTrue);
        if (EqualsNoCaseAscii(name, "nil")) return out_.push_back(vaNil);
        out_.push_back(vaIdent);
        Short(name);
    }

    void String(std::string_view text) {
        if (text.size() <= 255) {
            out_.push_back(vaString);
            Short(text);
            return;
        }
        out_.push_back(vaLString);
        Raw(static_cast<std::int32_t>(text.size()));
        out_ += text;
    }

    void Value(const TValueNode& value) {
        switch (value.kind) {
            case TValueKind::Integer: return Integer(value.AsInt64());
            case TValueKind::Real: out_.push_back(vaExtended); return Extended(value.AsReal());
            case TValueKind::Single: out_.push_back(vaSingle); return Raw(static_cast<float>(value.AsReal()));
            case TValueKind::Currency:
                out_.push_back(vaCurrency);
                return Raw(static_cast<std::int64_t>(std::llround(value.AsReal() * kCurrencyScale)));
            case TValueKind::Date: out_.push_back(vaDate); return Raw(value.AsReal());
            case TValueKind::Identifier: return Identifier(value.text);
            case TValueKind::String: return String(value.text);
            case TValueKind::WideString:
                out_.push_back(vaWString);
                Raw(static_cast<std::int32_t>(value.wide.size()));
                for (const char16_t unit : value.wide) Raw(static_cast<std::uint16_t>(unit));
                return;
            case TValueKind::Set:
                out_.push_back(vaSet);
                for (const TValueNode& element : value.elements) Short(element.text);
                return Short({});
            case TValueKind::List:
                out_.push_back(vaList);
                for (const TValueNode& element : value.elements) Value(element);
                return out_.push_back(vaNull);
            case TValueKind::Collection:
                out_.push_back(vaCollection);
                for (const TItemNode& item : value.items) {
                    if (item.order) Integer(*item.order);
                    out_.push_back(vaList);
                    Properties(item.properties);
                }
                return out_.push_back(vaNull);
            case TValueKind::Binary:
                out_.push_back(vaBinary);
                Raw(static_cast<std::int32_t>(value.text.size()));
                out_ += value.text;
                return;
        }
    }

    void Properties(const TTreeList<TPropertyNode>& properties) {
        for (const TPropertyNode& property : properties) {
            Short(property.name);
            Value(property.value);
        }
        out_.push_back(vaNull);
    }

    void Object(const TObjectNode& object) {
        std::uint8_t flags = 0;
        if (object.keyword == TObjectKeyword::Inherited) flags |= kInherited;
        if (object.keyword == TObjectKeyword::Inline) flags |= kInline;
        if (object.position) flags |= kChildPos;
        if (flags != 0) {
            out_.push_back(static_cast<char>(kFilerFlags | flags));
            if (object.position) Integer(*object.position);
        }
        Short(object.className);
        Short(object.name);
        Properties(object.properties);
        for (const TObjectNode& child : object.children) Object(child);
        out_.push_back(vaNull);
    }

    std::string out_;
};

}  // namespace

std::string ObjectToBinary(const TObjectNode& root) {
    return BinaryWriter{}.Root(root);
}

}  // namespace velmora
