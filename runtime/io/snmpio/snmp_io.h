// The SNMP task: every agent is a device of snmpclient, which polls its variables; the input turn decodes what was
// polled into points, and the output turn sends a SET for each changed output. Everything runs on the task's thread.
#pragma once

#include <map>
#include <vector>

#include "runtime/io/frame/line_task.h"
#include "runtime/io/snmpio/variable_value.h"

namespace velmora::snmp {

struct Variable {
    int recordNo = 0;  // of the variable's row: two rows of one OID are two variables
    std::string oid;
    std::int32_t number = -1;  // the driver's, once the list is set
    VarValue value;
    std::unique_ptr<FmtLocaleInfo> dates;  // for text read as a date-time
};

struct AgentLine : IoLine<SnmpclientDeviceOptions> {
    bool configured = false;
    bool forceWrite = false;
    int offlineFilter = 1;
    std::string dateFormat;
    int dateSeparator = 0;
    int timeSeparator = 0;
    bool valid = false;
    bool forcePending = false;
    int countdown = 0;
    std::deque<Variable> variables;
    std::map<int, std::size_t> variablesByRecord;
};

struct AgentDriver {
    using Line = AgentLine;
    static constexpr LineWording kWording{
        .lineOpened = "Device %s is opened\n",
        .lineKept = "Device %s already opened\n",
        .lineClosed = "Device %s is closed\n",
        .lineRefused = "Unable to open device %s. Error code %d. %s\n",
        .optionsRefused = "Unable to set device %s options. Error code %d. %s. Device is closed\n",
        .linesInitialized = "I/O devices are initialized\n",
        .linesClosed = "I/O devices are closed\n",
    };

    static int CreateLine(int admId, int /*type*/, std::string_view name, const SnmpclientDeviceOptions& options) {
        return SnmpclientCreateDevice(admId, name, options);
    }
    static constexpr auto SetLineOptions = SnmpclientSetDeviceOptions;
    static constexpr auto DeleteLine = SnmpclientDeleteDevice;
    static constexpr auto GetLineState = SnmpclientGetDeviceState;
};

struct VariableAddress {
    AgentLine* agent = nullptr;
    int variable = -1;  // none: the agent itself
    Conversion conversion;
    bool setFailed = false;  // the output's last SET was not taken
};

class SnmpIo : public LineTask<AgentDriver, VariableAddress> {
public:
    explicit SnmpIo(const TaskFrame& frame);

    void Dump() override;

private:
    VariableAddress Resolve(DeviceChain& chain) override;
    void AfterRebuild() override;
    void Summarize() override;
    void IoReadCycle() override;
    void IoWriteCycle() override;
    void DumpLine(const Line& line) const override;
    std::string Describe(const Link& link) const override;

    AgentLine& AddAgent(const DeviceRecord& row);
    int AddVariable(AgentLine& agent, const DeviceChain& chain, int kind);
    void ReadAgent(AgentLine& agent);
    bool Write(const Link& link, double raw) const;

    std::vector<std::byte> received_;
};

}  // namespace velmora::snmp
