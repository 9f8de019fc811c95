// The Mercury 230 driver: polls electricity meters over serial lines with their binary requests: the channel opened
// with the password, the time arrays, the energy registers by period and tariff and the auxiliary parameters, each
// group chosen by a mask. Errors as in the other meter drivers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "drivers/common/log_exports.h"
#include "drivers/common/serial_options.h"

namespace velmora {

// The block: the time, energy and parameter validity words, then the records at their offsets (see mrc_device.h).
inline constexpr std::size_t kMrcDataSize = 3051;
inline constexpr int kMrcHighestAddress = 254;

// The slot is in use while its name is not empty: an empty name is refused.
VELMORA_API int MrcCreateLine(int owner, std::string_view name, const SerialLineOptions& options);
VELMORA_API int MrcDeleteLine(int line);
VELMORA_API int MrcSetLineOptions(int line, const SerialLineOptions& options);
VELMORA_API int MrcCheckLineOptions(std::string_view reserved, SerialLineOptions& options);
VELMORA_API int MrcGetLineState(int line);

// At most 6 characters of the password are kept. Returns the meter's index.
VELMORA_API int MrcCreateDevice(int line, int address, const char* password);
VELMORA_API int MrcDeleteDevice(int line, int device);
// Each returns the previous mask. The time mask always has bit 0, the parameter mask bit 5.
VELMORA_API int MrcSetDeviceTimeMask(int line, int device, std::uint32_t mask);
VELMORA_API int MrcSetDeviceQMask(int line, int device, std::uint32_t mask);
VELMORA_API int MrcSetDeviceParamMask(int line, int device, std::uint32_t mask);
VELMORA_API int MrcGetDeviceData(int line, int device, std::span<std::byte> buffer);

// The energy divisor of a meter constant code: 5000, 25000, 1250, 500, 1000, 250 for the low 4 bits 0 to 5, else 1.
VELMORA_API double MrcMultiplier(std::uint8_t code);

VELMORA_DECLARE_LOG_EXPORTS(Mrc);

// The name of an energy record's period bit; "?" for any other value.
constexpr std::string_view MrcPeriodName(int period) {
    constexpr std::string_view kNames[] = {"Total Reset", "Cur Year", "Prev Year", "Cur Month",
                                           "Prev Month",  "Today",    "Yesterday", "Phases"};
    for (int bit = 0; bit < static_cast<int>(std::size(kNames)); ++bit) {
        if (period == 1 << bit) return kNames[bit];
    }
    return "?";
}

// The labels of the journal's times after the current one, slot by slot: the first and second time of slots 1 to 6
// and 18, the one time of slots 7 to 17.
inline constexpr std::array<std::string_view, 25> kMrcJournalLabels = {"Off Time",
                                                                       "On Time",
                                                                       "Before Correction Time",
                                                                       "After Correction Time",
                                                                       "Phase 1 Off Time",
                                                                       "Phase 1 On Time",
                                                                       "Phase 2 Off Time",
                                                                       "Phase 2 On Time",
                                                                       "Phase 3 Off Time",
                                                                       "Phase 3 On Time",
                                                                       "Over Limit Begin Time",
                                                                       "Over Limit End Time",
                                                                       "Tarif Correction Time",
                                                                       "Holyday Correction Time",
                                                                       "Register Reset Time",
                                                                       "Massive Init Time",
                                                                       "Tarif 1 Over Limit Time",
                                                                       "Tarif 2 Over Limit Time",
                                                                       "Tarif 3 Over Limit Time",
                                                                       "Tarif 4 Over Limit Time",
                                                                       "W Limit Correction Time",
                                                                       "Q Limit Correction Time",
                                                                       "Tech Loss Correction Time",
                                                                       "Open Time",
                                                                       "Close Time"};

// The number of times a journal slot (1 to 18) holds.
constexpr int MrcJournalTimes(int slot) {
    return slot <= 6 || slot == 18 ? 2 : 1;
}

}  // namespace velmora
