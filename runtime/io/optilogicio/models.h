// The Optilogic module models and their maps of holding registers, counted from 0.
// A field names the register of the first channel; the others follow as words, floats or bits, 16 to a register.
#pragma once

#include <array>
#include <string_view>

#include "runtime/io/optilogicio/channel.h"

namespace velmora::optilogic {

constexpr int kModelRegister = 0;
constexpr int kStatusRegister = 1;
constexpr int kRegisterCount = 550;
constexpr int kPwmChannels = 2;
constexpr int kPwmRegistersPerField = 4;  // of which the two channels use the first two

struct Block {
    int first = 0;
    int last = -1;

    constexpr int Count() const { return last - first + 1; }
};

struct BankMap {
    int room = 0;  // channels; 0 when the model lacks the bank
    int modes = 0;
};

// Debounce and hold times count 100 us.
struct DiscreteInputMap {
    BankMap bank;
    int stateBits = 0;
    int counters = 0;
    int resetBits = 0;
    int debounceTimes = 0;
    int holdTimes = 0;
    int holdValueBits = 0;
    int activeEdgeBits = 0;
};

// Filter times count 5 ms.
struct AnalogInputMap {
    BankMap bank;
    int codes = 0;
    int values = 0;
    int filterTimes = 0;
};

// Times count 100 ms. The word fields begin with the first PWM channel, the bit fields with channel 1.
struct PwmMap {
    int firstChannel = 0;
    int stateBits = 0;
    int seriesStartBits = 0;
    int pulseWidths = 0;
    int periods = 0;
    int pauses = 0;
    int counts = 0;
    int seriesBits = 0;
    int startModeBits = 0;
    bool preset = false;  // its word fields start with a usable pulse, and not at 0

    constexpr bool Covers(int channel) const {
        return channel >= firstChannel && channel < firstChannel + kPwmChannels;
    }
};

struct DiscreteOutputMap {
    BankMap bank;
    int outputBits = 0;
    int shortCircuitBits = 0;
    int shortCircuitResetBits = 0;
    int manualResetBits = 0;
    PwmMap pwm;
};

struct AnalogOutputMap {
    BankMap bank;
    int codes = 0;
    int values = 0;
};

struct ModuleMap {
    Block polled;
    Block configuration;  // begins with the configuration register
    Block parameters;
    Block outputs;
    DiscreteInputMap discreteInputs;
    AnalogInputMap analogInputs;
    DiscreteOutputMap discreteOutputs;
    AnalogOutputMap analogOutputs;

    const BankMap& Of(Bank bank) const;
};

struct Model {
    int code = 0;  // what its model register holds
    std::string_view name;
    const ModuleMap& map;
    std::array<int, std::size(kBanks)> fitted{};  // the channels that it really has, by bank
};

constexpr int kModelCount = 13;

// `code` is 1 to kModelCount.
const Model& ModelOf(int code);

}  // namespace velmora::optilogic
