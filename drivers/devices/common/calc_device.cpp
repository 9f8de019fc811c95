#include "drivers/devices/common/calc_device.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/text/printf.h"
#include "platform/os/cp1251.h"

namespace velmora::calc {
namespace {

constexpr std::size_t kSourceAt = 3;  // of an addressed answer

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
}

bool ReadTriple(std::string_view text, std::size_t first, std::size_t step, int (&parts)[3]) {
    for (int part = 0; part < 3; ++part) {
        const std::optional<int> number = CalcTwoDigits(text, first + step * part);
        if (!number) return false;
        parts[part] = *number;
    }
    return true;
}

}  // namespace

std::optional<double> CalcReal(std::string_view text) {
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // "nan" and "inf" parse too, but are no reading of a calculator.
    return error == std::errc{} && std::isfinite(number) ? std::optional{number} : std::nullopt;
}

std::optional<std::int32_t> CalcInteger(std::string_view text) {
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc{} ? std::optional{number} : std::nullopt;
}

std::optional<int> CalcTwoDigits(std::string_view text, std::size_t at) {
    if (at + 2 > text.size()) return std::nullopt;
    int number = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + 2, number);
    return error == std::errc{} && end == text.data() + at + 2 ? std::optional{number} : std::nullopt;
}

ByteView CalcCheckAnswer(std::span<std::byte> frame, const LineLog& log) {
    if (CalcCheckFrame(frame) == FrameCheck::Whole) return frame;
    log.Rejected("Invalid response CRC (read %d bytes)", frame.size());
    return {};
}

int CalcFindField(std::span<const CalcField> fields, int parameter, int element) {
    for (std::size_t at = 0; at < fields.size(); ++at) {
        const CalcField& field = fields[at];
        if (field.parameter == parameter && (field.element == kAnyElement || field.element == element)) {
            return static_cast<int>(at);
        }
    }
    return -1;
}

std::uint32_t CalcBitOf(std::span<const CalcField> fields, int parameter, int* word) {
    const int at = CalcFindField(fields, parameter, 0);
    if (at < 0) return 0;
    if (word) *word = fields[at].word;
    return fields[at].bit;
}

void CalcCopyText(char (&field)[16], std::string_view text) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), std::min(text.size(), sizeof field));
}

std::string CalcRowName(int parameter, std::string_view section, int group, int element) {
    std::string name = StrPrintf("%03d%s", parameter, section);
    if (group > 0) name += StrPrintf("%02d", group);
    if (element != kAnyElement) name += StrPrintf("%s%02d", "н"_cp, element);
    return name;
}

bool IsCalcAddress(int address) {
    constexpr int kHighest = 29;
    return (address >= 0 && address <= kHighest) || address == kUnaddressed;
}

void CalcDevice::BeginTurn() {
    phase_ = Phase::Gate;
    row_ = gate == 2 ? 1 : 0;
    firstReading_ = true;
    log_.Debug("Reading gate params");
}

ByteView CalcDevice::NextRequest(std::span<std::byte> buffer) {
    for (;;) {
        const std::span<const CalcRow> rows = RowsOf(phase_);
        if (row_ >= rows.size()) {
            if (!Advance()) return {};
            continue;
        }
        const std::size_t index = row_++;
        const CalcRow& row = rows[index];
        if (phase_ == Phase::Gate) {
            constexpr std::size_t kSecondGateRow = 1;
            if (gate == 1 && index == kSecondGateRow) continue;
        } else {
            const Choice choice = Choose(row);
            if (choice == Choice::Skip) ClearBit(row);
            if (choice != Choice::Ask) continue;
        }
        const std::string_view asking = phase_ == Phase::Gate         ? tables_.askingGate
                                        : phase_ == Phase::Parameters ? tables_.askingParameter
                                                                      : tables_.askingElement;
        log_.Print(kLogDebug, RuntimeFormat{asking}, row.name);
        asked_ = &row;
        askedPhase_ = phase_;
        return Build(row, buffer);
    }
}

