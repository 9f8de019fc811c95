// A module's part of the configuration dump: states from its image, parameters from the mirror.
#include <bit>

#include "runtime/io/optilogicio/module.h"

namespace velmora::optilogic {
namespace {

constexpr int kPwmTickMs = 100;

std::string StatusText(std::uint16_t status) {
    constexpr std::array kBitNames{"OK",          "NO FIRMWARE",    "ADC FAIL",     "DAC FAIL",
                                   "EEPROM FAIL", "EEPROM WRITING", "SHORT CIRCUIT"};
    const std::size_t bit = std::countr_zero(status);
    return std::has_single_bit(status) && bit < kBitNames.size() ? kBitNames[bit] : std::to_string(status);
}

}  // namespace

void OptModule::Dump() const {
    if (Map().polled.Count() == 0) return;
    LogPrintf(kLogRuntime, "  Device %d: type %s, state %s, status %s\n", address, model_->name, validity.StateText(),
              StatusText(image_[kStatusRegister]));
    LogPrintf(kLogRuntime, "    Options: OfflineFilter=%d\n", validity.Tolerance());
    for (const Bank bank : kBanks) {
        for (int number = 1; number <= model_->fitted[Underlying(bank)]; ++number) DumpChannel(bank, number);
    }
}

void OptModule::DumpChannel(Bank bank, int number) const {
    const std::string mode = ModeText(bank, image_.Word(Map().Of(bank).modes, number));
    switch (bank) {
        case Bank::DiscreteInputs: return DumpDiscreteInput(number, mode);
        case Bank::AnalogInputs: return DumpAnalogInput(number, mode);
        case Bank::DiscreteOutputs: return DumpDiscreteOutput(number, mode);
        case Bank::AnalogOutputs: return DumpAnalogOutput(number, mode);
    }
}

void OptModule::DumpDiscreteInput(int number, std::string_view mode) const {
    const DiscreteInputMap& map = Map().discreteInputs;
    LogPrintf(kLogRuntime, "    Channel DI-%d: mode %s, value %d, counter value %d\n", number, mode,
              image_.Bit(map.stateBits, number), image_.Word(map.counters, number));
    LogPrintf(kLogRuntime,
              "      Params: debounce time %d(*100us), hold time %d(*100us), hold value %d, active front %d\n",
              mirror_.Word(map.debounceTimes, number), mirror_.Word(map.holdTimes, number),
              mirror_.Bit(map.holdValueBits, number), mirror_.Bit(map.activeEdgeBits, number));
}

void OptModule::DumpAnalogInput(int number, std::string_view mode) const {
    const AnalogInputMap& map = Map().analogInputs;
    LogPrintf(kLogRuntime, "    Channel AI-%d: mode %s, value %g, ADC %d\n", number, mode,
              image_.Float(map.values, number), image_.Word(map.codes, number));
    LogPrintf(kLogRuntime, "      Params: FilterTime %d(*5ms)\n", mirror_.Word(map.filterTimes, number));
}

void OptModule::DumpDiscreteOutput(int number, std::string_view mode) const {
    const DiscreteOutputMap& map = Map().discreteOutputs;
    LogPrintf(kLogRuntime, "    Channel DO-%d: mode %s, value %d, short circuit %d\n", number, mode,
              image_.Bit(map.outputBits, number), image_.Bit(map.shortCircuitBits, number));
    LogPrintf(kLogRuntime, "      Params: SCManualReset %d\n", mirror_.Bit(map.manualResetBits, number));
    if (map.pwm.Covers(number) && IsInMode({Mode::Pwm, number})) DumpPwm(number);
}

void OptModule::DumpPwm(int number) const {
    const PwmMap& pwm = Map().discreteOutputs.pwm;
    const auto word = [&](int field) { return image_.Word(field, number - pwm.firstChannel + 1); };
    LogPrintf(kLogRuntime, "      PWM pulse: width %d ms, period %d ms, pause %d ms\n",
              word(pwm.pulseWidths) * kPwmTickMs, word(pwm.periods) * kPwmTickMs, word(pwm.pauses) * kPwmTickMs);
    LogPrintf(kLogRuntime, "      PWM mode: %s, count %d, start mode: %s\n",
              image_.Bit(pwm.seriesBits, number) ? "SERIES" : "INFINITE", word(pwm.counts),
              image_.Bit(pwm.startModeBits, number) ? "INVERSE WRITE" : "REWRITE OF 1");
}

void OptModule::DumpAnalogOutput(int number, std::string_view mode) const {
    const AnalogOutputMap& map = Map().analogOutputs;
    LogPrintf(kLogRuntime, "    Channel AO-%d: mode %s, value %g, DAC %d\n", number, mode,
              image_.Float(map.values, number), image_.Word(map.codes, number));
    LogPrint(kLogRuntime, "      Params: no\n");
}

}  // namespace velmora::optilogic
