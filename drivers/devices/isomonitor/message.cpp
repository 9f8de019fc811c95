#include "drivers/devices/isomonitor/message.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace velmora::isomonitor {
namespace {

constexpr char kStx = 0x02;
constexpr char kSi = 0x0F;
constexpr char kCr = 0x0D;
constexpr std::size_t kShortest = 16;
constexpr std::string_view kStart{"\x02\x0F"};
constexpr std::string_view kEnd{"\x0F\x03\x0A\x0D"};

struct NumberField {
    std::string_view missing;  // in "Unexpected message (...)"
    std::string_view illegal;  // in "%s - illegal string for ..."
    std::int32_t IrdhLineData::*value;
};

constexpr std::array<NumberField, 3> kNumbers{{
    {"measuring string", "measuring value", &IrdhLineData::value},
    {"threshold 1 string", "threshold 1", &IrdhLineData::threshold1},
    {"threshold 2 string", "threshold 2", &IrdhLineData::threshold2},
}};

// A digit whose two low bits are two states.
struct StateField {
    std::string_view missing;
    std::string_view illegal;
    char highest;
};

constexpr StateField kRelays{"K1 K2 state", "K1 K2 state", '3'};
constexpr StateField kAlarms{"ALarm1 Alarm2 state", "Alarm1 Alarm2 state", '3'};
constexpr StateField kKind{"AC DC+ DC-", "AC DC+ DC-", '2'};

// The fields between the start and the end, each ended by SI.
class Fields {
public:
    explicit Fields(std::string_view body) : rest_{body} {}

    std::optional<std::string_view> Next() {
        const std::size_t end = rest_.find(kSi);
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view field = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
        return field;
    }

private:
    std::string_view rest_;
};

std::optional<std::int32_t> DecimalOf(std::string_view text) {
    std::int32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    const bool digitsOnly = !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
    if (!digitsOnly || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return number;
}

std::optional<char> StateOf(Fields& fields, const StateField& field, const LineLog& log) {
    const std::optional<std::string_view> text = fields.Next();
    if (!text || text->empty()) {
        log.Rejected("Unexpected message (%s)", field.missing);
        return std::nullopt;
    }
    const char state = text->front();
    if (text->size() != 1 || state < '0' || state > field.highest) {
        log.Rejected("0x%02X - illegal value for %s", static_cast<unsigned char>(state), field.illegal);
        return std::nullopt;
    }
    return state;
}

}  // namespace

std::optional<IrdhLineData> ParseMessage(ByteView message, const LineLog& log) {
    const std::string_view text = AsText(message);
    if (text.size() < kShortest) {
        log.Rejected("Message length to smoll %d", static_cast<int>(text.size()));
        return std::nullopt;
    }
    if (!text.starts_with(kStart) || !text.ends_with(kEnd)) {
        log.Rejected("Error start or end message");
        return std::nullopt;
    }
    // The body keeps the SI before ETX, which ends the last field.
    Fields fields{text.substr(kStart.size(), text.size() - kStart.size() - kEnd.size() + 1)};
    IrdhLineData data{.online = 1};
    for (const NumberField& field : kNumbers) {
        const std::optional<std::string_view> number = fields.Next();
        if (!number) {
            log.Rejected("Unexpected message (%s)", field.missing);
            return std::nullopt;
        }
        const std::optional<std::int32_t> value = DecimalOf(*number);
        if (!value) {
            log.Rejected("%s - illegal string for %s", std::string{*number}, field.illegal);
            return std::nullopt;
        }
        data.*field.value = *value;
    }
    const std::optional<char> relays = StateOf(fields, kRelays, log);
    if (!relays) return std::nullopt;
    const std::optional<char> alarms = StateOf(fields, kAlarms, log);
    if (!alarms) return std::nullopt;
    const std::optional<char> kind = StateOf(fields, kKind, log);
    if (!kind) return std::nullopt;
    const int relayBits = *relays - '0';
    const int alarmBits = *alarms - '0';
    data.k1 = relayBits & 1;
    data.k2 = relayBits >> 1 & 1;
    data.alarm1 = alarmBits & 1;
    data.alarm2 = alarmBits >> 1 & 1;
    data.measurement = *kind;
    return data;
}

void MessageStream::Feed(ByteView bytes) {
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(taken_));
    taken_ = 0;
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    // A stream without an end keeps only its latest bytes, where the next message will begin.
    if (pending_.size() > kCapacity) {
        pending_.erase(pending_.begin(), pending_.end() - static_cast<std::ptrdiff_t>(kCapacity));
    }
}

ByteView MessageStream::Next() {
    const std::string_view text = AsText(ByteView{pending_}.subspan(taken_));
    const std::size_t end = text.find(kCr);
    if (end == std::string_view::npos) return {};
    const std::size_t start = text.substr(0, end).rfind(kStx);
    const std::size_t first = start == std::string_view::npos ? 0 : start;
    const ByteView message = ByteView{pending_}.subspan(taken_ + first, end + 1 - first);
    taken_ += end + 1;
    return message;
}

}  // namespace velmora::isomonitor
