// A Modbus unit that the task polls and writes: its options, the last data of its input tables, and its outputs.
// The driver polls on its own thread; this is the task thread's copy. `line` is always the driver's handle.
#pragma once

#include "runtime/io/modbusio/output_table.h"

namespace velmora::modbus {

class ModbusIoDevice : public LineDevice {
public:
    void Configure(DeviceOptions options);
    const UnitLayout& Layout() const { return layout_; }

    // The registers of IoType::Input or IoType::Output. All are added before IoBuildRanges.
    RegisterTable& Registers(IoType direction, TableKind kind);
    void IoBuildRanges();
    void InstallRanges(int line, std::string_view lineName) const;

    void FetchInputs(int line);
    Reading IoDecodeInput(const RegisterAddress& address, const RegisterPlace& place) const;

    // With ForceWrite, has every output written in the next output turn.
    void ForceOutputs() { writesAll_ = forceWrite_; }
    bool WritesAll() const { return writesAll_; }

    enum class Put { Quietly, ToBeWritten };
    void IoPutOutputValue(const RegisterAddress& address, const RegisterPlace& place, double value, Put mode);
    void SendOutputs(int line);
    bool WriteFailed(const RegisterAddress& address, const RegisterPlace& place) const;
    void EndOutputTurn();

    void Dump() const;

private:
    struct InputTable {
        RegisterTable map;
        Bytes validity;  // a bit for each position
    };

    int ItemLimit(TableKind kind, int protocolLimit) const;
    void DumpRanges(std::string_view direction, TableKind kind, const RegisterTable& map) const;

    UnitLayout layout_;
    int rangeSize_ = 0;  // bytes of data in one request
    int coilFunction_ = 0;
    int registerFunction_ = 0;
    bool maskWrite_ = false;
    bool forceWrite_ = false;
    bool writesAll_ = false;
    TablesByKind<InputTable> inputs_;
    TablesByKind<OutputTable> outputs_;
};

}  // namespace velmora::modbus
