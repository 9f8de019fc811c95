#include "desktop/iec/compiler/link/unused_vars.h"

#include <array>
#include <unordered_map>
#include <unordered_set>

#include "desktop/iec/compiler/core/segments.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

// The bits of an entry's usageState.
constexpr std::uint8_t kWasRead = 1;
constexpr std::uint8_t kWasWritten = 2;

std::vector<TUnitScope> UserUnits(TCompiler& compiler) {
    std::vector<TUnitScope> scopes;
    for (const auto& unit : compiler.units) {
        if (!unit->IsLibraryUnit()) scopes.push_back({compiler, *unit});
    }
    return scopes;
}

// The entries that the operands of one unit name. It holds while no segment changes its size.
class OperandEntries {
public:
    explicit OperandEntries(TUnitScope scope) : scope_{scope} {
        for (const int selector : {kVmGlobalSegment, kVmLocalSegment}) {
            for (TDataSegmentVar& entry : scope.Segment(selector)) {
                if (entry.typeClass == tcArray) arrays_[selector].emplace(entry.value.Get<VmAddress>().index, &entry);
            }
        }
    }

    // Null for a constant. `offset` gives a neighbour of a variable.
    TDataSegmentVar* Of(const TOperand& operand, int offset = 0) const {
        const VmAddress address = operand.Address();
        if (operand.IsVar()) return &scope_.Segment(address.segment)[address.index + offset];
        if (!operand.IsArray()) return nullptr;
        const auto& arrays = arrays_.at(address.segment);
        const auto found = arrays.find(address.index);
        return found == arrays.end() ? nullptr : found->second;
    }

private:
    const TUnitScope scope_;
    std::array<std::unordered_map<std::int32_t, TDataSegmentVar*>, 2> arrays_;
};

void CountCommand(const TCommand& command, const OperandEntries& entries) {
    const auto count = [&entries](std::int32_t TDataSegmentVar::*counter, const TOperand& operand, int offset = 0) {
        if (TDataSegmentVar* const entry = entries.Of(operand, offset)) ++(entry->*counter);
    };
    constexpr auto kRead = &TDataSegmentVar::readCount;
    constexpr auto kWrite = &TDataSegmentVar::writeCount;

    if (command.opcode == VmOpcode::PushVars) {
        for (int cell = 0; cell < command.src2.Number(); ++cell) count(kRead, command.src1, cell);
    } else if (command.opcode == VmOpcode::PopVars) {
        for (int cell = 0; cell < command.src2.Number(); ++cell) count(kWrite, command.src1, -cell);
    } else {
        count(kRead, command.src1);
        count(kRead, command.src2);
        // A timer command acts even if nobody wants its result, so it must not pass for a dead store.
        count(VmGetOpcodeInfo(command.opcode).form == VmCommandForm::Timer ? kRead : kWrite, command.dst);
    }
}

void CountUses(TCompiler& compiler, bool recordUsage) {
    const std::vector<TUnitScope> units = UserUnits(compiler);
    for (const TUnitScope scope : units) {
        for (TDataSegmentVar& entry : scope.OwnSegment()) {
            const bool bindingCounts = scope.unit.IsProgram() && IsBoundToPoint(entry);
            entry.readCount = bindingCounts && (entry.pointAccess & kPointAccessRead) != 0 ? 1 : 0;
            entry.writeCount = bindingCounts && (entry.pointAccess & kPointAccessWrite) != 0 ? 1 : 0;
        }
    }
    for (const TUnitScope scope : units) {
        const OperandEntries entries{scope};
        for (const TCommand& command : scope.unit.code) CountCommand(command, entries);
    }
    if (!recordUsage) return;
    for (const TUnitScope scope : units) {
        for (TDataSegmentVar& entry : scope.OwnSegment()) {
            entry.usageState = (entry.readCount > 0 ? kWasRead : 0) | (entry.writeCount > 0 ? kWasWritten : 0);
        }
    }
}

bool MustStay(const TDataSegmentVar& entry, int index, TCompilerParams params) {
    if (index < kFirstTemporary || entry.readCount > 0 || entry.writeCount > 0) return true;
    if (params.Has(cpLeaveAutoFbdVars) && entry.name.starts_with("%FBD_")) return true;
    return entry.varClass == vcLocal ? params.Has(cpComplexVarDelete) : entry.varClass != vcGlobal;
}

