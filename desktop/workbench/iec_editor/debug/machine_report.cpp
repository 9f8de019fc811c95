#include "desktop/workbench/iec_editor/debug/machine_report.h"

#include "desktop/iec/compiler/commands/listing.h"
#include "desktop/iec/model/editing/editor_defaults.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

const std::string_view kStateNames[kMachineStateRows] = {
    "Адрес текущей команды"_cp, "Указатель стека вызовов"_cp, "Указатель стека параметров"_cp, "Регистр флагов"_cp,
    "Сегменты переменных"_cp,   "Последняя ошибка"_cp,        "Адрес последней ошибки"_cp,     "Параметр ошибки 1"_cp,
    "Параметр ошибки 2"_cp,     "Макс. число команд"_cp,      "Исполнено команд за цикл"_cp,   "Причина остановки"_cp,
};
constexpr int kPositionedRows = 5;  // the registers mean something only while the debugger stands on a command

constexpr std::uint32_t kZeroFlag = 0x1;
constexpr std::uint32_t kCarryFlag = 0x2;

}  // namespace

std::string_view MachineStateName(int row) {
    return row >= 0 && row < kMachineStateRows ? kStateNames[row] : std::string_view{};
}

std::string MachineStateValue(const TDebugger& debugger, int row) {
    const TLocalDebugVM* const host = debugger.Host();
    if (host == nullptr || !host->HasMachine() || row < 0 || row >= kMachineStateRows) return {};
    if (row < kPositionedRows && !debugger.Positioned()) return {};
    const auto flags = static_cast<std::uint32_t>(host->GetFlags());
    switch (row) {
        case 0: return CodeAddrToStr(host->GetCP());
        case 1: return std::to_string(host->GetCSP());
        case 2: return std::to_string(host->GetPSP());
        case 3: return Format("ZF = %d, CF = %d", (flags & kZeroFlag) != 0 ? 1 : 0, (flags & kCarryFlag) != 0 ? 1 : 0);
        case 4: return Format("GDS: 0, LDS: %d", VmGetRegisters(*host->Machine()).ds);
        case 5: return VmErrorText(host->GetLastError(), true);
        case 6: return CodeAddrToStr(host->GetErrorAddr());
        case 7: return std::to_string(host->GetErrorParam1());
        case 8: return std::to_string(host->GetErrorParam2());
        case 9: return std::to_string(host->GetCommandLimit());
        case 10: return std::to_string(host->GetCommandCount());
        default: return Format("%s (код %d)"_cp, VmStopReasonText(host->GetStopReason()), host->GetStopReason());
    }
}

std::vector<std::string> CommandLines(const TDebugger& debugger) {
    std::vector<std::string> lines;
    const TLocalDebugVM* const host = debugger.Host();
    if (host == nullptr) return lines;
    // The listing names callees by the units of the image.
    std::vector<SicUnitRecord> units;
    for (const TDebuggerItem& unit : debugger.Units()) {
        units.push_back({unit.unitId, SicText<79>::Of(unit.name), unit.language, unit.firstAddress});
    }
    const TListingNames names{.units = units, .types = debugger.Types()};
    const std::span<const VmCommand> code = host->GetCode();
    lines.reserve(code.size());
    for (std::size_t i = 0; i < code.size(); ++i) {
        lines.push_back(CodeAddrToStr(static_cast<int>(i)) + ": " + CommandToText(code[i], 0, false, names));
    }
    return lines;
}

int FindCommandLine(const std::vector<std::string>& lines, std::string_view text, bool matchCase, bool down, int from) {
    const std::string wanted = matchCase ? std::string{text} : ToUpper(text);
    const int count = static_cast<int>(lines.size());
    const int step = down ? 1 : -1;
    for (int i = from + step; i >= 0 && i < count; i += step) {
        const std::string& line = lines[static_cast<std::size_t>(i)];
        if ((matchCase ? line : ToUpper(line)).find(wanted) != std::string::npos) return i;
    }
    return -1;
}

std::string MachineStateReport(const TDebugger& debugger, std::string_view programName, std::string_view reportTime) {
    constexpr std::string_view kIndent = "     ";
    std::string text = "** Virtual Machine State\r\n";
    text += Format("%sReport Time: %s\r\n", kIndent, reportTime);
    text += Format("%sExecuting Program: %s\r\n", kIndent, programName);
    text += "\r\n** Call Stack:\r\n";
    const std::vector<TDebugStackLine> calls = debugger.GetCallStack();
    for (const TDebugStackLine& line : calls) text += std::string{kIndent} + line.text + "\r\n";
    if (calls.empty()) text += std::string{kIndent} + "<Empty>\r\n";
    text += "\r\n** Param Stack:\r\n";
    const std::vector<TDebugStackLine> params = debugger.GetParamStack();
    for (std::size_t i = 0; i < params.size(); ++i) {
        text += Format("%s%d: %s\r\n", kIndent, static_cast<int>(i), ParamStackCellToStr(params[i].object));
    }
    if (params.empty()) text += std::string{kIndent} + "<Empty>\r\n";
    text += "\r\n** Virtual Machine Params:\r\n";
    for (int row = 0; row < kMachineStateRows; ++row) {
        text += Format("%s%s: %s\r\n", kIndent, MachineStateName(row), MachineStateValue(debugger, row));
    }
    return text;
}

}  // namespace velmora
