#include "runtime/io/optilogicio/models.h"

namespace velmora::optilogic {
namespace {

constexpr ModuleMap kProcessor{
    .polled = {0, 103},
    .configuration = {38, 103},
    .parameters = {500, 549},
    .outputs = {75, 103},
    .discreteInputs = {.bank = {.room = 20, .modes = 39},
                       .stateBits = 2,
                       .counters = 4,
                       .resetBits = 75,
                       .debounceTimes = 500,
                       .holdTimes = 520,
                       .holdValueBits = 540,
                       .activeEdgeBits = 542},
    .analogInputs = {.bank = {.room = 4, .modes = 59}, .codes = 24, .values = 28, .filterTimes = 546},
    .discreteOutputs = {.bank = {.room = 10, .modes = 63},
                        .outputBits = 78,
                        .shortCircuitBits = 36,
                        .shortCircuitResetBits = 77,
                        .manualResetBits = 544,
                        .pwm = {.firstChannel = 3,
                                .stateBits = 37,
                                .seriesStartBits = 79,
                                .pulseWidths = 80,
                                .periods = 84,
                                .pauses = 88,
                                .counts = 92,
                                .seriesBits = 96,
                                .startModeBits = 97,
                                .preset = true}},
    .analogOutputs = {.bank = {.room = 2, .modes = 73}, .codes = 98, .values = 100},
};

constexpr ModuleMap kDiscreteInputModule{
    .polled = {0, 36},
    .configuration = {19, 36},
    .parameters = {500, 533},
    .outputs = {36, 36},
    .discreteInputs = {.bank = {.room = 16, .modes = 20},
                       .stateBits = 2,
                       .counters = 3,
                       .resetBits = 36,
                       .debounceTimes = 500,
                       .holdTimes = 516,
                       .holdValueBits = 532,
                       .activeEdgeBits = 533},
};

constexpr ModuleMap kDiscreteOutputModule{
    .polled = {0, 41},
    .configuration = {4, 41},
    .parameters = {500, 501},
    .outputs = {21, 41},
    .discreteOutputs = {.bank = {.room = 16, .modes = 5},
                        .outputBits = 22,
                        .shortCircuitBits = 2,
                        .shortCircuitResetBits = 21,
                        .manualResetBits = 500,
                        .pwm = {.firstChannel = 1,
                                .stateBits = 3,
                                .seriesStartBits = 23,
                                .pulseWidths = 24,
                                .periods = 28,
                                .pauses = 32,
                                .counts = 36,
                                .seriesBits = 40,
                                .startModeBits = 41}},
};

constexpr ModuleMap kAnalogInputModule{
    .polled = {0, 34},
    .configuration = {26, 34},
    .parameters = {500, 507},
    .analogInputs = {.bank = {.room = 8, .modes = 27}, .codes = 2, .values = 10, .filterTimes = 500},
};

constexpr ModuleMap kAnalogOutputModule{
    .polled = {0, 19},
    .configuration = {2, 19},
    .outputs = {12, 19},
    .analogOutputs = {.bank = {.room = 4, .modes = 4}, .codes = 8, .values = 12},
};

constexpr ModuleMap kNoRegisters{};

constexpr std::array<Model, kModelCount> kModels{{
    {1, "CPU-1", kProcessor, {20, 4, 10, 2}},
    {2, "CPU-2", kProcessor},
    {3, "CPU-201", kProcessor},
    {4, "CPU-3", kProcessor, {12, 4, 6, 0}},
    {5, "DI-8", kDiscreteInputModule, {8, 0, 0, 0}},
    {6, "DI-16", kDiscreteInputModule, {16, 0, 0, 0}},
    {7, "DO-8", kDiscreteOutputModule, {0, 0, 8, 0}},
    {8, "DO-16", kDiscreteOutputModule, {0, 0, 16, 0}},
    {9, "AI-4", kAnalogInputModule, {0, 4, 0, 0}},
    {10, "AI-8", kAnalogInputModule, {0, 8, 0, 0}},
    {11, "AO-2", kAnalogOutputModule, {0, 0, 0, 2}},
    {12, "AO-4", kAnalogOutputModule, {0, 0, 0, 4}},
    {13, "BE", kNoRegisters},
}};

}  // namespace

const BankMap& ModuleMap::Of(Bank bank) const {
    switch (bank) {
        case Bank::DiscreteInputs: return discreteInputs.bank;
        case Bank::AnalogInputs: return analogInputs.bank;
        case Bank::DiscreteOutputs: return discreteOutputs.bank;
        case Bank::AnalogOutputs: break;
    }
    return analogOutputs.bank;
}

const Model& ModelOf(int code) {
    return kModels.at(code - 1);
}

}  // namespace velmora::optilogic
