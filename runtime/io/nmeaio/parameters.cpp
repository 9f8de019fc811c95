#include "runtime/io/nmeaio/parameters.h"

#include <algorithm>

#include "core/time/date_time.h"

namespace velmora::nmea {
namespace {

constexpr double kKmPerNauticalMile = 1.852;

constexpr SentenceKind kSentences[] = {
    {Sentence::Rmc, "RMC", 8}, {Sentence::Gga, "GGA", 10}, {Sentence::Gsa, "GSA", 6}, {Sentence::Gsv, "GSV", 1},
    {Sentence::Gll, "GLL", 5}, {Sentence::Vtg, "VTG", 4},  {Sentence::Zda, "ZDA", 7}, {Sentence::Gns, "GNS", 12},
};

Reading Of(double value, std::uint16_t flags, std::uint16_t bit) {
    return Reading::Of(value, (flags & bit) != 0);
}

// A date of 0 stands for the first day of the runtime's calendar.
double DateTime(int day, int month, int year, std::int32_t time) {
    DtRecord record{.year = 1899, .month = 12, .day = 31};
    if (day != 0 && month != 0 && year != 0) record = {.year = year, .month = month, .day = day};
    record.hour = time / 10000000;
    record.minute = time / 100000 % 100;
    record.second = time / 1000 % 100;
    record.millisecond = time % 1000;
    return DtEncodeDateTime(record);
}

// The day of an RMC date ddmmyy, with the time of another sentence.
double WithRmcDate(const NmeaRmc& rmc, std::int32_t time) {
    const std::int32_t date = rmc.flags & 0x40 ? rmc.date : 0;
    if (date == 0) return DateTime(0, 0, 0, time);
    return DateTime(date / 10000, date / 100 % 100, 2000 + date % 100, time);
}

Reading Rmc(const NmeaTalkerData& t, int n) {
    const NmeaRmc& b = t.rmc;
    switch (n) {
        case 1: return Reading::Of(WithRmcDate(b, b.flags & 0x1 ? b.time : 0), (b.flags & 0x41) != 0);
        case 2: return Of(b.status, b.flags, 0x2);
        case 3: return Of(b.latitude, b.flags, 0x4);
        case 4: return Of(b.longitude, b.flags, 0x8);
        case 5: return Of(b.speedKnots * kKmPerNauticalMile, b.flags, 0x10);
        case 6: return Of(b.course, b.flags, 0x20);
        case 7: return Of(b.magneticVariation, b.flags, 0x80);
        case 8: return Of(b.mode, b.flags, 0x100);
        default: return Reading::Failed();
    }
}

Reading Gga(const NmeaTalkerData& t, int n) {
    const NmeaGga& b = t.gga;
    switch (n) {
        case 1: return Of(WithRmcDate(t.rmc, b.time), b.flags, 0x1);
        case 2: return Of(b.latitude, b.flags, 0x2);
        case 3: return Of(b.longitude, b.flags, 0x4);
        case 4: return Of(b.quality, b.flags, 0x8);
        case 5: return Of(b.satellites, b.flags, 0x10);
        case 6: return Of(b.hdop, b.flags, 0x20);
        case 7: return Of(b.altitude, b.flags, 0x40);
        case 8: return Of(b.geoid, b.flags, 0x80);
        case 9: return Of(b.differentialAge, b.flags, 0x100);
        case 10: return Of(b.station, b.flags, 0x200);
        default: return Reading::Failed();
    }
}

Reading Gsa(const NmeaTalkerData& t, int n) {
    const NmeaGsa& b = t.gsa;
    switch (n) {
        case 1: return Of(b.mode, b.flags, 0x1);
        case 2: return Of(b.fix, b.flags, 0x2);
        case 3:
            return Of(static_cast<double>(std::ranges::count_if(b.satellites, [](int s) { return s != 0; })), b.flags,
                      0x4);
        case 4: return Of(b.pdop, b.flags, 0x8);
        case 5: return Of(b.hdop, b.flags, 0x10);
        case 6: return Of(b.vdop, b.flags, 0x20);
        default: return Reading::Failed();
    }
}

Reading Gll(const NmeaTalkerData& t, int n) {
    const NmeaGll& b = t.gll;
    switch (n) {
        case 1: return Of(b.latitude, b.flags, 0x1);
        case 2: return Of(b.longitude, b.flags, 0x2);
        case 3: return Of(WithRmcDate(t.rmc, b.time), b.flags, 0x4);
        case 4: return Of(b.status, b.flags, 0x8);
        case 5: return Of(b.mode, b.flags, 0x10);
        default: return Reading::Failed();
    }
}

Reading Vtg(const NmeaTalkerData& t, int n) {
    const NmeaVtg& b = t.vtg;
    switch (n) {
        case 1: return Of(b.courseTrue, b.flags, 0x1);
        case 2: return Of(b.courseMagnetic, b.flags, 0x2);
        case 3:
            if (b.flags & 0x8) return Reading{b.speedKmh};
            return Of(b.speedKnots * kKmPerNauticalMile, b.flags, 0x4);
        case 4: return Of(b.mode, b.flags, 0x10);
        default: return Reading::Failed();
    }
}

Reading Zda(const NmeaTalkerData& t, int n) {
    const NmeaZda& b = t.zda;
    switch (n) {
        case 1: return Reading::Of(DateTime(b.day, b.month, b.year, b.time), (b.flags & 0xF) != 0);
        case 2: return Of(b.day, b.flags, 0x2);
        case 3: return Of(b.month, b.flags, 0x4);
        case 4: return Of(b.year, b.flags, 0x8);
        case 5: return Of(b.zoneHours, b.flags, 0x10);
        case 6: return Of(b.zoneMinutes, b.flags, 0x20);
        default: return Reading::Failed();
    }
}

Reading Gns(const NmeaTalkerData& t, int n) {
    const NmeaGns& b = t.gns;
    switch (n) {
        case 1: return Of(WithRmcDate(t.rmc, b.time), b.flags, 0x1);
        case 2: return Of(b.latitude, b.flags, 0x2);
        case 3: return Of(b.longitude, b.flags, 0x4);
        case 4: return Of(b.modes[0], b.flags, 0x8);
        case 5: return Of(b.modes[1], b.flags, 0x10);
        case 6: return Of(b.modes[2], b.flags, 0x20);
        case 7: return Of(b.satellites, b.flags, 0x40);
        case 8: return Of(b.hdop, b.flags, 0x80);
        case 9: return Of(b.altitude, b.flags, 0x100);
        case 10: return Of(b.geoid, b.flags, 0x200);
        case 11: return Of(b.differentialAge, b.flags, 0x400);
        case 12: return Of(b.station, b.flags, 0x800);
        default: return Reading::Failed();
    }
}

Reading SatelliteField(const NmeaTalkerData& t, const NmeaSatellite& s, int n) {
    constexpr std::uint8_t kNumber = 0x1, kElevation = 0x2, kAzimuth = 0x4, kSnr = 0x8, kUsed = 0x40;
    switch (n) {
        case 1: return Reading::Of(s.number, s.flags & kNumber);
        case 2: return Reading::Of(s.elevation, s.flags & kElevation);
        case 3: return Reading::Of(s.azimuth, s.flags & kAzimuth);
        case 4: return Reading::Of(s.snr, s.flags & kSnr);
        case 5: return Reading::Of(s.flags & kUsed ? 1 : 0, s.flags & kNumber);
        default: (void)t; return Reading::Failed();
    }
}

}  // namespace

const SentenceKind* FindSentence(std::string_view formatter) {
    if (formatter.size() < 3) return nullptr;
    for (const SentenceKind& kind : kSentences) {
        if (kind.name.substr(1, 2) == formatter.substr(1, 2)) return &kind;
    }
    return nullptr;
}

const SentenceKind& KindOf(Sentence sentence) {
    return kSentences[static_cast<int>(sentence)];
}

Reading ReadParameter(const NmeaTalkerData& talker, Sentence sentence, int parameter) {
    switch (sentence) {
        case Sentence::Rmc: return Rmc(talker, parameter);
        case Sentence::Gga: return Gga(talker, parameter);
        case Sentence::Gsa: return Gsa(talker, parameter);
        case Sentence::Gsv: return parameter == 1 ? Of(talker.gsv.inView, talker.gsv.flags, 0x1) : Reading::Failed();
        case Sentence::Gll: return Gll(talker, parameter);
        case Sentence::Vtg: return Vtg(talker, parameter);
        case Sentence::Zda: return Zda(talker, parameter);
        case Sentence::Gns: return Gns(talker, parameter);
    }
    return Reading::Failed();
}

Reading ReadSatellite(const NmeaTalkerData& talker, Sentence sentence, int satellite, int parameter) {
    const NmeaGsv& gsv = talker.gsv;
    const int inView = gsv.flags & 0x1 ? std::min<int>(gsv.inView, kNmeaSatellites) : 0;
    if (sentence == Sentence::Gsa) {
        constexpr int kFields = 12;
        if (satellite < 1 || satellite > kFields) return Reading::Failed();
        const std::uint8_t number = talker.gsa.satellites[satellite - 1];
        if (number == 0) return Reading{0};
        for (int i = 0; i < inView; ++i) {
            if (gsv.satellites[i].number == number) return SatelliteField(talker, gsv.satellites[i], parameter);
        }
        if (parameter == 1) return Reading{static_cast<double>(number)};
        if (parameter == 5) return Reading{1};
        return Reading::Failed();
    }
    // A number from the wire or the configuration never reaches past the 36 entries.
    if (satellite < 1 || satellite > inView) return {0, PointStatus::IoError};
    return SatelliteField(talker, gsv.satellites[satellite - 1], parameter);
}

}  // namespace velmora::nmea
