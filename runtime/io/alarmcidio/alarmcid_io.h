// The Contact ID task: one receiver line per serial port, with one panel on it. Each input turn takes the events
// that the driver has buffered and gives them to the points of their partition, zone and code. Everything runs on
// the task's thread.
#pragma once

#include <map>
#include <tuple>
#include <unordered_map>

#include "drivers/field/alarmcid/alarmcid.h"
#include "runtime/io/frame/line_task.h"

namespace velmora::alarmcid {

struct PanelAddress;

struct PanelLine : IoLine<SerialLineOptions> {
    bool configured = false;
    ValidityFilter validity;
    // The input links of the line by partition and zone.
    std::unordered_multimap<int, AddressedLink<PanelAddress>*> byZone;

    void Inherit(const PanelLine& old) {
        IoLine::Inherit(old);
        validity.Continue(old.validity);
    }
};

struct PanelDriver {
    using Line = PanelLine;
    static constexpr LineWording kWording{};

    static int CreateLine(int admId, int type, std::string_view name, const SerialLineOptions& options) {
        return AlarmcidCreateLine(admId, type, kAlarmcidFormatContactId, name, options);
    }
    static constexpr auto SetLineOptions = AlarmcidSetLineOptions;
    static constexpr auto DeleteLine = AlarmcidDeleteLine;
    static constexpr auto GetLineState = AlarmcidGetLineState;
};

struct PanelAddress {
    PanelLine* line = nullptr;
    bool event = false;  // else the panel itself
    int group = 0;
    int zone = 0;
    int code = 0;  // 0: any event
    double value = 0;
};

class AlarmcidIo : public LineTask<PanelDriver, PanelAddress> {
public:
    explicit AlarmcidIo(const TaskFrame& frame);

    void Dump() override;

private:
    using Key = std::tuple<std::string, int, int, int>;  // line, partition, zone, code
    struct Carried {
        double value;
        bool received;
    };

    PanelAddress Resolve(DeviceChain& chain) override;
    void AfterResolving() override;
    void Bind(Link& link) override;
    void AfterRebuild() override;
    void Summarize() override;
    void IoReadCycle() override;
    void DumpLine(const Line& line) const override;
    std::string Describe(const Link& link) const override;

    void Take(PanelLine& line);

    std::map<Key, Carried> carried_;
};

}  // namespace velmora::alarmcid
