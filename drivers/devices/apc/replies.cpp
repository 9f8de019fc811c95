#include "drivers/devices/apc/replies.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "drivers/field/snmpclient/snmpclient.h"

namespace velmora::apc {
namespace {

using Q = UpsQuality;
using S = UpsStatus;

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kAlerts = "!#$%&*=?|";
constexpr std::string_view kAlertsAfterValue = "!#$%&*+=?|";
constexpr FlagSet<UpsQuality> kStatusQualities = Q::Status | Q::BatteryFailure | Q::Overload;
constexpr std::size_t kLongestFlagText = 64;

bool IsDigit(char character, bool hexadecimal) {
    const bool decimal = character >= '0' && character <= '9';
    if (!hexadecimal) return decimal;
    return decimal || (character >= 'A' && character <= 'F') || (character >= 'a' && character <= 'f');
}

// The number at the start of the reply and where it ends; nothing without a digit.
struct Number {
    double value = 0;
    unsigned flags = 0;  // the low byte of a hexadecimal number
    std::size_t end = 0;
};

std::optional<Number> ReadNumber(std::string_view reply, char letter) {
    const bool hexadecimal = letter == 'Q';
    std::size_t end = 0;
    if (!hexadecimal && end < reply.size() && (reply[end] == '-' || reply[end] == '+')) ++end;
    std::size_t digits = 0;
    for (; end < reply.size() && IsDigit(reply[end], hexadecimal); ++end) ++digits;
    if (letter != 'Q' && letter != 'j' && end < reply.size() && reply[end] == '.') {
        for (++end; end < reply.size() && IsDigit(reply[end], false); ++end) ++digits;
    }
    if (digits == 0) return std::nullopt;
    const std::string text{reply.substr(0, end)};
    constexpr unsigned kFlagByte = 0xFF;
    const double value = hexadecimal ? 0 : std::strtod(text.c_str(), nullptr);
    const unsigned flags =
        hexadecimal ? static_cast<unsigned>(std::strtoull(text.c_str(), nullptr, 16) & kFlagByte) : 0;
    // A value that a float cannot hold is no reading.
    if (!hexadecimal && std::abs(value) > std::numeric_limits<float>::max()) return std::nullopt;
    if (letter == 'j') {
        if (end >= reply.size() || reply[end] != ':') return std::nullopt;
        ++end;
    }
    return Number{value, flags, end};
}

Reply TakeCapabilities(std::string_view reply, FlagSet<UpsQuality>& supported) {
    supported = {};
    std::size_t position = reply.find('.');
    if (position != std::string_view::npos) position = reply.find('.', position + 1);
    if (position == std::string_view::npos) return Reply::Invalid;
    for (std::size_t i = position + 1; i < reply.size(); ++i) {
        const char character = reply[i];
        if (character == '\r') {
            const bool ends = (i + 1 < reply.size() && reply[i + 1] == '\n') || reply.size() - i <= 2;
            return ends ? Reply::Good : Reply::Invalid;
        }
        if (kAlerts.find(character) != std::string_view::npos) return Reply::Invalid;
        for (const SerialCommand& command : kSerialTable) {
            if (command.letter == character) supported.Set(command.quality);
        }
    }
    return Reply::Good;
}

Reply TakeValue(const SerialCommand& command, std::string_view reply, ApcLineData& data) {
    const std::optional<Number> number = ReadNumber(reply, command.letter);
    const FlagSet<UpsQuality> quality = command.letter == 'Q' ? kStatusQualities : FlagSet{command.quality};
    if (!number || reply.substr(number->end, kLineEnd.size()) != kLineEnd) {
        data.quality.Clear(quality);
        return Reply::Invalid;
    }
    if (command.letter == 'Q') {
        const FlagSet<UpsStatus> kept = data.status & S::NoComm;
        data.status = kept | StatusOfFlags(number->flags);
    } else {
        data.*command.value = static_cast<float>(number->value);
    }
    data.quality.Set(quality);

    const std::string_view rest = reply.substr(number->end + kLineEnd.size());
    if (rest.empty()) return Reply::Good;
    if (rest.find_first_of(kAlertsAfterValue) != std::string_view::npos) return Reply::Alert;
    data.quality.Clear(quality);
    return Reply::Invalid;
}

}  // namespace

const SerialCommand kSerialTable[kSerialCommands] = {
    {'Y', {}},
    {'a', {}},
    {'Q', Q::Status},
    {'L', Q::InputVoltage, &ApcLineData::inputVoltage},
    {'O', Q::OutputVoltage, &ApcLineData::outputVoltage},
    {'P', Q::Load, &ApcLineData::loadPercent},
    {'f', Q::BatteryCapacity, &ApcLineData::batteryPercent},
    {'j', Q::Runtime, &ApcLineData::runtimeMinutes},
    {'C', Q::Temperature, &ApcLineData::temperature},
    {'F', Q::Frequency, &ApcLineData::frequency},
    {'B', Q::BatteryVoltage, &ApcLineData::batteryVoltage},
};

const SnmpObject kSnmpTable[kSnmpObjects] = {
    {"1.3.6.1.4.1.318.1.1.1.11.1.1.0", kAsnOctetString, Q::Status},
    {"1.3.6.1.4.1.318.1.1.1.3.2.1.0", kAsnGauge, Q::InputVoltage, &ApcLineData::inputVoltage},
    {"1.3.6.1.4.1.318.1.1.1.4.2.1.0", kAsnGauge, Q::OutputVoltage, &ApcLineData::outputVoltage},
    {"1.3.6.1.4.1.318.1.1.1.4.2.3.0", kAsnGauge, Q::Load, &ApcLineData::loadPercent},
    {"1.3.6.1.4.1.318.1.1.1.2.2.1.0", kAsnGauge, Q::BatteryCapacity, &ApcLineData::batteryPercent},
    {"1.3.6.1.4.1.318.1.1.1.2.2.3.0", kAsnTimeTicks, Q::Runtime, &ApcLineData::runtimeMinutes},
    {"1.3.6.1.4.1.318.1.1.1.2.2.2.0", kAsnGauge, Q::Temperature, &ApcLineData::temperature},
    {"1.3.6.1.4.1.318.1.1.1.3.2.4.0", kAsnGauge, Q::Frequency, &ApcLineData::frequency},
    {"1.3.6.1.4.1.318.1.1.1.2.2.8.0", kAsnInteger, Q::BatteryVoltage, &ApcLineData::batteryVoltage},
};

const std::string_view kControlObjects[kApcCommandCount] = {
    "1.3.6.1.4.1.318.1.1.1.6.2.1.0", "1.3.6.1.4.1.318.1.1.1.6.2.2.0", "1.3.6.1.4.1.318.1.1.1.6.2.3.0",
    "1.3.6.1.4.1.318.1.1.1.6.2.4.0", "1.3.6.1.4.1.318.1.1.1.6.2.5.0", "1.3.6.1.4.1.318.1.1.1.6.2.6.0",
    "1.3.6.1.4.1.318.1.1.1.6.2.7.0", "1.3.6.1.4.1.318.1.1.1.7.2.2.0", "1.3.6.1.4.1.318.1.1.1.7.2.5.0",
};

Reply TakeSerialReply(int index, std::string_view reply, ApcLineData& data, FlagSet<UpsQuality>& supported) {
    if (index == kIdentify) {
        if (reply != "SM\r\n") return Reply::Invalid;
        data.quality = {};
        return Reply::Good;
    }
    if (index == kCapabilities) return TakeCapabilities(reply, supported);
    return TakeValue(kSerialTable[index], reply, data);
}

FlagSet<UpsStatus> StatusOfFlags(unsigned flags) {
    const auto bit = [flags](int number) { return (flags >> number & 1U) != 0; };
    FlagSet<UpsStatus> status = bit(3) && !bit(4) ? S::Online : !bit(3) && bit(4) ? S::OnBattery : S::Off;
    if (bit(7)) status.Set(S::BatteryFailure);
    if (bit(5)) status.Set(S::Overload);
    if (bit(0)) status.Set(S::Calibrate);
    if (bit(2)) status.Set(S::Boost);
    if (bit(1)) status.Set(S::Trim);
    return status;
}

FlagSet<UpsStatus> StatusOfFlagText(std::string_view text) {
    if (text.size() > kLongestFlagText) return {};
    const auto flag = [text](std::size_t number) { return number < text.size() && text[number] == '1'; };
    FlagSet<UpsStatus> status = flag(3) && !flag(1) ? S::Online : flag(1) && !flag(3) ? S::OnBattery : S::Off;
    if (flag(4)) status.Set(S::BatteryFailure);
    if (flag(6)) status.Set(S::Boost);
    if (flag(7)) status.Set(S::Trim);
    if (flag(8)) status.Set(S::Overload);
    if (flag(9)) status.Set(S::Calibrate);
    return status;
}

}  // namespace velmora::apc
