#include "drivers/devices/energometer/ce303_device.h"

#include <charconv>
#include <cstring>

#include "core/format/formats.h"
#include "core/time/date_time.h"

namespace velmora::ce303 {
namespace {

constexpr char kSoh = 0x01;
constexpr char kStx = 0x02;
constexpr char kEtx = 0x03;
constexpr char kAck = 0x06;
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::uint8_t kSevenBits = 0x7F;

// Two-digit years from 74 are of the last century.
int FullYear(int year) {
    constexpr int kFirstOfLastCentury = 74;
    return year >= kFirstOfLastCentury ? 1900 + year : 2000 + year;
}

struct Date {
    int day;
    int month;
    int year;  // two digits
};

std::optional<Date> DateOf(int packed) {
    const Date date{packed / 10000 % 100, packed / 100 % 100, packed % 100};
    if (packed < 0 || date.day < 1 || date.day > 31 || date.month < 1 || date.month > 12) return std::nullopt;
    return date;
}

Date MonthBefore(Date date) {
    if (--date.month > 0) return date;
    date.month = 12;
    date.year = date.year == 0 ? 99 : date.year - 1;
    return date;
}

std::optional<int> TwoDigits(std::string_view text, std::size_t at) {
    if (at + 2 > text.size()) return std::nullopt;
    int value = 0;
    for (const char digit : text.substr(at, 2)) {
        if (digit < '0' || digit > '9') return std::nullopt;
        value = value * 10 + (digit - '0');
    }
    return value;
}

// "hh:mm:ss" as hhmmss.
std::optional<std::int32_t> TimeOf(std::string_view text) {
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
    const auto hour = TwoDigits(text, 0);
    const auto minute = TwoDigits(text, 3);
    const auto second = TwoDigits(text, 6);
    if (!hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
    return *hour * 10000 + *minute * 100 + *second;
}

// "ww.dd.mm.yy" as ddmmyy.
std::optional<std::int32_t> DateTextOf(std::string_view text) {
    if (text.size() != 11 || text[2] != '.' || text[5] != '.' || text[8] != '.') return std::nullopt;
    const auto weekday = TwoDigits(text, 0);
    const auto day = TwoDigits(text, 3);
    const auto month = TwoDigits(text, 6);
    const auto year = TwoDigits(text, 9);
    if (!weekday || !day || !month || !year) return std::nullopt;
    if (*weekday < 1 || *weekday > 7 || *day < 1 || *day > 31 || *month < 1 || *month > 12 || *year < 1) {
        return std::nullopt;
    }
    return *day * 10000 + *month * 100 + *year;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

template <class T>
std::optional<T> NumberOf(std::string_view text) {
    text = Trimmed(text);
    if (text.starts_with('+')) text.remove_prefix(1);
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::string> PreviousMonth(int packed) {
    const std::optional<Date> date = DateOf(packed);
    if (!date) return std::nullopt;
    const Date before = MonthBefore(*date);
    return StrPrintf("%d.%d", before.month, before.year);
}

std::optional<std::string> PreviousDay(int packed) {
    std::optional<Date> date = DateOf(packed);
    if (!date) return std::nullopt;
    if (--date->day == 0) {
        *date = MonthBefore(*date);
        date->day = DtDaysInMonth(FullYear(date->year), date->month);
    }
    return StrPrintf("%d.%d.%d", date->day, date->month, date->year);
}

std::optional<std::vector<std::string_view>> AnswerValues(ByteView answer, std::string_view name) {
    const std::string_view text = AsText(answer);
    if (text.size() < 3 || text.front() != kStx || text[text.size() - 2] != kEtx) return std::nullopt;
    std::string_view body = text.substr(1, text.size() - 3);
    std::vector<std::string_view> values;
    while (!body.empty()) {
        const std::size_t open = body.find('(');
        const std::size_t close = body.find(')');
        if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
        const std::string_view echoed = body.substr(0, open);
        if (!echoed.empty() && echoed != name) return std::nullopt;
        std::string_view inside = body.substr(open + 1, close - open - 1);
        for (;;) {
            const std::size_t comma = inside.find(',');
            const std::string_view value = inside.substr(0, comma);
            if (value.starts_with('E')) return std::nullopt;
            values.push_back(value);
            if (comma == std::string_view::npos) break;
            inside.remove_prefix(comma + 1);
        }
        body.remove_prefix(close + 1);
        if (!body.starts_with(kLineEnd)) return std::nullopt;
        body.remove_prefix(kLineEnd.size());
    }
    if (values.empty()) return std::nullopt;
    return values;
}

std::optional<std::int32_t> IntegerOf(std::string_view text, EnergometerValue kind) {
    switch (kind) {
        case EnergometerValue::Time: return TimeOf(Trimmed(text));
        case EnergometerValue::Date: return DateTextOf(Trimmed(text));
        default: return NumberOf<std::int32_t>(text);
    }
}

ByteView CheckAnswer(std::span<std::byte> frame, const SerialLineOptions& options, const LineLog& log) {
    if (frame.empty()) return {};
    const char first = static_cast<char>(frame.front());
    if (first != kSoh && first != kStx) return frame;
    if (frame.size() >= 2) {
        const std::uint8_t compared = options.dataBits == 7 ? kSevenBits : 0xFF;
        const std::uint8_t sum = EnergometerBcc(ByteView{frame}.first(frame.size() - 1));
        const auto received = std::to_integer<std::uint8_t>(frame.back());
        if ((received & compared) == (sum & compared)) return frame;
    }
    log.Rejected("Invalid response BCC (read %d bytes)", frame.size());
    return {};
}

std::string DumpFrame(ByteView bytes) {
    constexpr std::size_t kMostShown = 256;
    const std::string_view text = AsText(bytes.first(std::min(bytes.size(), kMostShown)));
    const bool framed = !text.empty() && (text.front() == kSoh || text.front() == kStx);
    // The password stands between "P1" STX "(" and ")".
    std::size_t hiddenFrom = std::string_view::npos;
    std::size_t hiddenTo = 0;
    if (text.starts_with("\x01P1\x02(")) {
        hiddenFrom = 5;
        hiddenTo = text.find(')', hiddenFrom);
    }
    std::string shown;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto code = static_cast<unsigned char>(text[at]);
        if (at >= hiddenFrom && at < hiddenTo) {
            shown += '*';
        } else if (framed && at + 1 == bytes.size()) {
            shown += StrPrintf("<%02X>", code);
        } else {
            switch (code) {
                case 0x01: shown += "<SOH>"; break;
                case 0x02: shown += "<STX>"; break;
                case 0x03: shown += "<ETX>"; break;
                case 0x04: shown += "<EOT>"; break;
                case 0x06: shown += "<ACK>"; break;
                case 0x15: shown += "<NAK>"; break;
                default: shown += code < ' ' ? StrPrintf("<%02X>", code) : std::string{text[at]};
            }
        }
    }
    return shown;
}

Device::Device(LineLog& log, std::uint16_t tag, int address, std::string_view password, const Masks& masks)
    : address{address},
      tag{tag},
      masks{masks},
      log_{log},
      addressText_{address == 0 ? std::string{} : StrPrintf("%d", address)},
      password_{password} {}

void Device::BeginTurn() {
    step_ = kSignOn;
}

bool Device::Asked(const EnergometerParameter& parameter) const {
    std::uint32_t mask = masks[parameter.word];
    if (parameter.word == 0 && masks[2] != 0) mask |= kEnergometerTimeBit | kEnergometerDateBit;
    return (mask & parameter.bit) != 0;
}

std::optional<std::string> Device::ArgumentOf(const EnergometerParameter& parameter) const {
    if (!parameter.previousMonth && !parameter.previousDay) return std::string{};
    if ((data_.valid[0] & kEnergometerDateBit) == 0) return std::nullopt;
    std::int32_t date = 0;
    std::memcpy(&date, data_.fields + (kEnergometerDateOffset - offsetof(EnergometerDeviceData, fields)), sizeof date);
    return parameter.previousMonth ? PreviousMonth(date) : PreviousDay(date);
}

ByteView Device::Build(std::span<std::byte> buffer, std::string_view head, std::string_view body) const {
    std::string frame{head};
    frame += body;
    if (head.front() == kSoh) {
        std::uint8_t bcc = EnergometerBcc(std::as_bytes(std::span{frame}));
        if (sevenBits_) bcc &= kSevenBits;
        frame += static_cast<char>(bcc);
    }
    const std::size_t size = std::min(frame.size(), buffer.size());
    std::memcpy(buffer.data(), frame.data(), size);
    return buffer.first(size);
}

ByteView Device::NextRequest(std::span<std::byte> buffer) {
    switch (step_) {
        case kSignOn:
            log_.Debug("Sign on, device address \"%s\"", addressText_);
            return Build(buffer, "/?", addressText_ + "!\r\n");
        case kProgramming:
            log_.Debug("Switch to programming mode, speed \"%c\"", speed_);
            return Build(buffer, std::string{kAck, '0', speed_, '1'}, kLineEnd);
        case kPassword:
            log_.Debug("Authorization, password \"%s\"", "******");
            return Build(buffer, "\x01P1\x02(", password_ + ")\x03");
        default: break;
    }
    for (; step_ < kBreak; ++step_) {
        const EnergometerParameter& parameter = kEnergometerParameters[step_];
        if (!Asked(parameter)) {
            SetBit(parameter, false);
            log_.Debug("Param \"%s\" skipped", parameter.command);
            continue;
        }
        const std::optional<std::string> argument = ArgumentOf(parameter);
        if (!argument) continue;
        log_.Debug("Read param \"%s(%s)\"", parameter.command, *argument);
        return Build(buffer, "\x01R1\x02", StrPrintf("%s(%s)\x03", parameter.command, *argument));
    }
    if (step_ != kBreak) return {};
    log_.Debug("Temination");
    return Build(buffer,
                 "\x01"
                 "B0",
                 "\x03");
}

bool Device::TakeAnswer(ByteView answer) {
    if (step_ >= kBreak) {
        step_ = kDone;
        return false;
    }
    if (answer.empty()) {
        std::memset(data_.valid, 0, sizeof data_.valid);
        GoOffline();
        step_ = kBreak;
        return true;
    }
    if (step_ < 0) {
        if (!TakeLinkAnswer(answer)) {
            std::memset(data_.valid, 0, sizeof data_.valid);
            GoOffline();
            step_ = kBreak;
            return true;
        }
    } else {
        const EnergometerParameter& parameter = kEnergometerParameters[step_];
        const bool good = TakeParameter(parameter, answer);
        SetBit(parameter, good);
        if (!good) log_.Rejected("Param is not suported or invalid value format");
    }
    GoOnline();
    ++step_;
    return true;
}

bool Device::TakeLinkAnswer(ByteView answer) {
    const std::string_view text = AsText(answer);
    switch (step_) {
        case kSignOn: {
            if (text.size() < 7 || text.front() != '/' || !text.ends_with(kLineEnd)) {
                log_.Rejected("Invalid identification response");
                return false;
            }
            speed_ = text[4];
            const std::string_view model = text.substr(5, text.find('\r', 5) - 5);
            log_.Debug("Identification, manufacturer \"%c%c%c\", model \"%s\"", text[1], text[2], text[3], model);
            return true;
        }
        case kProgramming:
            if (text.size() >= 8 && text.starts_with("\x01P0") && text[text.size() - 2] == kEtx) return true;
            log_.Rejected("Invalid secure operand response");
            return false;
        default:
            if (text.front() == kAck) return true;
            log_.Rejected("Invalid password");
            return false;
    }
}

bool Device::TakeParameter(const EnergometerParameter& parameter, ByteView answer) {
    const auto values = AnswerValues(answer, parameter.command);
    if (!values) return false;
    const std::size_t count = std::min<std::size_t>(values->size(), parameter.count);
    std::array<std::uint32_t, 8> stored{};
    for (std::size_t at = 0; at < count; ++at) {
        const std::string_view text = (*values)[at];
        if (parameter.value == EnergometerValue::Real) {
            const std::optional<double> number = NumberOf<double>(text);
            if (!number) return false;
            const auto single = static_cast<float>(*number);
            std::memcpy(&stored[at], &single, sizeof single);
        } else {
            const std::optional<std::int32_t> number = IntegerOf(text, parameter.value);
            if (!number) return false;
            std::memcpy(&stored[at], &*number, sizeof *number);
        }
    }
    const std::size_t at = parameter.offset - offsetof(EnergometerDeviceData, fields);
    std::memcpy(data_.fields + at, stored.data(), count * sizeof stored[0]);
    if (parameter.bit == kEnergometerTimeBit && parameter.word == 0) data_.timeReadAt = DtGetUtcTime();
    return true;
}

void Device::SetBit(const EnergometerParameter& parameter, bool good) {
    std::uint32_t& word = data_.valid[parameter.word];
    word = good ? word | parameter.bit : word & ~parameter.bit;
}

void Device::GoOnline() {
    if (!std::exchange(online_, true)) log_.Print(kLogRuntime, "Device %s is online", addressText_);
}

void Device::GoOffline() {
    if (std::exchange(online_, false)) log_.Print(kLogRuntime, "Device %s is offline", addressText_);
}

}  // namespace velmora::ce303
