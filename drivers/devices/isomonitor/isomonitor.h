// The insulation monitor driver: one monitor a serial line, which sends its readings by itself; the driver only
// listens. Each line keeps the latest readings and whether the monitor is online, which callers copy.
// Any thread may call. A failure gives -1 and sets the thread's error code: EINVAL unless said otherwise.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "drivers/common/log_exports.h"
#include "drivers/common/serial_options.h"

namespace velmora {

// The retry count and the scan delay are not used; the time-outs only show in the journal.
struct IrdhLineOptions {
    SerialLineOptions serial;
    std::int32_t inactivityTimeData = 0;  // ms without a good message that take the monitor offline; 0 never
    std::int32_t inactivityTimeLine = 0;  // ms without any byte after which the port is opened anew; 0 never
};

#pragma pack(push, 1)

// What IrdhGetLineData copies. The states are 0 or 1.
// Aligned as a whole, so that its fields may be read in place.
struct alignas(4) IrdhLineData {
    std::int32_t online;  // 1 after a good message, 0 after the data silence
    std::int32_t value;   // the insulation resistance, kOhm
    std::int32_t threshold1;
    std::int32_t threshold2;
    std::int32_t k1;
    std::int32_t k2;
    std::int32_t alarm1;
    std::int32_t alarm2;
    std::int32_t measurement;  // the character code of the kind: '0' AC, '1' DC+, '2' DC-
};

#pragma pack(pop)

static_assert(sizeof(IrdhLineData) == 36);

// A line of the same name gives its index with EEXIST; with all lines taken the code is ENOMEM. The name is needed.
VELMORA_API int IrdhCreateLine(int owner, std::string_view name, const IrdhLineOptions& options);
VELMORA_API int IrdhDeleteLine(int line);
// 1 while the line's thread runs with its port open, else 0.
VELMORA_API int IrdhGetLineState(int line);
VELMORA_API int IrdhSetLineOptions(int line, const IrdhLineOptions& options);
// Fills the defaults in place: 9600/8-N-1, FBT 500, LBT 100; negative inactivity times become 0.
VELMORA_API int IrdhCheckLineOptions(std::string_view reserved, IrdhLineOptions& options);
// The buffer must hold the whole record; returns 0.
VELMORA_API int IrdhGetLineData(int line, std::span<std::byte> buffer);
// The line's name, which stays good until the line is deleted; null for a bad line.
VELMORA_API const char* IrdhGetLineAddr(int line);

// IrdhSetLogLevel, IrdhGetLogLevel, IrdhSetLogProc and IrdhSetLogContext.
VELMORA_DECLARE_LOG_EXPORTS(Irdh);

}  // namespace velmora
