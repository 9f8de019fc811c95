// The bus unit task: lines of up to 15 units, each with up to 15 cards and their channels. The input turn copies
// each card's images out of the driver's port image and fills the points; the output turn encodes changed outputs
// into the write images and hands them to the driver, whose thread writes them to the cards.
#pragma once

#include <deque>
#include <map>

#include "drivers/devices/kmunit/kmunit.h"
#include "runtime/io/cards/card_scheme.h"
#include "runtime/io/frame/line_task.h"

namespace velmora::kmunit {

struct BusUnit : LineDevice {
    int offlineFilter = 0;
    bool forceWrite = true;
    bool online = false;
    int offlineCount = 0;
    std::deque<cards::BusCard> cards;
    std::map<std::pair<int, int>, cards::BusCard*> cardsBySlot;  // by slot and card type

    // A kept unit starts again from empty cards, which the next read cycle fills.
    void Inherit(const BusUnit& /*old*/) {}
};

struct BusIoLine : IoLine<KmunitLineOptions, BusUnit> {
    int hwType = 0;
    int recordNo = 0;
    bool intersects = false;  // shares a port with another line, so neither may be open
};

struct UnitDriver {
    using Line = BusIoLine;
    static constexpr LineWording kWording{
        .lineWithheld = "Unable to open line %s due to the lines name intersection\n",
        .lineWithdrawn = "Line %s is closed due to the lines name intersection\n",
        .linesInitialized = "I/O lines are opened\n",
        .deviceCreated = "Created device %d on line %s\n",
    };

    static int CreateLine(int admId, int /*type*/, std::string_view name, const KmunitLineOptions& options) {
        return KmunitCreateLine(admId, name, options);
    }
    static constexpr auto SetLineOptions = KmunitSetLineOptions;
    static int DeleteLine(int line) {
        KmunitDeleteLine(line);
        return 0;
    }
    static constexpr auto GetLineState = KmunitGetLineState;
    static int CreateDevice(const Line& line, const BusUnit& unit) {
        return KmunitCreateDevice(line.handle, unit.address) < 0 ? -1 : unit.address;
    }
    static int DeleteDevice(int line, int unit) {
        KmunitDeleteDevice(line, unit);
        return 0;
    }
    static bool Withholds(const Line& line) { return line.intersects; }
};

struct UnitAddress {
    BusIoLine* line = nullptr;
    BusUnit* unit = nullptr;
    cards::BusCard* card = nullptr;  // null: the unit itself
    int channel = 0;
};

class KmunitIo : public LineTask<UnitDriver, UnitAddress> {
public:
    explicit KmunitIo(const TaskFrame& frame);

private:
    UnitAddress Resolve(DeviceChain& chain) override;
    void Bind(Link& link) override;
    void AfterRebuild() override;
    void Summarize() override;
    void IoReadCycle() override;
    void IoWriteCycle() override;
    void DumpLine(const Line& line) const override;
    std::string Describe(const Link& link) const override;

    BusIoLine& AddLine(const DeviceRecord& row, int deviceNo);
    void RefreshUnit(const BusIoLine& line, BusUnit& unit);

    int cardCount_ = 0;
};

}  // namespace velmora::kmunit
