// A heat or gas calculator as both calculator drivers poll it. Each pass over the line gives it one turn of three
// phases: the gate rows, unaddressed; then its parameter rows and its indexed rows, as far as its masks choose them.
// A driver derives its device, gives the row tables and decodes the values. Everything here runs under the line's lock.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "drivers/common/line_log.h"
#include "drivers/devices/common/calc_frame.h"

namespace velmora::calc {

enum class RowKind { Common, Pipe, Mains };

// One request of a table. A driver makes its tables once; texts have the protocol's widths.
struct CalcRow {
    std::string channel;
    std::string parameter;
    std::string name;  // for the journal: "154т01"
    RowKind kind = RowKind::Common;
    int group = 0;             // the pipe or mains, from 1, that the channel names
    std::uint32_t bit = 0;     // in the mask that chooses the row, and in the validity word that it fills
    int word = 0;              // which of two such words
    std::uint32_t models = 0;  // bit n for model n; 0 for every model
    std::string firstIndex = {};
    std::string count = {};
};

struct CalcTables {
    std::span<const CalcRow> gate;
    std::span<const CalcRow> parameters;
    std::span<const CalcRow> indexed;
    std::string_view askingGate;  // "Reqesting param %s"
    std::string_view askingParameter;
    std::string_view askingElement;
};

// The device clock and similar records: hour, minute, second, day, month, year of two digits, two bytes 0.
#pragma pack(push, 1)
struct CalcTime {
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint8_t year = 0;
    std::uint8_t reserved[2] = {};
};
#pragma pack(pop)
static_assert(sizeof(CalcTime) == 8);

// Where a decoded value goes: its position in a section's values, for a parameter and an element, with its bit.
inline constexpr int kAnyElement = -1;

struct CalcField {
    int parameter;
    int element;  // or kAnyElement
    std::uint32_t bit;
    int word = 0;
};

// The position of the field in `fields`, or -1.
int CalcFindField(std::span<const CalcField> fields, int parameter, int element);
// The bit of element 0, or of the single value.
std::uint32_t CalcBitOf(std::span<const CalcField> fields, int parameter, int* word = nullptr);

// A text field of 16 characters, not terminated when full.
void CalcCopyText(char (&field)[16], std::string_view text);
inline std::string_view CalcTextOf(const char (&field)[16]) {
    return {field, strnlen(field, sizeof field)};
}

// Journal names of rows: "154т01", "210т01н00".
std::string CalcRowName(int parameter, std::string_view section, int group, int element = kAnyElement);

// Numbers of the texts of values. None when the text holds no number.
std::optional<double> CalcReal(std::string_view text);
std::optional<std::int32_t> CalcInteger(std::string_view text);
// A number of two digits at `at`.
std::optional<int> CalcTwoDigits(std::string_view text, std::size_t at);

// The acceptance check of both drivers' lines: a whole frame with a good CRC.
ByteView CalcCheckAnswer(std::span<std::byte> frame, const LineLog& log);

// 0 to 29, or kUnaddressed.
bool IsCalcAddress(int address);

class CalcDevice {
public:
    // `gate` is 1 or 2: the gate parameter, 003 or 004, that carries the gate's address.
    CalcDevice(const CalcTables& tables, LineLog& log, int address, int gate)
        : address{address}, gate{gate}, tables_{tables}, log_{log} {}
    virtual ~CalcDevice() = default;

    const int address;
    const int gate;

    void BeginTurn();
    ByteView NextRequest(std::span<std::byte> buffer);
    bool TakeAnswer(ByteView answer);
    bool IsOnline() const { return online_; }

protected:
    enum class Choice { Ask, Skip, Pass };  // Skip clears the row's validity bit, Pass leaves it

    // Says why a row is skipped, and gives Skip.
    Choice Skipped(std::string_view what, const CalcRow& row) const;
    LineLog& Log() const { return log_; }

    // The two readings of the clock in a turn, 060 the date and 061 the time. The second 061 takes the reading whose
    // day the other shares, so that a midnight between them never mixes one day's date with the next day's time.
    // True when the clock is good now.
    bool TakeClock(const CalcValue& value, CalcTime& clock);

    virtual Choice Choose(const CalcRow& row) const = 0;
    virtual void ClearBit(const CalcRow& row) = 0;
    virtual void TakeGateValue(const CalcValue& value) = 0;
    virtual void TakeValue(const CalcValue& value) = 0;
    virtual void FallSilent() = 0;
    virtual int GateAddress() const = 0;

private:
    enum class Phase { Gate, Parameters, Indexed, Done };

    std::span<const CalcRow> RowsOf(Phase phase) const;
    bool Advance();
    ByteView Build(const CalcRow& row, std::span<std::byte> buffer) const;
    bool Silent();

    const CalcTables& tables_;
    LineLog& log_;
    Phase phase_ = Phase::Done;
    std::size_t row_ = 0;
    const CalcRow* asked_ = nullptr;
    Phase askedPhase_ = Phase::Done;
    bool online_ = false;
    bool firstReading_ = true;
    CalcTime readings_[2]{};
};

}  // namespace velmora::calc
