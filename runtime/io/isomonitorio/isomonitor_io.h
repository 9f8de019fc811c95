// The insulation monitor task: each serial line is one monitor, which the driver listens to. The input turn copies
// every line's readings and fills the points from the copy. Everything runs on the task's thread.
#pragma once

#include "drivers/devices/isomonitor/isomonitor.h"
#include "runtime/io/frame/line_task.h"

namespace velmora::isomonitor {

struct MonitorIoLine : IoLine<IrdhLineOptions> {
    bool valid = false;  // the copy below holds readings of an online monitor
    IrdhLineData data{};

    // A kept line shows its last readings, and is journaled as valid anew.
    void Inherit(const MonitorIoLine& old) {
        IoLine::Inherit(old);
        data = old.data;
    }
};

struct MonitorDriver {
    using Line = MonitorIoLine;
    static constexpr LineWording kWording{};

    static int CreateLine(int admId, int /*type*/, std::string_view name, const IrdhLineOptions& options) {
        return IrdhCreateLine(admId, name, options);
    }
    static constexpr auto SetLineOptions = IrdhSetLineOptions;
    static constexpr auto DeleteLine = IrdhDeleteLine;
    static constexpr auto GetLineState = IrdhGetLineState;
};

struct MonitorAddress {
    MonitorIoLine* line = nullptr;
    int parameter = 0;  // 0: the monitor itself
};

class IsomonitorIo : public LineTask<MonitorDriver, MonitorAddress> {
public:
    explicit IsomonitorIo(const TaskFrame& frame);

    void Dump() override;

private:
    MonitorAddress Resolve(DeviceChain& chain) override;
    void Summarize() override;
    void IoReadCycle() override;
    void DumpLine(const Line& line) const override;
    std::string Describe(const Link& link) const override;

    static void Fetch(MonitorIoLine& line);
};

}  // namespace velmora::isomonitor
