#include "drivers/devices/pschmeter/psch_device.h"

#include <charconv>
#include <cstring>
#include <optional>

#include "core/format/formats.h"

namespace velmora::psch {
namespace {

enum class Form {
    DateTime,  // 13 digits
    Real,      // a decimal number, single precision
    Energy,    // 8 to 10 characters, double precision
    Raw,       // the characters as they are, with a 0 after `size` of them where there is room
    Number,    // 2 decimal digits, a byte
    HexPair,   // two hexadecimal numbers in characters 2 to 7 and 8 to 11, single precision
};

struct Command {
    std::string_view text;
    int param;
    std::uint32_t bits;
    std::size_t shortest;
    std::size_t longest;
    int offset;
    Form form;
    int terminated = 0;  // for Raw: the bytes that the field holds, a 0 after those that came
};

constexpr std::array<Command, 25> kCommands{{
    {"D", 1, 0x1, 13, 13, 4, Form::DateTime},
    {"L", 2, 0x2, 3, 4, 12, Form::Real},
    {"I", 3, 0x4, 4, 4, 16, Form::Real},
    {"E", 4, 0x8, 8, 10, 20, Form::Energy},
    {"W", 5, 0x10, 8, 10, 28, Form::Energy},
    {"V", 6, 0x20, 8, 10, 36, Form::Energy},
    {"U", 7, 0x40, 8, 10, 44, Form::Energy},
    {"X", 8, 0x80, 8, 10, 52, Form::Energy},
    {"Y", 9, 0x100, 8, 10, 60, Form::Energy},
    {"O", 10, 0x200, 8, 10, 68, Form::Energy},
    {"N", 11, 0x400, 8, 10, 76, Form::Energy},
    {"S", 12, 0x800, 12, 12, 84, Form::Raw, 13},
    {"C", 13, 0x1000, 2, 2, 98, Form::Number},
    {"GS", 14, 0x2000, 1, 1, 99, Form::Raw, 1},
    {"R", 15, 0x4000, 2, 2, 100, Form::Raw, 3},
    {"Z", 16, 0x18000, 1, 2, 104, Form::Raw, 2},
    {"<S", 18, 0x20000, 1, 1, 106, Form::Raw, 1},
    {"_S", 19, 0x40000, 1, 1, 107, Form::Raw, 1},
    {"\\T", 20, 0x80000, 13, 13, 108, Form::DateTime},
    {"\\P", 21, 0x100000, 13, 13, 116, Form::DateTime},
    {"\\F", 22, 0x200000, 13, 13, 124, Form::DateTime},
    {"\\C", 23, 0x400000, 13, 13, 132, Form::DateTime},
    {"=M", 24, 0x800000, 4, 4, 140, Form::Real},
    {"??", 25, 0x3000000, 11, 11, 144, Form::HexPair},
}};

// What a meter of variant 1 lacks.
constexpr std::uint32_t kNotInVariant1 = 0x10000 | 0x40000 | 0x1000000 | 0x2000000;

std::optional<int> Digits(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (const char digit : text.substr(at, count)) {
        if (digit < '0' || digit > '9') return std::nullopt;
        value = value * 10 + (digit - '0');
    }
    return value;
}

// The whole text as a decimal number: digits, a sign and a point only.
template <class T>
std::optional<T> Decimal(std::string_view text) {
    if (text.find_first_not_of("0123456789+-.") != std::string_view::npos) return std::nullopt;
    if (text.starts_with('+')) text.remove_prefix(1);
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The first character is the least significant digit.
std::optional<std::uint32_t> HexLowFirst(std::string_view text) {
    std::uint32_t value = 0;
    for (auto digit = text.rbegin(); digit != text.rend(); ++digit) {
        int code = 0;
        if (*digit >= '0' && *digit <= '9') {
            code = *digit - '0';
        } else if (*digit >= 'A' && *digit <= 'F') {
            code = *digit - 'A' + 10;
        } else {
            return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint32_t>(code);
    }
    return value;
}

template <class T>
void Store(std::span<std::byte, kPschDataSize> block, int offset, T value) {
    std::memcpy(block.data() + offset, &value, sizeof value);
}

bool DecodeDateTime(std::string_view data, std::span<std::byte, kPschDataSize> block, int offset) {
    struct Part {
        std::size_t at;
        int low;
        int high;
    };
    constexpr Part kParts[] = {{1, 0, 23}, {3, 0, 59}, {5, 0, 59}, {7, 1, 31}, {9, 1, 12}, {11, 1, 99}};
    const std::optional<int> first = Digits(data, 0, 1);
    if (!first) return false;
    std::array<std::uint8_t, 8> record{static_cast<std::uint8_t>(*first)};
    for (std::size_t part = 0; part < std::size(kParts); ++part) {
        const std::optional<int> value = Digits(data, kParts[part].at, 2);
        if (!value || *value < kParts[part].low || *value > kParts[part].high) return false;
        record[part + 1] = static_cast<std::uint8_t>(*value);
    }
    std::memcpy(block.data() + offset, record.data(), record.size());
    return true;
}

bool DecodeEnergy(std::string_view data, std::span<std::byte, kPschDataSize> block, int offset) {
    constexpr std::size_t kMantissaAndExponent = 9;
    if (data.size() == kMantissaAndExponent) {
        const std::optional<int> mantissa = Digits(data, 0, 8);
        const std::optional<int> exponent = Digits(data, 8, 1);
        if (!mantissa || !exponent) return false;
        double value = *mantissa;
        for (int power = 0; power < *exponent; ++power) value *= 10;
        Store(block, offset, value);
        return true;
    }
    const std::optional<double> value = Decimal<double>(data);
    if (!value) return false;
    Store(block, offset, *value);
    return true;
}

}  // namespace

std::string Checksum(std::string_view bytes) {
    unsigned sum = 0;
    for (const char byte : bytes) sum += static_cast<unsigned char>(byte);
    return StrPrintf("%02X", sum & 0xFF);
}

std::string DumpFrame(ByteView bytes) {
    std::string shown = DumpAsText(bytes);
    // "#", the address and the password's 5 bytes, which show as text or as "<00>".
    if (!shown.starts_with('#')) return shown;
    constexpr std::size_t kPasswordAt = 4;
    constexpr int kPasswordSize = 5;
    std::size_t at = kPasswordAt;
    for (int byte = 0; byte < kPasswordSize && at < shown.size(); ++byte) {
        const std::size_t size = shown[at] == '<' ? shown.find('>', at) + 1 - at : 1;
        shown.replace(at, size, "*");
        ++at;
    }
    return shown;
}

ByteView CheckAnswer(std::span<std::byte> frame, const LineLog& log) {
    const std::string_view text = AsText(frame);
    if (text.empty()) return {};
    if (text.front() != '~') {
        log.Rejected("Invalid response marker (found \"%c\", expected \"~\")", text.front());
        return {};
    }
    if (text.back() != '\r') {
        log.Rejected("Invalid response terminator (found <%.2X>, expected <0D>)",
                     static_cast<unsigned char>(text.back()));
        return {};
    }
    constexpr std::size_t kShortest = 8;
    if (text.size() < kShortest || text.substr(text.size() - 3, 2) != Checksum(text.substr(0, text.size() - 3))) {
        log.Rejected("Invalid response CRC (read %d bytes)", frame.size());
        return {};
    }
    return frame;
}

bool Decode(std::string_view command, std::string_view data, std::span<std::byte, kPschDataSize> block) {
    const auto found =
        std::find_if(kCommands.begin(), kCommands.end(), [&](const Command& row) { return row.text == command; });
    if (found == kCommands.end()) return false;
    const Command& row = *found;
    if (data.size() < row.shortest || data.size() > row.longest) return false;
    switch (row.form) {
        case Form::DateTime: return DecodeDateTime(data, block, row.offset);
        case Form::Energy: return DecodeEnergy(data, block, row.offset);
        case Form::Real: {
            const std::optional<float> value = Decimal<float>(data);
            if (value) Store(block, row.offset, *value);
            return value.has_value();
        }
        case Form::Number: {
            const std::optional<int> value = Digits(data, 0, 2);
            if (value) Store(block, row.offset, static_cast<std::uint8_t>(*value));
            return value.has_value();
        }
        case Form::Raw:
            std::memset(block.data() + row.offset, 0, row.terminated);
            std::memcpy(block.data() + row.offset, data.data(), data.size());
            return true;
        case Form::HexPair: {
            const std::optional<std::uint32_t> first = HexLowFirst(data.substr(1, 6));
            const std::optional<std::uint32_t> second = HexLowFirst(data.substr(7, 4));
            if (!first || !second) return false;
            Store(block, row.offset, static_cast<float>(*first));
            Store(block, row.offset + 4, static_cast<float>(*second));
            return true;
        }
    }
    return false;
}

Device::Device(LineLog& log, int variant, int address, std::string_view password, std::uint32_t mask)
    : address{address}, mask{mask}, log_{log}, variant_{variant}, addressText_{StrPrintf("%03d", address)} {
    std::memcpy(password_.data(), password.data(), std::min(password.size(), password_.size()));
}

void Device::BeginTurn() {
    next_ = 0;
}

std::uint32_t Device::Valid() const {
    std::uint32_t valid = 0;
    std::memcpy(&valid, data_.data(), sizeof valid);
    return valid;
}

void Device::SetBits(std::uint32_t bits, bool valid) {
    const std::uint32_t word = valid ? Valid() | bits : Valid() & ~bits;
    std::memcpy(data_.data(), &word, sizeof word);
}

ByteView Device::NextRequest(std::span<std::byte> buffer) {
    const std::uint32_t asked = variant_ == 1 ? mask & ~kNotInVariant1 : mask;
    for (; next_ < kCommands.size(); ++next_) {
        const Command& row = kCommands[next_];
        if ((asked & row.bits) == 0) {
            SetBits(row.bits, false);
            continue;
        }
        log_.Debug("Send command \"%s\", device %s, param %d", row.text, addressText_, row.param);
        std::string frame = "#" + addressText_;
        frame.append(password_.data(), password_.size());
        frame += row.text;
        frame += Checksum(frame) + "\r";
        std::memcpy(buffer.data(), frame.data(), frame.size());
        asked_ = next_++;
        return buffer.first(frame.size());
    }
    return {};
}

bool Device::TakeAnswer(ByteView answer) {
    const Command& row = kCommands[asked_];
    constexpr std::size_t kShortest = 8;  // marker, address, command, checksum and CR
    const std::string_view text = answer.size() < kShortest ? std::string_view{} : AsText(answer);
    if (!text.empty()) {
        const std::string_view echoed = text.substr(1, 3);
        if (echoed != addressText_) {
            log_.Rejected("Invalid response Device Address (received %s, expected %s)", echoed, addressText_);
            return TakeAnswer({});
        }
        if (text[4] != row.text.front()) {
            log_.Rejected("Invalid response Command (received \"%c\", expected \"%c\")", text[4], row.text.front());
            return TakeAnswer({});
        }
    }
    if (text.empty()) {
        SetBits(row.bits, false);
        if (Valid() == 0 && std::exchange(online_, false))
            log_.Print(kLogRuntime, "Device %s is offline", addressText_);
        return true;
    }
    const std::string_view data = text.substr(5, text.size() - 8);
    log_.Debug("Receive command \"%c\", device %s, param %d, data %d bytes", text[4], addressText_, row.param,
               data.size());
    const bool good = Decode(row.text, data, data_);
    SetBits(row.bits, good);
    if (!good) log_.Rejected("Invalid command \"%s\" response format", row.text);
    if (!std::exchange(online_, true)) log_.Print(kLogRuntime, "Device %s is online", addressText_);
    return true;
}

}  // namespace velmora::psch
