#include "runtime/io/optilogicio/channel.h"

#include <algorithm>

namespace velmora::optilogic {
namespace {

struct ModeRow {
    int hwType;
    Mode mode;
    std::string_view text;
};

constexpr ModeRow kModes[] = {
    {3151, Mode::Discrete, "input, DI"},           {3152, Mode::Counter, "input, counter"},
    {3153, Mode::Trigger, "input, trigger"},       {3154, Mode::CurrentInput, "input, 4-20mA"},
    {3155, Mode::Input5V, "input, 0-5V"},          {3156, Mode::Input10V, "input, 0-10V"},
    {3157, Mode::DiscreteOutput, "output, DO"},    {3158, Mode::Pwm, "output, PWM"},
    {3161, Mode::CurrentOutput, "output, 4-20mA"}, {3162, Mode::Output5V, "output, 0-5V"},
};

struct FunctionRow {
    Mode mode;
    std::optional<int> function;  // none: any
    std::string_view name;
};

constexpr FunctionRow kFunctions[] = {
    {Mode::Discrete, {}, "DI_DI"},
    {Mode::Counter, kMainValue, "DI_COUNTER"},
    {Mode::Counter, kInputReset, "DI_COUNTER_RESET"},
    {Mode::Trigger, kMainValue, "DI_TRIGGER"},
    {Mode::Trigger, kInputReset, "DI_TRIGGER_RESET"},
    {Mode::CurrentInput, {}, "AI_420"},
    {Mode::Input5V, {}, "AI_05"},
    {Mode::Input10V, {}, "AI_010"},
    {Mode::DiscreteOutput, kMainValue, "DO_DO"},
    {Mode::DiscreteOutput, kShortCircuit, "DO_SC"},
    {Mode::DiscreteOutput, kShortCircuitReset, "DO_SC_RESET"},
    {Mode::Pwm, kMainValue, "DO_PWM"},
    {Mode::Pwm, kPwmPeriod, "DO_PWM_PERIOD"},
    {Mode::Pwm, kPwmPulseWidth, "DO_PWM_PULSE_WIDTH"},
    {Mode::Pwm, kPwmPause, "DO_PWM_PAUSE"},
    {Mode::Pwm, kPwmInverse, "DO_PWM_INVERSE"},
    {Mode::Pwm, kPwmSeries, "DO_PWM_SERIES"},
    {Mode::Pwm, kPwmStartMode, "DO_PWM_START_MODE"},
    {Mode::Pwm, kPwmCount, "DO_PWM_COUNT"},
    {Mode::Pwm, kPwmSeriesStart, "DO_PWM_SERIES_START"},
    {Mode::Pwm, kPwmState, "DO_PWM_STATE"},
    {Mode::Pwm, kShortCircuit, "DO_SC"},
    {Mode::Pwm, kShortCircuitReset, "DO_SC_RESET"},
    {Mode::CurrentOutput, {}, "AO_420"},
    {Mode::Output5V, {}, "AO_05"},
};

}  // namespace

std::string_view Channel::FunctionName() const {
    const auto row = std::ranges::find_if(kFunctions, [this](const FunctionRow& r) {
        return r.mode == mode && r.function.value_or(function) == function;
    });
    return row != std::end(kFunctions) ? row->name : "UNKNOWN";
}

std::optional<Mode> ModeOfHardwareType(int hwType) {
    const auto row = std::ranges::find(kModes, hwType, &ModeRow::hwType);
    return row != std::end(kModes) ? std::optional{row->mode} : std::nullopt;
}

std::string ModeText(Bank bank, int modeRegister) {
    const auto row = std::ranges::find(kModes, static_cast<Mode>(modeRegister), &ModeRow::mode);
    return row != std::end(kModes) && BankOf(row->mode) == bank ? std::string{row->text} : std::to_string(modeRegister);
}

}  // namespace velmora::optilogic
