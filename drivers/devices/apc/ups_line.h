// One UPS line. A serial line runs a thread that asks the UPS in turn for each value it can tell; an SNMP line has a
// device of snmpclient and decodes its latest bindings whenever the record is copied. The lock guards the record.
#pragma once

#include <mutex>

#include "drivers/common/line_loops.h"
#include "drivers/common/shared_options.h"
#include "drivers/devices/apc/apc.h"
#include "drivers/field/snmpclient/snmpclient.h"

namespace velmora::apc {

class UpsLine {
public:
    virtual ~UpsLine() = default;

    virtual void Stop() = 0;
    virtual int State() const = 0;
    virtual int SetOptions(const ApcLineOptions& options) = 0;
    virtual int Control(int command, int value, int* result, const IpcEventRecord* event) = 0;
    // The record as callers see it.
    virtual ApcLineData Data() = 0;

    ApcLineType Type() const { return type_; }
    const std::string& Name() const { return name_; }

protected:
    UpsLine(ApcLineType type, std::string_view name) : type_{type}, name_{name} {}

private:
    const ApcLineType type_;
    const std::string name_;
};

// Both fail by throwing, which the exports turn into their result.
std::shared_ptr<UpsLine> MakeSerialLine(std::string_view name, const ApcLineOptions& options);
std::shared_ptr<UpsLine> MakeSnmpLine(int owner, std::string_view name, const ApcLineOptions& options);

// The agent's options from a line's.
SnmpclientDeviceOptions AgentOptions(const ApcLineOptions& options);

}  // namespace velmora::apc
