#include "runtime/io/nmeaio/nmea_io.h"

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
    for (int t = 0; t < kNmeaTalkers; ++t) {
        const NmeaTalkerData& talker = line.data.talker[t];
        const std::uint16_t qualities[] = {talker.rmc.flags, talker.gga.flags, talker.gsa.flags, talker.gsv.flags,
                                           talker.gll.flags, talker.vtg.flags, talker.zda.flags, talker.gns.flags};
        for (int s = 0; s < std::ssize(qualities); ++s) {
            LogPrintf(kLogRuntime, "  %s%s: quality 0x%.4X\n", kTalkerIds[t], KindOf(static_cast<Sentence>(s)).name,
                      qualities[s]);
        }
        std::string satellites;
        for (int i = 0; i < std::min<int>(talker.gsv.inView, kNmeaSatellites); ++i) {
            const NmeaSatellite& sat = talker.gsv.satellites[i];
            satellites += StrPrintf("%d/%d/%d ", sat.number, sat.snr, sat.flags & 0x40 ? 1 : 0);
        }
        constexpr std::size_t kLongestList = 359;
        LogPrintf(kLogRuntime, "    SatPRN/SNR/Use  %s\n", satellites.substr(0, kLongestList));
    }
}

std::string NmeaIo::Describe(const Link& link) const {
    const NmeaAddress& a = link.address;
    const std::string satellite = a.satellite != 0 ? StrPrintf("sat %d, ", a.satellite) : std::string{};
    return StrPrintf("line %s, %s%s, %sparam %d, value %g", a.line->name, kTalkerIds[a.talker],
                     a.sentence ? KindOf(*a.sentence).name : "", satellite, a.parameter, link.LastValue());
}

}  // namespace velmora::nmea
