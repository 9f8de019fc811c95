// modbusmasterprobe: sends Modbus requests by hand, searches a bus, and shows what the master driver polls.
#include "tools/probes/modbus/line_prompts.h"
#include "tools/probes/modbus/master_commands.h"

namespace velmora::probe {
namespace {

void RunMasterProbe() {
    const ModbusLineType type = ChooseLineType();
    const ModbusLineOptions start = StartOptions(type, ModbusMasterCheckLineOptions);
    ModbusLineOptions options = start;
    const std::string name = type == ModbusLineType::Tcp ? AskHost() : AskSerialLine(options.serial);
    if (type == ModbusLineType::Tcp) AskLineOptions(type, options, start);

    Line line{ModbusMasterCreateLine(kProbeOwner, type, name, options), name, ModbusMasterDeleteLine};
    line.Announce();

    CommandMenu menu;
    menu.changeOptions = [&] {
        AskLineOptions(type, options, start);
        ModbusMasterSetLineOptions(line.Handle(), options);
    };
    menu.changeTimeouts = [&] {
        AskLineTimeouts(type, options, start);
        ModbusMasterSetLineOptions(line.Handle(), options);
    };
    MasterSession session{line, options};
    for (const auto group : {CounterCommands, WatchCommands, PollListCommands, RequestCommands}) {
        std::ranges::move(group(session), std::back_inserter(menu.commands));
    }
    line.Run(menu);
}

}  // namespace
}  // namespace velmora::probe

int main() {
    return velmora::probe::RunProbe({velmora::ModbusMasterSetLogProc}, velmora::probe::RunMasterProbe);
}
