// The commands of the Modbus master probe, and the state that they share.
// All run on the dialogue's thread; a request waits for its answer.
#pragma once

#include "drivers/field/modbusmaster/modbusmaster.h"
#include "tools/probes/frame/line.h"
#include "tools/probes/modbus/item_prompts.h"

namespace velmora::probe {

struct MasterSession {
    static constexpr int kHighestItem = 65535;

    const Line& line;
    const ModbusLineOptions& options;
    DeviceTable devices{};
    RememberedNumber address{1};
    RangePrompt range{kHighestItem};
    RememberedNumber maskedRegister{1};
    std::uint16_t andMask = 0;
    std::uint16_t orMask = 0;

    int AskAddress() { return address.Ask("device address", 0, modbus::kMaxAddress); }
    int AskItem(std::string_view kind) { return range.start.Ask(StrPrintf("%s address", kind), 0, kHighestItem); }
};

// Each list is in the order of the menu.
std::vector<Command> CounterCommands(MasterSession& session);
std::vector<Command> WatchCommands(MasterSession& session);
std::vector<Command> PollListCommands(MasterSession& session);
std::vector<Command> RequestCommands(MasterSession& session);

}  // namespace velmora::probe
