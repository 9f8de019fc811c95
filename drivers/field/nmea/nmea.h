// The NMEA-0183 driver: a satellite receiver on a serial line. A thread per line checks and parses its sentences and
// keeps the latest of eight kinds for three talkers in one record, which callers copy whole. Nothing is sent to the
// receiver. Any thread may call; a failure gives -1 and EINVAL.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "drivers/common/log_exports.h"
#include "drivers/common/serial_options.h"

namespace velmora {

struct NmeaLineOptions {
    SerialLineOptions serial;    // speed, format and FirstByteTimeout, the silence after which data are dropped
    std::int32_t bluetooth = 0;  // not 0: a receiver that falls silent also has its port closed for a while
};

// The blocks lie at their natural alignment, which gives the record's fixed layout.
// Times are hhmmss.sss × 1000; latitudes and longitudes ddmm.mmmm and dddmm.mmmm, negative for S and W. A field is
// valid while its bit of the block's flags is set.
struct NmeaRmc {
    std::uint16_t flags;
    char mode, status;
    std::int32_t time;
    float latitude, longitude, speedKnots, course, magneticVariation;
    std::int32_t date;  // ddmmyy
};
static_assert(sizeof(NmeaRmc) == 32);
struct NmeaGga {
    std::uint16_t flags;
    std::uint8_t quality, satellites;
    std::int32_t time;
    float latitude, longitude, hdop, altitude, geoid, differentialAge;
    std::int32_t station;
};
static_assert(sizeof(NmeaGga) == 36);
struct NmeaGsa {
    std::uint16_t flags;
    char mode;
    std::uint8_t fix;
    std::uint8_t satellites[12];
    float pdop, hdop, vdop;
};
static_assert(sizeof(NmeaGsa) == 28);
struct NmeaSatellite {
    std::uint8_t flags, number, snr, elevation;
    std::int16_t azimuth;
    std::uint8_t reserved[2];
};
static_assert(sizeof(NmeaSatellite) == 8);
inline constexpr int kNmeaSatellites = 36;
struct NmeaGsv {
    std::uint16_t flags;
    std::uint8_t inView, reserved;
    NmeaSatellite satellites[kNmeaSatellites];
};
static_assert(sizeof(NmeaGsv) == 292);
struct NmeaGll {
    std::uint16_t flags;
    char status, mode;
    float latitude, longitude;
    std::int32_t time;
};
static_assert(sizeof(NmeaGll) == 16);
struct NmeaVtg {
    std::uint16_t flags;
    char mode;
    std::uint8_t reserved;
    float courseTrue, courseMagnetic, speedKnots, speedKmh;
};
static_assert(sizeof(NmeaVtg) == 20);
struct NmeaZda {
    std::uint16_t flags;
    std::uint8_t zoneHours, zoneMinutes;
    std::int32_t time, day, month, year;
};
static_assert(sizeof(NmeaZda) == 20);
struct NmeaGns {
    std::uint16_t flags;
    char modes[3];  // GPS, GLONASS, the others
    std::uint8_t reserved[2];
    std::uint8_t satellites;
    std::int32_t time;
    float latitude, longitude, hdop, altitude, geoid, differentialAge;
    std::int32_t station;
};
static_assert(sizeof(NmeaGns) == 40);
struct NmeaTalkerData {
    NmeaRmc rmc;
    NmeaGga gga;
    NmeaGsa gsa;
    NmeaGsv gsv;
    NmeaGll gll;
    NmeaVtg vtg;
    NmeaZda zda;
    NmeaGns gns;
};
static_assert(sizeof(NmeaTalkerData) == 484);

// Bits of the talker word, and the index of the talker's block.
enum NmeaTalker { kNmeaGp, kNmeaGl, kNmeaGn, kNmeaTalkers };

struct NmeaLineData {
    std::uint32_t talkers;
    NmeaTalkerData talker[kNmeaTalkers];
};
static_assert(sizeof(NmeaLineData) == 1456);

VELMORA_API int NmeaCheckLineOptions(std::string_view name, NmeaLineOptions& options);
// A port in use gives its index with EEXIST; with 256 lines the code is ENOMEM.
VELMORA_API int NmeaCreateLine(int owner, std::string_view port, const NmeaLineOptions& options);
VELMORA_API int NmeaDeleteLine(int line);
VELMORA_API int NmeaSetLineOptions(int line, const NmeaLineOptions& options);
// 1 while the thread runs and the port is open, else 0.
VELMORA_API int NmeaGetLineState(int line);
struct NmeaLineAddress {
    std::string name;
    NmeaLineOptions options;
};
VELMORA_API std::optional<NmeaLineAddress> NmeaGetLineAddr(int line);
// Copies the first buffer.size() bytes of the record, at most all of it, and gives their count.
VELMORA_API int NmeaGetLineData(int line, std::span<std::byte> buffer);

// NmeaSetLogLevel, NmeaGetLogLevel, NmeaSetLogProc and NmeaSetLogContext.
VELMORA_DECLARE_LOG_EXPORTS(Nmea);

}  // namespace velmora
