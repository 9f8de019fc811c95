#include "desktop/iec/compiler/optimizer/effects.h"

#include <algorithm>

#include "desktop/iec/compiler/commands/instruction_set.h"

namespace velmora {
namespace {

// Above the 32 bits of the index.
constexpr TLocation kLocalBit = TLocation{1} << 32;
constexpr TLocation kArrayBit = TLocation{1} << 33;

void Add(std::vector<TLocation>& list, const TOperand& operand) {
    if (operand.IsVar() || operand.IsArray()) list.push_back(LocationOf(operand));
}

// The variable of an array passes its elements.
void AddStackVars(std::vector<TLocation>& list, TUnitScope scope, int selector, int first, int count) {
    for (int index = first; index < first + count; ++index) {
        const TDataSegmentVar& entry = scope.Segment(selector)[index];
        Add(list, entry.typeClass == tcArray ? MakeArrayOperand(entry.value) : MakeVarOperand(selector, index));
    }
}

void AddGlobals(std::vector<TLocation>& list, const std::vector<TLocation>& locations) {
    std::ranges::copy_if(locations, std::back_inserter(list), [](TLocation place) { return (place & kLocalBit) == 0; });
}

void KeepDistinct(std::vector<TLocation>& list) {
    std::ranges::sort(list);
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

}  // namespace

TLocation LocationOf(const TOperand& operand) {
    const VmAddress address = operand.Address();
    return (operand.IsArray() ? kArrayBit : 0) | (address.segment != kVmGlobalSegment ? kLocalBit : 0) |
           static_cast<std::uint32_t>(address.index);
}

TAccesses TEffects::Of(const TCommand& command, TUnitScope scope) {
    TAccesses accesses;
    const auto [selector, index] = command.src1.Address();
    const int count = command.src2.Number();
    switch (command.opcode) {
        case VmOpcode::PushVars: AddStackVars(accesses.reads, scope, selector, index, count); break;
        case VmOpcode::PopVars: AddStackVars(accesses.writes, scope, selector, index - count + 1, count); break;
        case VmOpcode::Call:
            if (const auto target = command.src1.value.Get<VmCallTarget>(); target.kind.IsProgramCode()) {
                return GlobalsOf(*scope.unit.callees.at(target.number).unit);
            }
            break;
        default:
            Add(accesses.reads, command.src1);
            Add(accesses.reads, command.src2);
            Add(accesses.writes, command.dst);
            if (IsTimerCommand(command.opcode)) Add(accesses.writes, command.src1);
    }
    return accesses;
}

// The call tree has refused recursion by now.
const TAccesses& TEffects::GlobalsOf(TCompileUnitRec& callee) {
    if (const auto known = globals_.find(&callee); known != globals_.end()) return known->second;
    TAccesses globals;
    for (const TCommand& command : callee.code) {
        const TAccesses accesses = Of(command, {scope_.compiler, callee});
        AddGlobals(globals.reads, accesses.reads);
        AddGlobals(globals.writes, accesses.writes);
    }
    KeepDistinct(globals.reads);
    KeepDistinct(globals.writes);
    return globals_.emplace(&callee, std::move(globals)).first->second;
}

}  // namespace velmora
