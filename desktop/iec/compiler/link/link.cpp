#include "desktop/iec/compiler/link/link.h"

#include <algorithm>
#include <span>
#include <unordered_map>

#include "platform/base/exception.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

void BuildExecInfo(TCompileUnitRec& unit) {
    std::vector<TExecEntry>& entries = unit.execInfo.entries;
    std::int32_t address = unit.codeBase;
    for (const TCommand& command : unit.code) {
        if (entries.empty() || entries.back().sourcePos != command.sourcePos) {
            unit.execInfo.AddEntry({.sourcePos = command.sourcePos, .firstAddress = address});
        }
        ++entries.back().count;
        ++address;
    }
}

void AppendUnit(TCompiler& compiler, TCompileUnitRec& unit) {
    unit.codeBase = static_cast<std::int32_t>(compiler.code.size());
    if (unit.code.at(0).label == 0) unit.code.front().label = compiler.NewLabel();
    for (TCommand& command : unit.code) {
        command.unitId = unit.unitId;
        command.language = unit.language;
    }
    compiler.code.insert(compiler.code.end(), unit.code.begin(), unit.code.end());
    BuildExecInfo(unit);
}

void ResolveCalls(std::span<TCommand> code, const TCompileUnitRec& unit) {
    for (TCommand& command : code) {
        VmCallTarget target = command.src1.value.Get<VmCallTarget>();
        if (command.opcode != VmOpcode::Call || !target.kind.IsProgramCode()) continue;
        target.number = unit.callees.at(target.number).unit->codeBase;
        command.src1.value.Set(target);
    }
}

// A jump reaches the labels of its own unit only; of two commands with one label, the first.
void ResolveLabels(std::span<TCommand> code, const TCompileUnitRec& unit) {
    std::unordered_map<std::int32_t, std::int32_t> addresses;
    std::int32_t address = unit.codeBase;
    for (TCommand& command : code) {
        if (command.label != 0) command.label = addresses.try_emplace(command.label, address).first->second;
        ++address;
    }
    for (TCommand& command : code) {
        if (!HasJumpTarget(command)) continue;
        const auto found = addresses.find(JumpTarget(command));
        if (found == addresses.end()) {
            throw Exception{Format("Internal Error. Unknown JUMP Label (@%d)", JumpTarget(command))};
        }
        SetJumpTarget(command, found->second);
    }
}

}  // namespace

void LinkProgram(TCompiler& compiler) {
    std::ranges::rotate(compiler.units, compiler.units.end() - 1);
    TCommandList& programCode = compiler.units.front()->code;
    programCode.insert(programCode.begin(), NewCodeVersion());
    std::size_t commandCount = 0;
    for (const auto& unit : compiler.units) commandCount += unit->code.size();
    compiler.code.reserve(commandCount);
    for (const auto& unit : compiler.units) AppendUnit(compiler, *unit);

    compiler.observer.ShowCode("Code Before Call Adderesses Correction", compiler.code);
    for (const auto& unit : compiler.units) {
        const std::span code = std::span{compiler.code}.subspan(unit->codeBase, unit->code.size());
        ResolveCalls(code, *unit);
        ResolveLabels(code, *unit);
    }
    compiler.observer.ShowCode("Code After Call Adderesses Correction", compiler.code);
}

}  // namespace velmora
