#include "runtime/io/optilogicio/module.h"

#include <utility>

#include "core/points/value_cast.h"
#include "runtime/io/modbus/master_lines.h"

namespace velmora::optilogic {
namespace {

constexpr int kDefaultDebounceTime = 20;
constexpr int kDefaultHoldTime = 5000;
constexpr int kPresetPulseWidth = 1;
constexpr int kPresetPeriod = 10;
constexpr int kPresetPulseCount = 1;

// What the configuration register tells the module about the writes that come with it or follow.
enum ConfigurationStage : std::uint16_t { kStageDone = 0, kStageModes = 1, kStageParameters = 2 };

ModbusRange RangeOf(Block block) {
    return {static_cast<std::uint16_t>(block.first), static_cast<std::uint16_t>(block.Count()), 1};
}

}  // namespace

void OptModule::Configure(const Model& model, DeviceOptions options) {
    model_ = &model;
    validity.Configure(options);
    for (const Bank bank : kBanks) {
        for (int number = 1; number <= Map().Of(bank).room; ++number) {
            ConfigureChannel({FirstModeOf(bank), number}, DeviceOptions{""});
            if (bank == Bank::DiscreteInputs) mirror_.SetBit(Map().discreteInputs.activeEdgeBits, number, true);
        }
    }
    if (Map().discreteOutputs.pwm.preset) PresetPwm();
}

void OptModule::PresetPwm() {
    const PwmMap& pwm = Map().discreteOutputs.pwm;
    for (int slot = 1; slot <= kPwmRegistersPerField; ++slot) {
        mirror_.SetWord(pwm.pulseWidths, slot, kPresetPulseWidth);
        mirror_.SetWord(pwm.periods, slot, kPresetPeriod);
        mirror_.SetWord(pwm.counts, slot, kPresetPulseCount);
    }
}

void OptModule::ConfigureChannel(const Channel& channel, DeviceOptions options) {
    if (!HasRoomFor(channel)) return;
    const int number = channel.number;
    const Bank bank = BankOf(channel.mode);
    mirror_.SetWord(Map().Of(bank).modes, number, Underlying(channel.mode));

    if (bank == Bank::DiscreteInputs) {
        const DiscreteInputMap& map = Map().discreteInputs;
        mirror_.SetWord(map.debounceTimes, number, options.Integer("DebounceTime", kDefaultDebounceTime));
        if (channel.mode == Mode::Discrete) {
            mirror_.SetWord(map.holdTimes, number, options.Integer("HoldTime", kDefaultHoldTime));
            mirror_.SetBit(map.holdValueBits, number, options.Flag("HoldValue", true));
        } else {
            mirror_.SetBit(map.activeEdgeBits, number, options.Flag("ActiveFront", true));
        }
    } else if (bank == Bank::AnalogInputs) {
        mirror_.SetWord(Map().analogInputs.filterTimes, number, options.Integer("FilterTime"));
    } else if (bank == Bank::DiscreteOutputs) {
        mirror_.SetBit(Map().discreteOutputs.manualResetBits, number, options.Flag("SCManualReset"));
    }
}

bool OptModule::HasRoomFor(const Channel& channel) const {
    return channel.number >= 1 && channel.number <= Map().Of(BankOf(channel.mode)).room;
}

void OptModule::OptSetupModule(int line, std::string_view lineName) {
    image_ = mirror_;  // Until the first read the modes are taken to agree, so that start values reach the mirror.
    const ModbusRange range = RangeOf(Map().polled);
    if (ModbusMasterSetHoldingRegs(line, handle, {&range, range.count > 0 ? 1U : 0U}) < 0) {
        LogPrintf(kLogError, "Unable to setup holding registers of device %d on line %s\n", address, lineName);
    }
    LogPrintf(kLogDebug, "Device %d on line %s registers are initialized\n", address, lineName);
}

bool OptModule::OptReadModule(int line) {
    const ModbusRange range = RangeOf(Map().polled);
    std::array<std::byte, modbus::PackedSize(modbus::kMaxReadRegs, 1)> valid{};
    const int copied = ModbusMasterGetHoldingRegsData(line, handle, {&range, 1}, valid, image_.Of(Map().polled));
    if (copied != 0) imageValid_ = copied > 0 && modbus::GetBit(valid, 0);
    return copied >= 0;
}

void OptModule::Note(Validity verdict) {
    if (verdict == Validity::Gained) writesAll_ = true;
    if (verdict == Validity::Lost) configurationDue_ = true;
}

bool OptModule::IsInMode(const Channel& channel) const {
    return HasRoomFor(channel) &&
           image_.Word(Map().Of(BankOf(channel.mode)).modes, channel.number) == Underlying(channel.mode);
}

Reading OptModule::OptDecodeInput(const Channel& channel) const {
    const bool trusted = validity.Valid() && imageValid_ && image_[kModelRegister] == model_->code;
    if (!trusted || !IsInMode(channel)) return Reading::Failed();

    const auto& [mode, number, function] = channel;
    switch (BankOf(mode)) {
        case Bank::DiscreteInputs:
            if (mode != Mode::Discrete && function != kMainValue) break;
            if (mode == Mode::Counter) return {image_.Word(Map().discreteInputs.counters, number)};
            return {image_.Bit(Map().discreteInputs.stateBits, number)};
        case Bank::AnalogInputs: return {image_.Float(Map().analogInputs.values, number)};
        case Bank::DiscreteOutputs:
            if (function == kPwmState) return {image_.Bit(Map().discreteOutputs.pwm.stateBits, number)};
            if (function == kShortCircuit) return {image_.Bit(Map().discreteOutputs.shortCircuitBits, number)};
            break;
        case Bank::AnalogOutputs: break;
    }
    return {};  // The function has no value to read, and the point keeps its own.
}

void OptModule::OptPutOutputValue(const Channel& channel, double value) {
    const auto& [mode, number, function] = channel;
    const Bank bank = BankOf(mode);
    if (mode == Mode::Discrete || bank == Bank::AnalogInputs) return;

    outputsChanged_ = true;
    if (bank == Bank::AnalogOutputs) {
        mirror_.SetFloat(Map().analogOutputs.values, number, static_cast<float>(value));
    } else if (bank == Bank::DiscreteOutputs) {
        PutDiscreteOutput(channel, RoundToInt(value));
    } else if (function == kInputReset) {
        mirror_.SetBit(Map().discreteInputs.resetBits, number, RoundToInt(value) != 0);
    }
}

void OptModule::PutDiscreteOutput(const Channel& channel, int value) {
    const DiscreteOutputMap& map = Map().discreteOutputs;
    if (channel.function == kMainValue) {
        mirror_.SetBit(map.outputBits, channel.number, value != 0);
    } else if (channel.function == kShortCircuitReset) {
        mirror_.SetBit(map.shortCircuitResetBits, channel.number, value != 0);
    } else if (channel.mode == Mode::Pwm) {
        PutPwmSetting(channel, value);
    }
}

void OptModule::PutPwmSetting(const Channel& channel, int value) {
    const PwmMap& pwm = Map().discreteOutputs.pwm;
    const auto setWord = [&](int field) {
        if (pwm.Covers(channel.number)) mirror_.SetWord(field, channel.number - pwm.firstChannel + 1, value);
    };
    const auto setBit = [&](int field) { mirror_.SetBit(field, channel.number, value != 0); };
    switch (channel.function) {
        case kPwmPeriod: return setWord(pwm.periods);
        case kPwmPulseWidth: return setWord(pwm.pulseWidths);
        case kPwmPause: return setWord(pwm.pauses);
        case kPwmCount: return setWord(pwm.counts);
        case kPwmSeries: return setBit(pwm.seriesBits);
        case kPwmStartMode: return setBit(pwm.startModeBits);
        case kPwmSeriesStart: return setBit(pwm.seriesStartBits);
        default: return;
    }
}

void OptModule::OptWriteModule(int line) {
    outputsFailed_ = false;
    if (!validity.Valid() || !(outputsChanged_ || configurationDue_)) return;
    outputsChanged_ = false;
    writesAll_ = false;
    if (std::exchange(configurationDue_, false)) return SendConfiguration(line);

    outputsFailed_ = !SendBlock(line, Map().outputs);
    modbus::WriteRegister(line, address, kModelRegister, 0);
}

void OptModule::SendConfiguration(int line) {
    const int stageRegister = Map().configuration.first;
    mirror_[stageRegister] = kStageModes;
    SendBlock(line, Map().configuration);
    if (Map().parameters.Count() > 0) {
        modbus::WriteRegister(line, address, stageRegister, kStageParameters);
        SendBlock(line, Map().parameters);
    }
    modbus::WriteRegister(line, address, stageRegister, kStageDone);
}

bool OptModule::SendBlock(int line, Block block) {
    return modbus::WriteRegisters(line, address, block.first, mirror_.Of(block)) == modbus::WriteOutcome::Done;
}

}  // namespace velmora::optilogic
