// A unit that the node plays: its registers, and the task's image of their values, from which the driver's is renewed.
// Only the task's thread touches the image. `line` is always the driver's handle.
#pragma once

#include "runtime/io/frame/io_line.h"
#include "runtime/io/modbus/register_table.h"

namespace velmora::modbus {

class LocalUnit : public LineDevice {
public:
    UnitLayout layout;

    // All registers are added before IoBuildRanges.
    RegisterTable& Registers(TableKind kind) { return tables_[kind].map; }
    void IoBuildRanges();
    void InstallRanges(int line, std::string_view lineName) const;

    void Put(const RegisterAddress& address, const RegisterPlace& place, double value);
    void PublishChanges(int line, std::string_view lineName);

    void Dump() const;

private:
    struct Table {
        RegisterTable map;
        bool changed = true;  // A new image replaces whatever the driver still holds of the last configuration.
    };

    TablesByKind<Table> tables_;
};

}  // namespace velmora::modbus
