#include "runtime/io/iec60870/station_chain.h"

#include "core/time/date_time.h"
#include "platform/os/numbers.h"

namespace velmora::iec60870 {
namespace {

bool IsObjectType(int typeId, const StationRules& rules) {
    if (typeId == kInterrogation || typeId == kClockSync) return rules.hasRequestObjects;
    if (typeId >= kFirstParameterType) return true;
    return typeId <= kLastProcessCommand && !TypeOf(typeId).mnemonic.empty();
}

int CommonAddressOf(const DeviceChain& chain) {
    if (const DeviceRecord* station = chain.Find(kSerialStationLevel)) return station->nIndex;
    if (const DeviceRecord* asdu = chain.Find(kAsduLevel)) return asdu->nIndex;
    return DeviceOptions{chain[kTcpStationLevel]}.Integer("ASDUAddr", 1);
}

}  // namespace

StationChain StationChain::Read(DeviceChain& chain, const StationRules& rules) {
    const DeviceRecord* tcpStation = chain.Find(kTcpStationLevel);
    StationChain read{.lineType = tcpStation ? IecLineType::Tcp : IecLineType::Serial,
                      .lineRow = tcpStation ? tcpStation : &chain.Top(),
                      .stationRow = tcpStation ? tcpStation : &chain[kSerialStationLevel],
                      .commonAddress = CommonAddressOf(chain)};
    chain.Require(read.commonAddress, rules.commonAddresses, "ASDU address");

    const DeviceRecord* group = chain.Find(kGroupLevel);
    if (group && chain.Require(group->nIndex, rules.groups, "group number")) read.group = group->nIndex;

    if (const DeviceRecord* object = chain.Find(kObjectLevel)) {
        read.typeId = object->hwType - kHwObjectBase;
        read.objectAddress = object->nIndex;
        if (!IsObjectType(read.typeId, rules)) chain.Refuse("%d - invalid object type", object->hwType);
    }
    return read;
}

IecLineOptions StationChain::ReadLineOptions() const {
    const DeviceOptions given{*lineRow};
    if (lineType == IecLineType::Serial) {
        return {.serial = ReadSerialOptions(given), .class2Timeout = given.Integer("Class2Timeout")};
    }
    const auto seconds = [&](std::string_view key) {
        return TruncateClamped<std::int32_t>(static_cast<double>(given.Integer(key)) * kMsPerSecond);
    };
    return {.port = given.Integer("Port"),
            .writeTimeout = given.Integer("WriteTimeout"),
            .k = given.Integer("k"),
            .w = given.Integer("w"),
            .t0 = seconds("t0"),
            .t1 = seconds("t1"),
            .t2 = seconds("t2"),
            .t3 = seconds("t3")};
}

IecFieldSizes StationChain::ReadSizes() const {
    const DeviceOptions given{*stationRow};
    const IecFieldSizes usual = UsualSizes(lineType);
    return {.commonAddress = given.Integer("CASize", usual.commonAddress),
            .objectAddress = given.Integer("IOASize", usual.objectAddress),
            .cause = given.Integer("COTSize", usual.cause)};
}

void StationBase::ReadOptions(DeviceOptions options) {
    selectBeforeOperate = options.Flag("SBO");
    selectTimeout_ = options.Integer("SBOTimeout");
    if (const std::string text = options.Text("TZ"); !text.empty()) ownZone_ = TzStrToTimeZone(text);
    nodeZone_ = TzGetTimeZone();
}

void StationBase::DumpOptions() const {
    LogPrintf(kLogRuntime, "    Options: SBO=%d, SBOTimeout=%d, TZ=\"%s\"\n", int{selectBeforeOperate}, selectTimeout_,
              ownZone_ ? TzTimeZoneToStr(*ownZone_) : "");
}

void DumpTcpOptions(const IecLineOptions& options) {
    LogPrintf(kLogRuntime, "  Options: Port %d/tcp, WTM=%d\n", options.port, options.writeTimeout);
    LogPrintf(kLogRuntime, "  Options: t0=%d, t1=%d, t2=%d, t3=%d, k=%d, w=%d\n", options.t0, options.t1, options.t2,
              options.t3, options.k, options.w);
}

void DumpSizes(IecFieldSizes sizes) {
    LogPrintf(kLogRuntime, "  Options: CASize=%d, IOASize=%d, COTSize=%d\n", sizes.commonAddress, sizes.objectAddress,
              sizes.cause);
}

void DumpObject(int objectAddress, int typeId, double value) {
    LogPrintf(kLogRuntime, "    Object %d: type %s (%d), value %g\n", objectAddress, Mnemonic(typeId), typeId, value);
}

}  // namespace velmora::iec60870
