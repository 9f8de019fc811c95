// The device chain of an IEC 60870-5 station and its options, which the master task and the server share:
//     serial port, 101 station, [group], object        network, 104 station, [ASDU], [group], object
#pragma once

#include <optional>

#include "core/time/time_zone.h"
#include "drivers/field/iec60870/records.h"
#include "drivers/field/iec60870/types.h"
#include "runtime/io/frame/chain_matcher.h"
#include "runtime/io/frame/io_line.h"

namespace velmora::iec60870 {

inline constexpr int kHwObjectBase = 2600;  // plus the type identification
inline constexpr int kFirstParameterType = 110;
inline constexpr int kLastParameterType = 112;

inline constexpr ChainLevel kSerialStationLevel{.types = {2501}};
inline constexpr ChainLevel kTcpStationLevel{.types = {2504}};
inline constexpr ChainLevel kAsduLevel{.types = {2506}};
inline constexpr ChainLevel kGroupLevel{.types = {kHwGroup}};
inline constexpr ChainLevel kObjectLevel{.types = {kHwObjectBase + 1, kHwObjectBase + kLastParameterType},
                                         .givesDirection = true};

// What the two tasks accept differently.
struct StationRules {
    NumberRange commonAddresses;
    NumberRange groups;
    bool hasRequestObjects = false;  // for interrogation and clock synchronisation
};

struct StationChain {
    // Refuses the chain for whatever breaks the rules.
    static StationChain Read(DeviceChain& chain, const StationRules& rules);

    // Without the field sizes, which a station gives, and without the driver's defaults.
    IecLineOptions ReadLineOptions() const;
    IecFieldSizes ReadSizes() const;

    IecLineType lineType = IecLineType::Serial;
    const DeviceRecord* lineRow = nullptr;
    const DeviceRecord* stationRow = nullptr;
    int commonAddress = 0;
    int group = 0;
    int typeId = 0;  // 0 when the chain ends at the station
    int objectAddress = 0;
};

// A station on a line of either task, with the options that both know.
struct StationBase : LineDevice {
    void ReadOptions(DeviceOptions options);
    void DumpOptions() const;

    // The zone of the station's clock: its own, or else the node's at the time of the rebuild.
    const TzRecord& Zone() const { return ownZone_ ? *ownZone_ : nodeZone_; }

    bool selectBeforeOperate = false;

private:
    int selectTimeout_ = 0;  // only shown
    std::optional<TzRecord> ownZone_;
    TzRecord nodeZone_;
};

// Lines of a configuration dump.
template <class Line>
void DumpLineTitle(const Line& line) {
    LogPrintf(kLogRuntime, "Line %s: type %s, stations %d, state %s\n", line.name,
              line.type == IecLineType::Tcp ? "TCP/IP" : "SERIAL", line.devices.size(), line.StateText());
}
void DumpTcpOptions(const IecLineOptions& options);
void DumpSizes(IecFieldSizes sizes);
void DumpObject(int objectAddress, int typeId, double value);

}  // namespace velmora::iec60870
