// One CE303 meter of a line: its address, password, masks and data block, and the course of its turn: sign-on,
// programming mode, password, the chosen parameters, break. Guarded by the line's lock.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "drivers/common/line_log.h"
#include "drivers/common/serial_options.h"
#include "drivers/devices/energometer/energometer.h"

namespace velmora::ce303 {

using Masks = std::array<std::uint32_t, kEnergometerMaskWords>;

// The argument of a row that reads the month or the day before the meter's date (ddmmyy), or none for a bad date.
std::optional<std::string> PreviousMonth(int date);
std::optional<std::string> PreviousDay(int date);

// The values between the parentheses of a parameter answer, which must begin with STX and end with ETX and its BCC;
// none when it is malformed. A value beginning with "E" is the meter's refusal: none too.
std::optional<std::vector<std::string_view>> AnswerValues(ByteView answer, std::string_view name);

// The value as the block stores it, or none when the text is not of that kind.
std::optional<std::int32_t> IntegerOf(std::string_view text, EnergometerValue kind);

// The line's acceptance check: an answer that begins with SOH or STX needs its BCC, compared over its low 7 bits on a
// line of 7 data bits, which carries no eighth.
ByteView CheckAnswer(std::span<std::byte> frame, const SerialLineOptions& options, const LineLog& log);

// The journal's form of the bytes: text, control characters named, a password in asterisks.
std::string DumpFrame(ByteView bytes);

class Device {
public:
    Device(LineLog& log, std::uint16_t tag, int address, std::string_view password, const Masks& masks);

    const int address;
    const std::uint16_t tag;
    Masks masks;

    void UseOptions(const SerialLineOptions& options) { sevenBits_ = options.dataBits == 7; }
    void BeginTurn();
    ByteView NextRequest(std::span<std::byte> buffer);
    bool TakeAnswer(ByteView answer);
    ByteView Data() const { return BytesOf(data_); }
    bool IsOnline() const { return online_; }

private:
    enum Step {
        kSignOn = -3,
        kProgramming = -2,
        kPassword = -1,
        kBreak = static_cast<int>(std::tuple_size_v<decltype(kEnergometerParameters)>),
        kDone
    };

    ByteView Build(std::span<std::byte> buffer, std::string_view head, std::string_view body) const;
    bool Asked(const EnergometerParameter& parameter) const;
    std::optional<std::string> ArgumentOf(const EnergometerParameter& parameter) const;
    bool TakeLinkAnswer(ByteView answer);
    bool TakeParameter(const EnergometerParameter& parameter, ByteView answer);
    void GoOnline();
    void GoOffline();
    void SetBit(const EnergometerParameter& parameter, bool good);

    LineLog& log_;
    const std::string addressText_;
    const std::string password_;
    char speed_ = '5';
    bool sevenBits_ = true;
    bool online_ = false;
    int step_ = kDone;
    EnergometerDeviceData data_{};
};

}  // namespace velmora::ce303
