#include "runtime/io/mercuryio/mercury_io.h"

#include <cstring>

#include "core/format/formats.h"
#include "core/time/date_time.h"

namespace velmora {
namespace {

constexpr int kMeterHw = 2100;
constexpr int kEnergyHw = 2101;
constexpr int kTariffHw = 2102;
constexpr int kMonitorHw = 2103;
constexpr int kJournalHw = 2104;
constexpr int kStatusHw = 2105;
constexpr int kOtherGroups[] = {kMonitorHw, kJournalHw, kStatusHw};
constexpr std::size_t kPasswordSize = 6;
enum Mask { kJournal, kEnergy, kParameters };

// Offsets of the driver's block.
constexpr int kCurrentTimeAt = 12;
constexpr int kConstantCodeAt = 2920;
constexpr int JournalAt(int slot) {
    return 28 + 16 * (slot - 1);
}
constexpr int EnergyAt(int period, int tariff, int kind) {
    return 316 + 320 * period + 64 * tariff + 16 * kind;
}
constexpr std::uint32_t kNoValue22 = 0x3FFFFF;
constexpr std::uint32_t kNoEnergy = 0xFFFFFFFF;

enum class Form {
    Energy,     // the record at `offset`: its value by the meter's multiplier, good by the period bit
    Raw,        // an unsigned 32-bit value times `scale`
    Measured,   // the same, 0x3FFFFF meaning none
    Time,       // second, minute, hour, day, month, year
    Byte,       // the byte as it is
    LoadState,  // the 16-bit word
    Bit,        // bit `bitOf` of the byte at `offset`
    Bits40,     // the five status bytes as one number, byte n its bits 8n to 8n + 7
    None,
};

// Where a point's value lies and what makes it good: a bit of quality word `word`.
struct Source {
    Form form = Form::None;
    int offset = 0;
    double scale = 1;
    int word = kParameters;
    std::uint32_t bit = 0;
    int bitOf = 0;
};

// The value of a monitor code and the parameter mask bit that asks for it.
Source Monitor(int code) {
    const auto measured = [](int at, int index, double scale, std::uint32_t bit) {
        return Source{Form::Measured, at + 4 * index, scale, kParameters, bit};
    };
    if (code >= 7 && code <= 10) return measured(2927, code - 7, 0.01, 0x40);
    if (code >= 11 && code <= 14) return measured(2943, code - 11, 0.01, 0x80);
    if (code >= 15 && code <= 18) return measured(2959, code - 15, 0.01, 0x100);
    if (code >= 19 && code <= 21) return measured(2975, code - 19, 0.01, 0x200);
    if (code >= 22 && code <= 24) return measured(2987, code - 22, 0.001, 0x400);
    if (code >= 25 && code <= 28) return measured(2999, code - 25, 0.001, 0x800);
    if (code >= 29 && code <= 31) return measured(3015, code - 29, 0.01, 0x2000);
    if (code >= 42 && code <= 45) return {Form::Raw, 3035 + 4 * (code - 42), 1, kParameters, 0x40000};
    if (code >= 49 && code <= 51) return {Form::Bit, 2917, 1, kParameters, 0x10000, code - 49};
    switch (code) {
        case 0: return {Form::Time, kCurrentTimeAt, 1, kJournal, 0x1};
        case 1: return {Form::Raw, 2876, 1, kParameters, 0x1};
        case 2: return {Form::Raw, 2888, 1, kParameters, 0x2};
        case 3: return {Form::Raw, 2892, 1, kParameters, 0x2};
        case 4: return {Form::Time, 2896, 1, kParameters, 0x4};
        case 5: return {Form::Time, 2904, 1, kParameters, 0x4};
        case 37: return {Form::LoadState, 2917, 1, kParameters, 0x10000};
        case 38: return {Form::Raw, 3031, 1, kParameters, 0x20000};
        case 46: return {Form::Byte, kCurrentTimeAt + 7, 1, kJournal, 0x1};
        case 47: return {Form::Bit, 2926, 1, kParameters, 0x8, 3};
        case 48: return {Form::Measured, 3027, 0.01, kParameters, 0x1000};
        case 52: return {Form::Bit, 2917, 1, kParameters, 0x10000, 9};
        default: return {};
    }
}

// Codes 2 to 26 of the journal: slot, and the second time of it.
Source Journal(int code) {
    if (code < 2 || code > 26) return {};
    constexpr int kPairs = 12;  // codes 2 to 13 come in pairs of slots 1 to 6
    int slot = 0;
    bool second = false;
    if (code <= kPairs + 1) {
        slot = code / 2;
        second = code % 2 == 1;
    } else if (code <= 24) {
        slot = code - 7;
    } else {
        slot = 18;
        second = code == 26;
    }
    return {Form::Time, JournalAt(slot) + (second ? 8 : 0), 1, kJournal, 1U << slot};
}

Source Status(int code) {
    if (code == 40) return {Form::Bits40, 2912, 1, kParameters, 0x10};
    if (code < 0 || code > 39) return {};
    return {Form::Bit, 2912 + code / 8, 1, kParameters, 0x10, code % 8};
}

Source Energy(int code, int tariff) {
    if (code >= 1 && code <= 28) {
        const int period = (code - 1) / 4;
        return {Form::Energy, EnergyAt(period, tariff, (code - 1) % 4), 1, kEnergy, 1U << period};
    }
    if (code >= 29 && code <= 31) return {Form::Energy, EnergyAt(7, tariff, code - 29), 1, kEnergy, 0x80};
    return {};
}

template <class T>
T At(ByteView data, int offset) {
    T value{};
    std::memcpy(&value, data.data() + offset, sizeof value);
    return value;
}

std::uint32_t Quality(ByteView data, int word) {
    return At<std::uint32_t>(data, 4 * word);
}

double MeterTime(ByteView data, int at, const std::optional<TzRecord>& zone) {
    const auto byte = [&](int index) { return std::to_integer<int>(data[at + index]); };
    int code = 0;
    const double local = DtEncodeDateTime({.year = DtTwoDigitToFourDigitYear(byte(5)),
                                           .month = byte(4),
                                           .day = byte(3),
                                           .hour = byte(2),
                                           .minute = byte(1),
                                           .second = byte(0)},
                                          &code);
    if (code != 0) return 0;
    return zone ? DtTzTimeToUtcTime(local, *zone) : DtLocalTimeToUtcTime(local);
}

// The source of a group's code; a switch, so a turn searches nothing.
Source SourceOf(int group, int code, int tariff) {
    switch (group) {
        case kEnergyHw: return Energy(code, tariff);
        case kJournalHw: return Journal(code);
        case kStatusHw: return Status(code);
        default: return Monitor(code);
    }
}

constexpr ChainLevel kMeterLevel{.types = {kMeterHw}};
constexpr ChainLevel kEnergyGroup{.types = {kEnergyHw}};
constexpr ChainLevel kTariff{.types = {kTariffHw}};
constexpr ChainLevel kGroup{.types = {kMonitorHw, kMonitorHw}, .otherTypes = kOtherGroups};
constexpr ChainLevel kParameter{.types = {kHwParameter}, .givesDirection = true};

ChainMatcher Chains() {
    return {kIoChains,
            {{kSerialPortLevel, kMeterLevel},
             {kSerialPortLevel, kMeterLevel, kGroup, kParameter},
             {kSerialPortLevel, kMeterLevel, kEnergyGroup, kTariff, kParameter}}};
}

const BlockMeter kNoTable{{}, {}};

}  // namespace

MercuryIo::MercuryIo(const TaskFrame& frame) : MeterTask{frame, Chains(), "MRC", kNoTable} {}

MeterAddress MercuryIo::Resolve(DeviceChain& chain) {
    const DeviceRecord& meterRow = chain[kMeterLevel];
    const DeviceRecord* groupRow = chain.Find(kGroup);
    const DeviceRecord* tariffRow = chain.Find(kTariff);
    const DeviceRecord* parameterRow = chain.Find(kParameter);
    chain.Require(meterRow.nIndex, {0, kMrcHighestAddress}, "device address");
    const int tariff = tariffRow ? tariffRow->nIndex : 0;
    if (tariffRow) chain.Require(tariff, {0, 4}, "tarif number");
    if (!chain.Usable()) return {};

    Line& line = AddLine(chain.Top());
    Device& device = Lines().AddDevice(line, {meterRow.nIndex, 0}, [&](Device& added) {
        added.Configure(meterRow, kMrcDataSize);
        added.masks[kJournal] = 1;
        added.password = DeviceOptions{meterRow}.Text("Password", "582936").substr(0, kPasswordSize);
    });
    MeterAddress found{.line = &line, .device = &device};
    if (!parameterRow) return found;
    const int code = parameterRow->nIndex;
    found.number = code;
    found.tariff = tariff;
    const int group = tariffRow ? kEnergyHw : groupRow->hwType;
    found.group = group;
    if (group == kEnergyHw) device.masks[3] |= 1U << tariff;  // the tariff mask, for the dump
    const Source source = SourceOf(group, code, tariff);
    if (source.form == Form::None) return found;
    // The current time and the season byte are always polled.
    if (!(source.word == kJournal && source.bit == 1)) device.masks[source.word] |= source.bit;
    return found;
}

Reading MercuryIo::Read(const MeterAddress& address) const {
    if (!address.device || address.group == 0) return {0.0, PointStatus::IoError};
    const Source source = SourceOf(address.group, address.number, address.tariff);
    const ByteView data = address.device->data;
    bool good = (Quality(data, source.word) & source.bit) != 0;
    double value = 0;
    switch (source.form) {
        case Form::Energy: {
            const std::uint32_t raw = At<std::uint32_t>(data, source.offset + 12);
            good = good && At<std::uint32_t>(data, source.offset + 4) == source.bit && raw != kNoEnergy;
            value = raw / MrcMultiplier(std::to_integer<std::uint8_t>(data[kConstantCodeAt]));
            break;
        }
        case Form::Raw: value = At<std::uint32_t>(data, source.offset) * source.scale; break;
        case Form::Measured: {
            const std::uint32_t raw = At<std::uint32_t>(data, source.offset);
            good = good && raw != kNoValue22;
            value = raw * source.scale;
            break;
        }
        case Form::Time: value = MeterTime(data, source.offset, address.device->zone); break;
        case Form::Byte: value = std::to_integer<int>(data[source.offset]); break;
        case Form::LoadState: value = At<std::uint16_t>(data, source.offset); break;
        case Form::Bit:
            value = source.offset == 2917 ? At<std::uint16_t>(data, source.offset) >> source.bitOf & 1
                                          : std::to_integer<int>(data[source.offset]) >> source.bitOf & 1;
            break;
        case Form::Bits40:
            for (int byte = 4; byte >= 0; --byte)
                value = value * 256 + std::to_integer<int>(data[source.offset + byte]);
            break;
        case Form::None: good = false; break;
    }
    return good ? Reading{value} : Reading{value, PointStatus::IoError};
}

void MercuryIo::Invalidate(Bytes& data) const {
    std::memset(data.data(), 0, 3 * sizeof(std::uint32_t));
}

bool MercuryIo::IsHealthy(const MeterAddress& address) const {
    const MeterIoDevice& device = *address.device;
    const ByteView data = device.data;
    return ((Quality(data, kParameters) & device.masks[kParameters]) |
            (Quality(data, kJournal) & device.masks[kJournal]) | (Quality(data, kEnergy) & device.masks[kEnergy])) != 0;
}

namespace {

const char* GoodText(bool good) {
    return good ? "GOOD" : "BAD";
}

// The dump reads every time in the node's zone, whatever the meter's own.
std::string TimeText(ByteView data, int at) {
    return DtDateTimeToStr(MeterTime(data, at, std::nullopt));
}

void DumpEnergies(ByteView data) {
    constexpr int kRecords = 160;
    constexpr std::string_view kKinds[] = {"A+", "A-", "R+", "R-"};
    constexpr std::string_view kTariffs[] = {"Overall", "Tarif 1", "Tarif 2", "Tarif 3", "Tarif 4"};
    constexpr int kPhases = 128;
    const double multiplier = MrcMultiplier(std::to_integer<std::uint8_t>(data[kConstantCodeAt]));
    const std::uint32_t quality = Quality(data, kEnergy);
    bool any = false;
    for (int record = 0; record < kRecords; ++record) {
        const int at = EnergyAt(0, 0, 0) + 16 * record;
        const auto period = At<std::int32_t>(data, at + 4);
        if (period == 0) continue;
        any = true;
        const auto kind = At<std::int32_t>(data, at);
        const auto tariff = At<std::int32_t>(data, at + 8);
        const std::string kindText = period == kPhases       ? StrPrintf("Phase %d", kind + 1)
                                     : kind >= 0 && kind < 4 ? std::string{kKinds[kind]}
                                                             : std::string{"?"};
        const std::string_view tariffText = tariff >= 0 && tariff < 5 ? kTariffs[tariff] : "?";
        LogPrintf(kLogRuntime, "      %s %s %s  %-15f\t%s\n", MrcPeriodName(period), kindText, tariffText,
                  At<std::uint32_t>(data, at + 12) / multiplier,
                  GoodText((quality & static_cast<std::uint32_t>(period)) != 0));
    }
    if (!any) LogPrintf(kLogRuntime, "      No Data\n");
}

// The monitor values as the meter gave them, unscaled.
void DumpMonitor(ByteView data) {
    const std::uint32_t quality = Quality(data, kParameters);
    const auto line = [&](std::string_view label, const std::string& value, std::uint32_t bit) {
        LogPrintf(kLogRuntime, "      %-18s%s\t\t%s\n", label, value, GoodText((quality & bit) != 0));
    };
    const auto number = [&](std::string_view label, int at, std::uint32_t bit) {
        line(label, StrPrintf("%d", At<std::int32_t>(data, at)), bit);
    };
    const auto values = [&](std::string_view name, int at, bool overall, std::uint32_t bit) {
        if (overall) number(StrPrintf("%s overall", name), at, bit);
        for (int phase = 1; phase <= 3; ++phase) {
            number(StrPrintf("%s phase %d", name, phase), at + 4 * (phase - (overall ? 0 : 1)), bit);
        }
    };
    number("Serial", 2876, 0x1);
    line("Manufacture Date", TimeText(data, 2880), 0x1);
    number("Kn", 2888, 0x2);
    number("Kt", 2892, 0x2);
    line("Summer Time", TimeText(data, 2896), 0x4);
    line("Winter Time", TimeText(data, 2904), 0x4);
    const auto status = [&](int index) { return std::to_integer<int>(data[2912 + index]); };
    line("Status Bytes", StrPrintf("%02X %02X %02X %02X %02X", status(0), status(1), status(2), status(3), status(4)),
         0x10);
    values("Wp", 2927, true, 0x40);
    values("Wq", 2943, true, 0x80);
    values("Ws", 2959, true, 0x100);
    values("U", 2975, false, 0x200);
    values("I", 2987, false, 0x400);
    values("Kw", 2999, true, 0x800);
    number("Angle phase 1-2", 3015, 0x2000);
    number("Angle phase 1-3", 3019, 0x2000);
    number("Angle phase 2-3", 3023, 0x2000);
    number("Freqency", 3027, 0x1000);
    line("Load State Word", StrPrintf("0x%04X", At<std::uint16_t>(data, 2917)), 0x10000);
    number("W Limit", 3031, 0x20000);
    for (int tariff = 1; tariff <= 4; ++tariff) {
        number(StrPrintf("Q Limit tarif %d", tariff), 3035 + 4 * (tariff - 1), 0x40000);
    }
}

void DumpJournal(ByteView data) {
    const std::uint32_t quality = Quality(data, kJournal);
    const auto line = [&](std::string_view label, int at, int slot) {
        LogPrintf(kLogRuntime, "      %-27s%s\t\t%s\n", label, TimeText(data, at),
                  GoodText((quality >> slot & 1) != 0));
    };
    line("Cur Time", kCurrentTimeAt, 0);
    int label = 0;
    for (int slot = 1; slot <= 18; ++slot) {
        for (int time = 0; time < MrcJournalTimes(slot); ++time) {
            line(kMrcJournalLabels[label++], JournalAt(slot) + 8 * time, slot);
        }
    }
}

}  // namespace

void MercuryIo::DumpDevices(const Line& line) const {
    for (const MeterIoDevice& device : line.devices) {
        const ByteView data = device.data;
        const MeterAddress address{.device = const_cast<MeterIoDevice*>(&device)};
        LogPrintf(kLogRuntime, "  Device %03d: tarifs 0x%08X, state %s\n", device.address, device.masks[3],
                  IsHealthy(address) ? "ONLINE" : "OFFLINE");
        LogPrintf(kLogRuntime, "    Options: Password=%s, OfflineFilter=%d, TZ=\"%s\"\n", "******",
                  device.validity.Tolerance(), device.zoneText);
        LogPrintf(kLogRuntime, "    Energy Data: scan params 0x%08X, quality 0x%08X\n", device.masks[kEnergy],
                  Quality(data, kEnergy));
        DumpEnergies(data);
        LogPrintf(kLogRuntime, "    Monitor Data: scan params 0x%08X, quality 0x%08X\n", device.masks[kParameters],
                  Quality(data, kParameters));
        DumpMonitor(data);
        LogPrintf(kLogRuntime, "    Journal: scan params 0x%08X, quality 0x%08X\n", device.masks[kJournal],
                  Quality(data, kJournal));
        DumpJournal(data);
    }
}

}  // namespace velmora
