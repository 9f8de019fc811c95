#include "runtime/io/nmeaio/nmea_io.h"

#include <array>
#include <cmath>
#include <span>

#include "platform/os/bytes.h"

namespace velmora::nmea {
namespace {

constexpr int kHwTalker = 501;
constexpr int kHwSentence = 502;
constexpr int kHwSatellite = 503;
constexpr int kGsaSatellites = 12;
constexpr int kSatelliteParameters = 5;

constexpr ChainLevel kTalkerLevel{.types = {kHwTalker}};
constexpr ChainLevel kSentenceLevel{.types = {kHwSentence}};
constexpr ChainLevel kSatelliteLevel{.types = {kHwSatellite}};
constexpr ChainLevel kParameterLevel{.types = {kHwParameter}, .givesDirection = true};

constexpr std::string_view kTalkerIds[] = {"GP", "GL", "GN"};
constexpr std::string_view kTalkerNames[] = {"GPS", "GLONASS", "GNSS"};

ChainMatcher Chains() {
    return {kIoChains,
            {{kSerialPortLevel, kTalkerLevel},
             {kSerialPortLevel, kTalkerLevel, kSentenceLevel, kParameterLevel},
             {kSerialPortLevel, kTalkerLevel, kSentenceLevel, kSatelliteLevel, kParameterLevel}}};
}

NmeaLineOptions ReadOptions(const DeviceRecord& port) {
    const DeviceOptions given{port};
    NmeaLineOptions options{.serial = ReadSerialOptions(given), .bluetooth = given.Integer("Bluetooth", 1)};
    NmeaCheckLineOptions(port.sIndex, options);
    return options;
}

std::optional<int> TalkerOf(std::string_view id) {
    for (int talker = 0; talker < kNmeaTalkers; ++talker) {
        if (id.substr(0, 2) == kTalkerIds[talker]) return talker;
    }
    return std::nullopt;
}

// The dump of one talker's blocks: each field with its value and whether the last sentence carried it.
struct Field {
    std::string_view name;
    std::string value;
    std::uint16_t bit;
};

std::string TimeText(std::int32_t time) {
    constexpr int kMilli = 1000;
    return StrPrintf("%.6d.%.3d", time / kMilli, time % kMilli);
}

std::string AngleText(float angle, char positive, char negative) {
    return StrPrintf("%.4f%c", std::abs(angle), angle < 0 ? negative : positive);
}

std::string CharText(char c) {
    return std::string(1, c != 0 ? c : '?');
}
std::string Number(double value) {
    return StrPrintf("%g", value);
}
std::string Whole(int value) {
    return std::to_string(value);
}

void DumpBlock(std::string_view talker, Sentence sentence, std::uint16_t quality, std::span<const Field> fields) {
    LogPrintf(kLogRuntime, "  %s%s: quality 0x%.4X\n", talker, KindOf(sentence).name, quality);
    for (const Field& field : fields) {
        LogPrintf(kLogRuntime, "    %-10s %s\t\t%s\n", field.name, field.value, quality & field.bit ? "GOOD" : "BAD");
    }
}

void DumpTalker(std::string_view id, const NmeaTalkerData& talker) {
    const auto lat = [](float v) { return AngleText(v, 'N', 'S'); };
    const auto lon = [](float v) { return AngleText(v, 'E', 'W'); };
    const NmeaRmc& rmc = talker.rmc;
    DumpBlock(id, Sentence::Rmc, rmc.flags,
              std::array<Field, 9>{{{"Time", TimeText(rmc.time), 0x01},
                                    {"Status", CharText(rmc.status), 0x02},
                                    {"Latitude", lat(rmc.latitude), 0x04},
                                    {"Longitude", lon(rmc.longitude), 0x08},
                                    {"Speed (knots)", Number(rmc.speedKnots), 0x10},
                                    {"Course", Number(rmc.course), 0x20},
                                    {"Date", StrPrintf("%.6d", rmc.date), 0x40},
                                    {"MagVar", Number(rmc.magneticVariation), 0x80},
                                    {"Mode", CharText(rmc.mode), 0x100}}});
    const NmeaGga& gga = talker.gga;
    DumpBlock(id, Sentence::Gga, gga.flags,
              std::array<Field, 10>{{{"Time", TimeText(gga.time), 0x01},
                                     {"Latitude", lat(gga.latitude), 0x02},
                                     {"Longitude", lon(gga.longitude), 0x04},
                                     {"Quality", Whole(gga.quality), 0x08},
                                     {"SatsInUse", Whole(gga.satellites), 0x10},
                                     {"HDOP", Number(gga.hdop), 0x20},
                                     {"Altitude", Number(gga.altitude), 0x40},
                                     {"Geoid", Number(gga.geoid), 0x80},
                                     {"DGPSAge", Number(gga.differentialAge), 0x100},
                                     {"DGPSSta", Whole(gga.station), 0x200}}});
    const NmeaGsa& gsa = talker.gsa;
    std::string inUse;
    for (const std::uint8_t number : gsa.satellites) inUse += (inUse.empty() ? "" : " ") + Whole(number);
    DumpBlock(id, Sentence::Gsa, gsa.flags,
              std::array<Field, 6>{{{"SelMode", CharText(gsa.mode), 0x01},
                                    {"FixMode", Whole(gsa.fix), 0x02},
                                    {"SatsInUse", inUse, 0x04},
                                    {"PDOP", Number(gsa.pdop), 0x08},
                                    {"HDOP", Number(gsa.hdop), 0x10},
                                    {"VDOP", Number(gsa.vdop), 0x20}}});
    const NmeaGsv& gsv = talker.gsv;
    DumpBlock(id, Sentence::Gsv, gsv.flags, std::array<Field, 1>{{{"SatsInView", Whole(gsv.inView), 0x01}}});
    std::string satellites;
    for (int i = 0; i < std::min<int>(gsv.inView, kNmeaSatellites); ++i) {
        const NmeaSatellite& sat = gsv.satellites[i];
        if (!satellites.empty()) satellites += ' ';
        satellites += StrPrintf("%d/%d/%d", sat.number, sat.snr, sat.flags & 0x40 ? 1 : 0);
    }
    constexpr std::size_t kLongestList = 359;
    LogPrintf(kLogRuntime, "    SatPRN/SNR/Use  %s\n", satellites.substr(0, kLongestList));
    const NmeaGll& gll = talker.gll;
    DumpBlock(id, Sentence::Gll, gll.flags,
              std::array<Field, 5>{{{"Latitude", lat(gll.latitude), 0x01},
                                    {"Longitude", lon(gll.longitude), 0x02},
                                    {"Time", TimeText(gll.time), 0x04},
                                    {"Status", CharText(gll.status), 0x08},
                                    {"Mode", CharText(gll.mode), 0x10}}});
    const NmeaVtg& vtg = talker.vtg;
    DumpBlock(id, Sentence::Vtg, vtg.flags,
              std::array<Field, 5>{{{"Course", Number(vtg.courseTrue), 0x01},
                                    {"CourseMag", Number(vtg.courseMagnetic), 0x02},
                                    {"Speed", Number(vtg.speedKnots), 0x04},
                                    {"SpeedKmh", Number(vtg.speedKmh), 0x08},
                                    {"Mode", CharText(vtg.mode), 0x10}}});
    const NmeaZda& zda = talker.zda;
    DumpBlock(id, Sentence::Zda, zda.flags,
              std::array<Field, 6>{{{"Time", TimeText(zda.time), 0x01},
                                    {"Day", Whole(zda.day), 0x02},
                                    {"Month", Whole(zda.month), 0x04},
                                    {"Year", Whole(zda.year), 0x08},
                                    {"TzHours", Whole(zda.zoneHours), 0x10},
                                    {"TzMins", Whole(zda.zoneMinutes), 0x20}}});
    const NmeaGns& gns = talker.gns;
    DumpBlock(id, Sentence::Gns, gns.flags,
              std::array<Field, 12>{{{"Time", TimeText(gns.time), 0x01},
                                     {"Latitude", lat(gns.latitude), 0x02},
                                     {"Longitude", lon(gns.longitude), 0x04},
                                     {"ModeGPS", CharText(gns.modes[0]), 0x08},
                                     {"ModeGLONASS", CharText(gns.modes[1]), 0x10},
                                     {"Mode3", CharText(gns.modes[2]), 0x20},
                                     {"SatsInUse", Whole(gns.satellites), 0x40},
                                     {"HDOP", Number(gns.hdop), 0x80},
                                     {"Altitude", Number(gns.altitude), 0x100},
                                     {"Geoid", Number(gns.geoid), 0x200},
                                     {"DGPSAge", Number(gns.differentialAge), 0x400},
                                     {"DGPSSta", Whole(gns.station), 0x800}}});
}

}  // namespace

NmeaIo::NmeaIo(const TaskFrame& frame) : LineTask{frame, Chains(), {.family = "NMEA"}} {}

NmeaAddress NmeaIo::Resolve(DeviceChain& chain) {
    const DeviceRecord& talkerRow = chain[kTalkerLevel];
    const std::optional<int> talker = TalkerOf(talkerRow.sIndex);
    if (!talker) chain.Refuse("%s - unsupported NMEA Talker ID", std::string{talkerRow.sIndex});
    NmeaAddress address{.talker = talker.value_or(kNmeaGp)};
    if (const DeviceRecord* sentenceRow = chain.Find(kSentenceLevel)) {
        const SentenceKind* kind = FindSentence(sentenceRow->sIndex);
        if (kind == nullptr) {
            chain.Refuse("%s - unsupported NMEA sentence", std::string{sentenceRow->sIndex});
        } else {
            address.sentence = kind->sentence;
        }
        address.parameter = chain.Last().nIndex;
        if (const DeviceRecord* satelliteRow = chain.Find(kSatelliteLevel)) {
            address.satellite = satelliteRow->nIndex;
            if (kind != nullptr && kind->sentence == Sentence::Gsa) {
                chain.Require(address.satellite, {1, kGsaSatellites}, "satellite number");
            } else if (kind != nullptr && kind->sentence == Sentence::Gsv) {
                chain.Require(address.satellite, {1, kNmeaSatellites}, "satellite number");
            }
            chain.Require(address.parameter, {1, kSatelliteParameters}, "satellite param number");
        } else if (kind != nullptr) {
            chain.Require(address.parameter, {1, kind->parameters}, "param number");
        }
    }
    if (!chain.Usable()) return address;
    NmeaLine& line = Lines().AddLine(1, chain.Top().sIndex, [&] { return ReadOptions(chain.Top()); });
    if (!std::exchange(line.configured, true)) line.validity.Configure(DeviceOptions{talkerRow});
    address.line = &line;
    return address;
}

void NmeaIo::Summarize() {
    const LinkCounts& counts = Links().Counts();
    LogPrintf(kLogRuntime, "SHM update: input points %d, diagnostic %d, lines %d, devices %d\n", counts.inputs,
              counts.diagnostics, Lines().LineCount(), Lines().LineCount());
}

void NmeaIo::IoReadCycle() {
    for (NmeaLine& line : Lines()) {
        NmeaLineData fresh{};
        const bool delivered = line.up && NmeaGetLineData(line.handle, WritableBytesOf(fresh)) >= 0;
        if (delivered) line.data = fresh;
        if (line.validity.Take(delivered, {line.name, "GPS"}) == Validity::Lost) line.data.talkers = 0;
    }
    Links().Read(
        [](const Link& link) {
            const NmeaAddress& a = link.address;
            if ((a.line->data.talkers & (1U << a.talker)) == 0) return Reading{0, PointStatus::IoError};
            const NmeaTalkerData& talker = a.line->data.talker[a.talker];
            return a.satellite != 0 ? ReadSatellite(talker, *a.sentence, a.satellite, a.parameter)
                                    : ReadParameter(talker, *a.sentence, a.parameter);
        },
        [](const Link& link) { return link.address.line->data.talkers != 0; });
}

void NmeaIo::Dump() {
    for (const NmeaLine& line : Lines()) DumpLine(line);
    const LinkCounts& counts = Links().Counts();
    LogPrintf(kLogRuntime, "Points: input %d, disgnostic %d\n", counts.inputs, counts.diagnostics);
    for (const Link& link : Links().All()) {
        if (!link.Enabled()) {
            link.DumpDisabled();
        } else if (link.direction == IoType::Diagnostic) {
            LogPrintf(kLogRuntime, "  Point %d: diagnostic, line %s, %s, value %g\n", link.pointNo,
                      link.address.line->name, kTalkerNames[link.address.talker], link.LastValue());
        } else {
            LogPrintf(kLogRuntime, "  Point %d: %s, %s\n", link.pointNo, link.DirectionName(), Describe(link));
        }
    }
}

void NmeaIo::DumpLine(const Line& line) const {
    const SerialLineOptions& serial = line.options.serial;
    LogPrintf(kLogRuntime, "Line %s: type %s, devices 1, state %s\n", line.name, "SERIAL", line.StateText());
    LogPrintf(kLogRuntime, "  Options: %s, FBT=%d\n", SerialFormatText(serial), serial.firstByteTimeout);
    LogPrintf(kLogRuntime, "  Device 1: state %s\n", line.data.talkers != 0 ? "ONLINE" : "OFFLINE");
    LogPrintf(kLogRuntime, "    Options: OfflineFilter=%d\n", line.validity.Tolerance());
    for (int t = 0; t < kNmeaTalkers; ++t) DumpTalker(kTalkerIds[t], line.data.talker[t]);
}

std::string NmeaIo::Describe(const Link& link) const {
    const NmeaAddress& a = link.address;
    const std::string satellite = a.satellite != 0 ? StrPrintf("sat %d, ", a.satellite) : std::string{};
    return StrPrintf("line %s, %s%s, %sparam %d, value %g", a.line->name, kTalkerIds[a.talker],
                     a.sentence ? KindOf(*a.sentence).name : "", satellite, a.parameter, link.LastValue());
}

}  // namespace velmora::nmea