std::span<const CalcRow> CalcDevice::RowsOf(Phase phase) const {
    switch (phase) {
        case Phase::Gate: return tables_.gate;
        case Phase::Parameters: return tables_.parameters;
        case Phase::Indexed: return tables_.indexed;
        case Phase::Done: break;
    }
    return {};
}

bool CalcDevice::Advance() {
    row_ = 0;
    switch (phase_) {
        case Phase::Gate:
            phase_ = Phase::Parameters;
            log_.Debug("Reading device %d data", address);
            return true;
        case Phase::Parameters: phase_ = Phase::Indexed; return true;
        case Phase::Indexed: log_.Debug("Poll completed"); break;
        case Phase::Done: break;
    }
    phase_ = Phase::Done;
    return false;
}

ByteView CalcDevice::Build(const CalcRow& row, std::span<std::byte> buffer) const {
    if (phase_ == Phase::Gate) return CalcBuildGateRequest(row.channel, row.parameter, buffer);
    const CalcRequest request{.function = phase_ == Phase::Indexed ? kReadElements : kReadParameter,
                              .destination = address,
                              .source = GateAddress(),
                              .channel = row.channel,
                              .parameter = row.parameter,
                              .firstIndex = row.firstIndex,
                              .count = row.count};
    return phase_ == Phase::Indexed ? CalcBuildIndexRequest(request, buffer) : CalcBuildParamRequest(request, buffer);
}

bool CalcDevice::TakeAnswer(ByteView answer) {
    if (answer.empty() || asked_ == nullptr) return Silent();
    const bool addressed = address != kUnaddressed && askedPhase_ != Phase::Gate;
    if (addressed && answer.size() > kSourceAt && std::to_integer<int>(answer[kSourceAt]) != address) {
        log_.Rejected("Invalid response Device Address (received %d, expected %d)",
                      std::to_integer<int>(answer[kSourceAt]), address);
        return Silent();
    }
    if (askedPhase_ != Phase::Gate && !std::exchange(online_, true)) {
        log_.Print(kLogRuntime, "Device %d is online", address);
    }
    // Cleared and decoded in one step, so that a good value never looks bad in between.
    ClearBit(*asked_);
    const bool gateAnswer = askedPhase_ == Phase::Gate;
    CalcReadValues(answer, addressed, [&](const CalcValue& value) {
        if (gateAnswer) {
            TakeGateValue(value);
        } else {
            TakeValue(value);
        }
    });
    return true;
}

bool CalcDevice::Silent() {
    if (std::exchange(online_, false)) log_.Print(kLogRuntime, "Device %d is offline", address);
    FallSilent();
    return false;
}

CalcDevice::Choice CalcDevice::Skipped(std::string_view what, const CalcRow& row) const {
    log_.Debug("%s %s skipped", what, row.name);
    return Choice::Skip;
}

bool CalcDevice::TakeClock(const CalcValue& value, CalcTime& clock) {
    constexpr std::size_t kFirst = 0;
    constexpr std::size_t kStep = 3;  // "dd.mm.yy", "hh:mm:ss"
    const bool isDate = value.parameter == "060";
    int parts[3] = {};
    if (!ReadTriple(value.value, kFirst, kStep, parts)) return false;

    CalcTime& reading = readings_[firstReading_ ? 0 : 1];
    if (isDate) {
        reading.day = static_cast<std::uint8_t>(parts[0]);
        reading.month = static_cast<std::uint8_t>(parts[1]);
        reading.year = static_cast<std::uint8_t>(parts[2]);
    } else {
        reading.hour = static_cast<std::uint8_t>(parts[0]);
        reading.minute = static_cast<std::uint8_t>(parts[1]);
        reading.second = static_cast<std::uint8_t>(parts[2]);
        if (!std::exchange(firstReading_, false)) {
            clock = readings_[0].day == readings_[1].day ? readings_[0] : readings_[1];
            return true;
        }
    }
    return clock.year != 0;
}

}  // namespace velmora::calc
