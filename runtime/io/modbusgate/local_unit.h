// A unit that the node plays: its registers, and the task's image of their values, from which the driver's is renewed.
// Only the task's thread touches the image. `line` is always the driver's handle.
#pragma once

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "runtime/io/frame/io_line.h"
#include "runtime/io/modbus/register_table.h"

namespace velmora::modbus {

class LocalUnit : public LineDevice {
public:
    UnitLayout layout;

    // The unit of the last configuration, which the driver goes on playing: what it serves good is kept in view.
    void Inherit(const LocalUnit& old);
    // All registers are added before IoBuildRanges.
    RegisterTable& Registers(TableKind kind) { return tables_[kind].map; }
    void IoBuildRanges();
    void InstallRanges(int line, std::string_view lineName) const;

    // A register that masters write as a command and that no point of the node shows: the driver keeps what masters
    // have written there, and no image of the task is published over it, also not after a rebuild that leaves it so.
    // Marked after IoBuildRanges, and read on the driver's threads under the command lock.
    void LeaveToMasters(TableKind kind, int index) { tables_[kind].leftToMasters.insert(index); }
    bool IsLeftToMasters(TableKind kind, int index) const { return tables_[kind].leftToMasters.contains(index); }

    void Put(const RegisterAddress& address, const RegisterPlace& place, double value);
    // Once for each link that turns bad or good again: a register is good while every point in it is.
    void SetGood(const RegisterAddress& address, bool good);
    void PublishChanges(int line, std::string_view lineName);

    void Dump() const;

private:
    struct Table {
        RegisterTable map;
        bool changed = true;  // A new image replaces whatever the driver still holds of the last configuration.
        std::map<int, int> badPoints;                // by register index, while there are any
        std::vector<std::pair<int, bool>> goodness;  // changes not yet given to the driver: register, good
        bool allGood = true;                         // as the driver is told after a rebuild
        std::map<int, std::uint16_t> served;         // by register index: good in the driver before the rebuild
        std::set<int> leftToMasters;
        std::set<int> leftBefore;  // by the last configuration, whose driver values are the masters' still
        bool published = false;    // since the rebuild
    };

    // Whether the image is published over this register.
    static bool Publishes(const Table& table, int index);

    // Whether the driver's value of a register, from before the rebuild, is served on: it was good, it is the value
    // shown now, and the point is live.
    static bool ServesOn(const Table& table, int index);

    void PublishData(Table& table, TableKind kind, int line, std::string_view lineName) const;
    void PublishGoodness(Table& table, TableKind kind, int line, std::string_view lineName) const;

    TablesByKind<Table> tables_;
};

}  // namespace velmora::modbus
