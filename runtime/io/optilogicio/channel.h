// A channel of an Optilogic module as the configuration names it: its mode, its number and one of its functions.
// The mode's number is what the module's mode register holds.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora::optilogic {

enum class Mode {
    Discrete = 1,
    Counter = 2,
    Trigger = 3,
    CurrentInput = 101,
    Input5V = 102,
    Input10V = 103,
    DiscreteOutput = 201,
    Pwm = 202,
    CurrentOutput = 301,
    Output5V = 302,
};

// The hundreds of a mode.
enum class Bank { DiscreteInputs, AnalogInputs, DiscreteOutputs, AnalogOutputs };

inline constexpr Bank kBanks[] = {Bank::DiscreteInputs, Bank::AnalogInputs, Bank::DiscreteOutputs, Bank::AnalogOutputs};

constexpr int kModesPerBank = 100;

constexpr Bank BankOf(Mode mode) {
    return static_cast<Bank>(static_cast<int>(mode) / kModesPerBank);
}

constexpr Mode FirstModeOf(Bank bank) {
    return static_cast<Mode>(static_cast<int>(bank) * kModesPerBank + 1);
}

// Not a closed set: it is the number of a row.
enum Function : int {
    kMainValue = 0,
    kInputReset = 1,  // of a counter or a trigger
    kPwmPeriod = 1,
    kPwmPulseWidth = 2,
    kPwmPause = 3,
    kPwmInverse = 4,
    kPwmSeries = 5,
    kPwmStartMode = 6,
    kPwmCount = 7,
    kPwmSeriesStart = 8,
    kPwmState = 9,
    kShortCircuit = 11,
    kShortCircuitReset = 12,
};

struct Channel {
    Mode mode = Mode::Discrete;
    int number = 0;  // from 1
    int function = kMainValue;

    std::string_view FunctionName() const;
};

std::optional<Mode> ModeOfHardwareType(int hwType);

// "input, counter", or the number when it is no mode of the bank.
std::string ModeText(Bank bank, int modeRegister);

}  // namespace velmora::optilogic
