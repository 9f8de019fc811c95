#include "runtime/io/kmunitio/kmunit_io.h"

#include <cstring>

#include "drivers/devices/kmunit/port_names.h"
#include "platform/os/bytes.h"
#include "runtime/io/frame/device_options.h"

namespace velmora::kmunit {
namespace {

using cards::BusCard;

constexpr int kHwPortLine = 75;
constexpr int kHwUnit = 408;
constexpr int kHwOtherUnit = 409;
constexpr int kHwFirstCard = 411;
constexpr int kHwLastCard = 433;
constexpr int kWaitForever = -1;

constexpr int kOtherLineTypes[] = {kHwPortLine};
constexpr ChainLevel kLineLevel{.types = {kHwSerialPort}, .otherTypes = kOtherLineTypes};
constexpr ChainLevel kUnitLevel{
    .types = {kHwUnit, kHwOtherUnit}, .numbers = {1, kKmunitUnits}, .numberName = "device number"};
constexpr ChainLevel kCardLevel{
    .types = {kHwFirstCard, kHwLastCard}, .numbers = {1, kKmunitCards}, .numberName = "card number"};
constexpr ChainLevel kChannelLevel{.types = {kHwChannel}, .givesDirection = true};

ChainMatcher Chains() {
    return {{.depth = 4}, {{kLineLevel, kUnitLevel, Maybe(kCardLevel), Maybe(kChannelLevel)}}};
}

KmunitLineOptions ReadOptions(const DeviceRecord& row) {
    const DeviceOptions given{row};
    const SerialLineOptions serial = ReadSerialOptions(given);
    KmunitLineOptions options{.baudRate = serial.baudRate,
                              .dataBits = static_cast<std::uint8_t>(serial.dataBits),
                              .parity = serial.parity,
                              .stopBits = static_cast<std::uint8_t>(serial.stopBits),
                              .cardsOnPipe = given.Integer("CardsOnPipe"),
                              .deviceDelay = given.Integer("DeviceDelay"),
                              .scanDelay = given.Integer("ScanDelay"),
                              .lineWait = given.Integer("LineWait")};
    KmunitCheckLineOptions(0, options);
    return options;
}

}  // namespace

KmunitIo::KmunitIo(const TaskFrame& frame)
    : LineTask{
          frame, Chains(), {.family = "KM-01", .outputs = true, .faultVerb = "ignored", .faultLevel = kLogWarning}} {}

UnitAddress KmunitIo::Resolve(DeviceChain& chain) {
    UnitAddress address;
    std::optional<std::uint16_t> type;
    if (const DeviceRecord* card = chain.Find(kCardLevel)) {
        type = cards::CardTypeOf(card->hwType);
        if (!type) chain.Refuse("%d - unknown card type", card->hwType);
    }
    if (const DeviceRecord* channel = chain.Find(kChannelLevel); channel && type) {
        int inputs = 0;
        int outputs = 0;
        cards::KmbusGetCardChannelCounts(*type, inputs, outputs);
        const int limit = chain.Direction() == IoType::Input    ? inputs
                          : chain.Direction() == IoType::Output ? outputs
                                                                : 0;
        chain.Require(channel->nIndex, {1, limit}, "channel number");
        address.channel = channel->nIndex;
    }
    if (!chain.Usable()) return address;

    const DeviceRecord& unitRow = chain[kUnitLevel];
    address.line = &AddLine(chain.Top(), chain.Top().deviceNo);
    address.unit = &Lines().AddDevice(*address.line, {unitRow.nIndex, unitRow.hwType}, [&](BusUnit& made) {
        const DeviceOptions options{unitRow};
        made.forceWrite = options.Flag("ForceWrite", true);
        made.offlineFilter = options.Integer("OfflineFilter", 0);
    });
    if (const DeviceRecord* cardRow = chain.Find(kCardLevel)) {
        BusUnit& unit = *address.unit;
        const std::pair key{cardRow->nIndex, static_cast<int>(*type)};
        auto found = unit.cardsBySlot.find(key);
        if (found == unit.cardsBySlot.end()) {
            BusCard& card = unit.cards.emplace_back(
                BusCard{.slot = key.first, .type = key.second, .flags = unit.forceWrite ? cards::kForceWrite : 0U});
            found = unit.cardsBySlot.emplace(key, &card).first;
            ++cardCount_;
        }
        address.card = found->second;
    }
    return address;
}

BusIoLine& KmunitIo::AddLine(const DeviceRecord& row, int deviceNo) {
    const int before = Lines().LineCount();
    BusIoLine& line = Lines().AddLine(0, row.sIndex, [&] { return ReadOptions(row); });
    if (Lines().LineCount() == before) return line;
    line.hwType = row.hwType;
    line.recordNo = deviceNo;
    bool shared = false;
    for (const std::string_view port : PortNames(line.name)) {
        for (BusIoLine& other : Lines()) {
            if (&other == &line) continue;
            for (const std::string_view otherPort : PortNames(other.name)) {
                if (otherPort != port) continue;
                shared = true;
                if (!other.intersects) {
                    other.intersects = true;
                    LogPrintf(kLogWarning, "Device %d (line %s) disabled: line intersection\n", other.recordNo,
                              other.name);
                }
            }
        }
    }
    if (shared) {
        line.intersects = true;
        LogPrintf(kLogWarning, "Device %d (line %s) disabled: line intersection\n", line.recordNo, line.name);
    }
    return line;
}

void KmunitIo::Bind(Link& link) {
    if (link.address.line->intersects) {
        LogPrintf(kLogInfo, "Point %d disabled: linked line intersection\n", link.pointNo);
        link.status.Set(PointStatus::ConfigError);
    }
}

void KmunitIo::AfterRebuild() {
    for (Link* link : Links().EnabledOutputs()) {
        double raw = 0;
        ShmGetPointIOValue(*link->runtime, link->io, raw);
        cards::PutOutput(*link->address.card, link->address.channel, raw, false);
    }
}

void KmunitIo::Summarize() {
    const LinkCounts& counts = Links().Counts();
    LogPrintf(kLogRuntime, "SHM update: input points %d, output %d, diagnostic %d, lines %d, devices %d, cards %d\n",
              counts.inputs, counts.outputs, counts.diagnostics, Lines().LineCount(), Lines().DeviceCount(),
              std::exchange(cardCount_, 0));
}

void KmunitIo::RefreshUnit(const BusIoLine& line, BusUnit& unit) {
    const bool working = line.up && unit.handle != kNoHandle && KmunitGetDeviceState(line.handle, unit.address) != 0;
    if (working) {
        unit.online = true;
        unit.offlineCount = 0;
    } else if (unit.offlineCount < unit.offlineFilter) {
        ++unit.offlineCount;
    } else if (unit.online) {
        unit.online = false;
        for (BusCard& card : unit.cards) card.flags &= ~(cards::kReadValid | cards::kWriteValid);
    }
    for (BusCard& card : unit.cards) {
        cards::RefreshCard(card, unit.online, unit.offlineFilter, unit.forceWrite,
                           [&](int which, cards::KmunitCardImage& image) {
                               return KmunitGetCardData(line.handle, unit.address, card.slot, WritableBytesOf(image),
                                                        which, kWaitForever);
                           });
    }
}

void KmunitIo::IoReadCycle() {
    Lines().ForEachDevice([this](BusIoLine& line, BusUnit& unit) { RefreshUnit(line, unit); });
    Links().Read([](const Link& link) { return cards::ReadChannel(*link.address.card, link.address.channel); },
                 [](const Link& link) {
                     const UnitAddress& address = link.address;
                     if (link.direction != IoType::Diagnostic) return address.card->Has(cards::kWriteValid);
                     return address.card != nullptr ? address.card->Up() : address.unit->online;
                 });
}

void KmunitIo::IoWriteCycle() {
    Links().TakeOutputs(
        [](const Link& link) { return link.address.card->Has(cards::kForceWrite); },
        [](Link& link, double raw) { cards::PutOutput(*link.address.card, link.address.channel, raw); });
    Lines().ForEachDevice([](BusIoLine& line, BusUnit& unit) {
        for (BusCard& card : unit.cards) {
            cards::FlushCard(card, [&](const cards::KmunitCardImage& image) {
                return KmunitSetCardData(line.handle, unit.address, card.slot, BytesOf(image), cards::kWriteImage,
                                         kWaitForever);
            });
        }
    });
    Links().MarkFailedOutputs([](const Link& link) { return !link.address.card->Has(cards::kWriteValid); });
}

void KmunitIo::DumpLine(const Line& line) const {
    const KmunitLineOptions& options = line.options;  // packed: its fields go out by value
    LogPrintf(kLogRuntime, "Line %s: type %s, devices %d, state %s\n", line.name,
              line.hwType == kHwPortLine ? "I/O" : "SERIAL", line.devices.size(), line.StateText());
    LogPrintf(kLogRuntime, "  Options: %d/%d-%c-%d, DeviceDelay=%d, ScanDelay=%d\n", +options.baudRate,
              +options.dataBits, +options.parity, +options.stopBits, +options.deviceDelay, +options.scanDelay);
    LogPrintf(kLogRuntime, "  Options: CardsOnPipe=%d, LineWait=%d\n", +options.cardsOnPipe, +options.lineWait);
    for (const BusUnit& unit : line.devices) {
        LogPrintf(kLogRuntime, "  Device %d: cards %d, state %s\n", unit.address, unit.cards.size(),
                  unit.online ? "ONLINE" : "OFFLINE");
        LogPrintf(kLogRuntime, "    Options: ForceWrite=%d, OfflineFilter=%d\n", unit.forceWrite ? 1 : 0,
                  unit.offlineFilter);
        for (const BusCard& card : unit.cards) cards::DumpCard(card);
    }
}

std::string KmunitIo::Describe(const Link& link) const {
    const UnitAddress& address = link.address;
    if (address.card == nullptr) return StrPrintf("device %d, value %g", address.unit->address, link.LastValue());
    const std::string card = StrPrintf("device %d, card %02d (%s)", address.unit->address, address.card->slot,
                                       cards::CardName(address.card->type));
    if (link.direction == IoType::Diagnostic) return StrPrintf("%s, value %g", card, link.LastValue());
    return StrPrintf("%s, channel %d, value %g", card, address.channel, link.LastValue());
}

}  // namespace velmora::kmunit
