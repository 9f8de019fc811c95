// The fields of each record of a SuperFlo IIE, in the order of the record, by model.
#pragma once

#include <array>

#include "drivers/devices/common/record_fields.h"

namespace velmora::superflo2e {

using enum FieldKind;

// A record's clock and CRC, after its fields from `at` on.
#define VELMORA_CLOCK(at)                                                                               \
    {"Month", (at), Int8}, {"Day", (at) + 1, Int8}, {"Year", (at) + 2, Int8}, {"Hour", (at) + 3, Int8}, \
        {"Minute", (at) + 4, Int8}, {"Second", (at) + 5, Int8}, {                                       \
        "CRC16", (at) + 6, Crc16                                                                        \
    }

inline constexpr RecordField kIdentityFields[] = {
    {"Number Of Runs", 0, Int8},
    {"Run 1 Name", 1, Text16},
    {"Run 1 MeterType", 17, Int8},
    {"Run 2 Name", 18, Text16},
    {"Run 2 MeterType", 34, Int8},
    {"Run 3 Name", 35, Text16},
    {"Run 3 MeterType", 51, Int8},
    {"Month", 52, Int8},
    {"Day", 53, Int8},
    {"Year", 54, Int8},
    {"Hour", 55, Int8},
    {"Minute", 56, Int8},
    {"Second", 57, Int8},
    {"ContractHour", 58, Int8},
    {"CRC16", 59, Crc16},
};
inline constexpr RecordField kRu3Static[] = {
    {"Run Number", 0, Int8},
    {"Run Name", 1, Text16},
    {"Gas Density", 17, Real32},
    {"Mole Percent CO2", 21, Real32},
    {"Mole Percent N2", 25, Real32},
    {"Pipe Inside Diameter", 29, Real32},
    {"Orifice Diameter", 33, Real32},
    {"Atmospheric Pressure", 37, Real32},
    {"Low DP Cutoff", 41, Real32},
    {"Span Correction Factor", 45, Real32},
    {"Low Cell Span Correction Factor", 49, Real32},
    {"High Cell Span Correction Factor", 53, Real32},
    {"DP Switching Level", 57, Real32},
    {"Tap Location", 61, Int8},
    VELMORA_CLOCK(62),
};
inline constexpr RecordField kRu5Static[] = {
    {"Run Number", 0, Int8},
    {"Run Name", 1, Text16},
    {"Gas Density", 17, Real32},
    {"Mole Percent CO2", 21, Real32},
    {"Mole Percent N2", 25, Real32},
    {"Atmospheric Pressure", 29, Real32},
    {"Low Flow Cutoff", 33, Real32},
    {"No Flow Factor", 37, Real32},
    {"A", 41, Real32},
    {"Specific Energy", 45, Real32},
    {"Scaling factor", 49, Int8},
    {"Corrections Status", 50, Int8},
    VELMORA_CLOCK(51),
};
inline constexpr std::string_view kRu3Values[] = {"Differential Pressure",
                                                  "Static Pressure",
                                                  "Temperature",
                                                  "Energy",
                                                  "Instantaneous Flow Rate",
                                                  "Today Flow Total",
                                                  "Yesterday Flow Total",
                                                  "Total Accumulated Flow",
                                                  "Rounding Factor",
                                                  "Roughness Factor",
                                                  "Orifice Factor",
                                                  "epsilon",
                                                  "Kt",
                                                  "K",
                                                  "KRe",
                                                  "Re",
                                                  "Hsh",
                                                  "Beta",
                                                  "Zc",
                                                  "Kshb",
                                                  "Dt",
                                                  "Dd",
                                                  "Kapa",
                                                  "P_pk",
                                                  "T_pk",
                                                  "Mu",
                                                  "Ro",
                                                  "Hsl",
                                                  "Ta",
                                                  "Kd",
                                                  "Qcb",
                                                  "Pa"};
inline constexpr RecordField kRu5Calculated[] = {
    {"Run Number", 0, Int8},
    {"Actual Delta Volume", 1, Real32},
    {"Static Pressure", 5, Real32},
    {"Temperature", 9, Real32},
    {"Instantaneous Flow Rate", 13, Real32},
    {"Today Flow Total", 17, PackedBcd8},
    {"A", 25, Real32},
    {"Actual Flow Rate", 29, Real32},
    {"K", 33, Real32},
    {"Hs", 37, Real32},
    {"Standard Delta Volume", 41, Real32},
    {"Today Total Energy", 45, Real32},
    {"Frequency", 49, Real32},
    {"Zc", 53, Real32},
    {"Total Accumulated Flow", 57, PackedBcd8},
    {"Today Flow Total", 65, PackedBcd8},
    {"Yesterday Flow Total", 73, PackedBcd8},
    {"Hsl", 81, Real32},
    {"Hsh", 85, Real32},
    {"No Flow Status", 89, Int8},
    VELMORA_CLOCK(90),
};

#undef VELMORA_CLOCK

// The run number, 32 values, the clock and the CRC.
constexpr std::array<RecordField, 40> Ru3Calculated() {
    std::array<RecordField, 40> fields{};
    std::size_t field = 0;
    fields[field++] = {"Run Number", 0, Int8};
    int at = 1;
    for (const std::string_view label : kRu3Values) {
        fields[field++] = {label, at, Real32};
        at += 4;
    }
    for (const std::string_view label : {"Month", "Day", "Year", "Hour", "Minute", "Second"}) {
        fields[field++] = {label, at++, Int8};
    }
    fields[field] = {"CRC16", at, Crc16};
    return fields;
}

inline constexpr std::array<RecordField, 40> kRu3Calculated = Ru3Calculated();

}  // namespace velmora::superflo2e