void ReportRemoved(const TDataSegmentVar& entry, std::string_view unitName) {
    const char first = entry.name.empty() ? '\0' : ToUpperAscii(entry.name.front());
    if (entry.typeClass == tcBlock || first < 'A' || first > 'Z') return;

    const std::string path = Format("%s.%s", unitName, entry.name);
    if (entry.usageState == 0) {
        AddWarningMessage(Format("Переменная %s объявлена, но нигде не используется"_cp, path));
    } else if (entry.usageState == kWasWritten) {
        AddHintMessage(Format("Переменная %s - Значение, присвоенное переменной нигде не используется"_cp, path));
    } else {
        AddHintMessage(Format("Переменная %s удалена оптимизатором"_cp, path));
    }
}

// Gives the new index of each entry that stays, by its old one.
std::vector<std::int32_t> CutSegment(TUnitScope scope) {
    TDataSegment& segment = scope.OwnSegment();
    TDataSegment kept{0, segment.Name()};
    std::vector<std::int32_t> newIndexes;
    for (int index = 0; index < segment.Count(); ++index) {
        newIndexes.push_back(kept.Count());
        if (MustStay(segment[index], index, scope.compiler.params)) {
            kept.Add(std::move(segment[index]));
        } else {
            ReportRemoved(segment[index], scope.unit.name);
        }
    }
    segment = std::move(kept);
    return newIndexes;
}

void RemapOperands(TCommandList& code, int selector, const std::vector<std::int32_t>& newIndexes) {
    for (TCommand& command : code) {
        for (TOperand* const operand : {&command.src1, &command.src2, &command.dst}) {
            if (!operand->IsVar() || operand->Address().segment != selector) continue;
            operand->value.Set(VmAddress{.segment = selector, .index = newIndexes.at(operand->Address().index)});
        }
    }
}

void DropUnusedArrays(TUnitScope scope) {
    std::unordered_set<std::int32_t> used;
    for (const TDataSegmentVar& entry : scope.OwnSegment()) {
        if (entry.typeClass == tcArray) used.insert(entry.value.Get<VmAddress>().index);
    }
    TDebugArrayPool& pool = *scope.unit.arrayPool;
    for (int index = pool.GetCount() - 1; index >= 0; --index) {
        if (!used.contains(pool.GetItem(index).id)) pool.Delete(index);
    }
}

void ShowUnits(TCompiler& compiler, std::string_view moment) {
    TCompileObserver& observer = compiler.observer;
    observer.ShowDataSegment(Format("GlobalDS %s Cut Unused Vars", moment), compiler.globalDS);
    for (const TUnitScope scope : UserUnits(compiler)) {
        const TCompileUnitRec& unit = scope.unit;
        observer.ShowCode(Format("%s: Code %s Cut Unused Vars", unit.name, moment), unit.code);
        observer.ShowDataSegment(Format("%s: LocalDS %s Cut Unused Vars", unit.name, moment), unit.localDS);
    }
}

// True if anything went. The counts stay in the entries.
bool CutUnusedVars(TCompiler& compiler, bool isFirstCut) {
    ShowUnits(compiler, "Before");
    CountUses(compiler, isFirstCut);
    const std::vector<TUnitScope> units = UserUnits(compiler);
    bool changed = false;
    for (const TUnitScope scope : units) {
        const std::vector<std::int32_t> newIndexes = CutSegment(scope);
        changed |= std::ssize(newIndexes) != scope.OwnSegment().Count();
        if (scope.unit.IsProgram()) {
            for (const TUnitScope user : units) RemapOperands(user.unit.code, kVmGlobalSegment, newIndexes);
        } else {
            RemapOperands(scope.unit.code, kVmLocalSegment, newIndexes);
        }
        DropUnusedArrays(scope);
    }
    ShowUnits(compiler, "After");
    return changed;
}

bool IsDeadStore(const TDataSegmentVar* target) {
    if (target == nullptr || target->readCount != 0 || target->writeCount != 1) return false;
    return !IsBoundToPoint(*target) || (target->pointAccess & kPointAccessWrite) == 0;
}

bool DeleteDeadStores(TCompiler& compiler) {
    bool changed = false;
    for (const TUnitScope scope : UserUnits(compiler)) {
        const OperandEntries entries{scope};
        // Backwards, so that a chain of stores that only feed each other goes in one round.
        for (auto command = scope.unit.code.rbegin(); command != scope.unit.code.rend(); ++command) {
            if (!IsDeadStore(entries.Of(command->dst))) continue;
            for (const TOperand* const source : {&command->src1, &command->src2}) {
                if (source->IsVar()) --entries.Of(*source)->readCount;
            }
            ClearCommand(*command);
            changed = true;
        }
    }
    return changed;
}

}  // namespace

void RemoveUnusedVars(TCompiler& compiler) {
    bool changed = CutUnusedVars(compiler, true);
    if (!compiler.params.Has(cpComplexVarDelete)) return;
    while (DeleteDeadStores(compiler) || changed) changed = CutUnusedVars(compiler, false);
}

}  // namespace velmora
