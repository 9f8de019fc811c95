#include "desktop/iec/compiler/link/link.h"

#include <algorithm>
#include <span>
#include <unordered_map>

#include "platform/base/exception.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

void BuildExecInfo(TCompileUnitRec& unit, std::span<const TCommand> code) {
    std::vector<TExecEntry>& entries = unit.execInfo.entries;
    std::int32_t address = unit.codeBase;
    for (const TCommand& command : code) {
        if (entries.empty() || entries.back().sourcePos != command.sourcePos) {
            unit.execInfo.AddEntry({.sourcePos = command.sourcePos, .firstAddress = address});
        }
        ++entries.back().count;
        ++address;
    }
}

// The unit's commands move to the end of the joined code, which takes over the first unit's list when that has room
// for all: the program's, by far the longest, is then neither copied nor held twice. Gives the unit's part.
std::span<TCommand> JoinUnit(TCompiler& compiler, TCompileUnitRec& unit, std::size_t commandCount) {
    if (unit.code.at(0).label == 0) unit.code.front().label = compiler.NewLabel();
    const std::size_t first = compiler.code.size();
    const std::size_t count = unit.code.size();
    if (compiler.code.empty() && unit.code.capacity() >= commandCount) {
        compiler.code.swap(unit.code);
    } else {
        compiler.code.reserve(commandCount);
        compiler.code.insert(compiler.code.end(), unit.code.begin(), unit.code.end());
    }
    TCommandList{}.swap(unit.code);
    unit.codeBase = static_cast<std::int32_t>(first);
    const std::span code = std::span{compiler.code}.subspan(first, count);
    for (TCommand& command : code) {
        command.unitId = unit.unitId;
        command.language = unit.language;
    }
    BuildExecInfo(unit, code);
    return code;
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
    std::vector<std::span<TCommand>> parts;
    parts.reserve(compiler.units.size());
    for (const auto& unit : compiler.units) parts.push_back(JoinUnit(compiler, *unit, commandCount));

    compiler.observer.ShowCode("Code Before Call Adderesses Correction", compiler.code);
    for (std::size_t index = 0; index < parts.size(); ++index) {
        ResolveCalls(parts[index], *compiler.units[index]);
        ResolveLabels(parts[index], *compiler.units[index]);
    }
    compiler.observer.ShowCode("Code After Call Adderesses Correction", compiler.code);
}

}  // namespace velmora
