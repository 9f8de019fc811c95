// The UPS task: one apc line per UPS. The input turn copies every UPS's record, filters its run time, raises the
// alarm bit, publishes the supply UPS in the node's diagnostic area and fills the points; the output turn sends a
// command for each changed command point. Everything runs on the task's thread.
#pragma once

#include "drivers/devices/apc/apc.h"
#include "runtime/io/frame/line_task.h"
#include "runtime/io/upsio/runtime_filter.h"

namespace velmora::ups {

struct UpsLine : IoLine<ApcLineOptions, LineDevice, ApcLineType> {
    bool configured = false;
    bool supplies = false;  // the node's power comes through it
    ValidityFilter validity;
    ApcLineData data{.status = UpsStatus::NoComm};  // a new line has not been heard yet
    RuntimeFilter filter;
    bool filterRunning = false;

    // A kept line keeps its record and its filter.
    void Inherit(const UpsLine& old) {
        IoLine::Inherit(old);
        data = old.data;
        filter = old.filter;
        filterRunning = old.filterRunning;
        validity.Continue(old.validity);
    }
};

struct UpsDriver {
    using Line = UpsLine;
    static constexpr LineWording kWording{};

    static constexpr auto CreateLine = ApcCreateLine;
    static constexpr auto SetLineOptions = ApcSetLineOptions;
    static constexpr auto DeleteLine = ApcDeleteLine;
    static constexpr auto GetLineState = ApcGetLineState;
};

struct UpsAddress {
    UpsLine* line = nullptr;
    int parameter = -1;          // none: the UPS itself
    bool commandFailed = false;  // the output's last command was not taken
};

class UpsIo : public LineTask<UpsDriver, UpsAddress> {
public:
    explicit UpsIo(const TaskFrame& frame);
    ~UpsIo() override;

    void Dump() override;

private:
    UpsAddress Resolve(DeviceChain& chain) override;
    void Summarize() override;
    void IoReadCycle() override;
    void IoWriteCycle() override;
    void DumpLine(const Line& line) const override;
    std::string Describe(const Link& link) const override;

    void Fetch(UpsLine& line);
    static void Derive(UpsLine& line, std::int64_t second);
    void Publish(const UpsLine* supply);
};

}  // namespace velmora::ups
