#include "desktop/iec/compiler/link/call_tree.h"

#include <algorithm>

#include "platform/base/exception.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

// Instances multiply with every level of blocks within blocks.
constexpr std::int64_t kMaxBlockInstances = 65535;

using ArrayIndexes = std::unordered_map<std::int32_t, std::int32_t>;

ArrayIndexes IndexesById(const TDebugArrayPool& pool) {
    ArrayIndexes indexes;
    for (int index = 0; index < pool.GetCount(); ++index) indexes.emplace(pool.GetItem(index).id, index);
    return indexes;
}

// An array's address holds its ID up to here, and its position in its pool afterwards.
void NumberArrays(TUnitScope scope, const ArrayIndexes& globals) {
    const ArrayIndexes locals = IndexesById(*scope.unit.arrayPool);
    const auto renumber = [&](TIecValue& value) {
        VmAddress address = value.Get<VmAddress>();
        const ArrayIndexes& indexes = address.segment == kVmGlobalSegment ? globals : locals;
        const auto found = indexes.find(address.index);
        if (found == indexes.end()) {
            throw Exception{Format("Не удается получить описание массива %s"_cp, scope.unit.name)};
        }
        address.index = found->second;
        value.Set(address);
    };
    for (TCommand& command : scope.unit.code) {
        for (TOperand* const operand : {&command.src1, &command.src2, &command.dst}) {
            if (operand->IsArray()) renumber(operand->value);
        }
    }
    for (TDataSegmentVar& entry : scope.OwnSegment()) {
        if (entry.typeClass == tcArray) renumber(entry.value);
    }
}

// Gives its segment number.
std::int32_t AddSegmentInstance(TUnitScope scope) {
    std::vector<TSegmentInstance>& instances = scope.compiler.instances;
    const auto number = static_cast<std::int32_t>(instances.size());
    instances.push_back({.segment = scope.OwnSegment(), .arrayPool = scope.unit.arrayPool->Clone()});
    instances.back().segment[kVmSegmentBaseVar].value = MakeDintValue(number);
    return number;
}

// A block's instance comes just before those of the blocks it calls, so the offsets between them are the same in
// every instance, and one code serves them all.
void AddBlockSegments(TUnitScope caller, std::int32_t callerSegment) {
    for (TCalleeRef& callee : caller.unit.callees) {
        if (callee.unit->unitClass != ucBlock) continue;
        const TUnitScope block{caller.compiler, *callee.unit};
        const std::int32_t segment = AddSegmentInstance(block);
        callee.dsRelative = !caller.unit.IsProgram();
        callee.dsIndex = segment - callerSegment;
        AddBlockSegments(block, segment);
    }
}

void SetArrayBases(TCompiler& compiler) {
    std::int32_t base = 0;
    for (TSegmentInstance& instance : compiler.instances) {
        instance.segment[kVmArrayBaseVar].value = MakeDintValue(base);
        instance.arrayPool->Renumber(base);
        base += instance.arrayPool->GetCount();
    }
}

void PatchSetDs(TCompileUnitRec& unit) {
    for (TCommand& command : unit.code) {
        if (command.opcode != VmOpcode::SetDs) continue;
        const TCalleeRef& callee = unit.callees.at(command.src2.Number());
        command.src1 = MakeDintOperand(callee.dsRelative ? kVmLocalSegment : kVmGlobalSegment);
        command.src2 = MakeDintOperand(callee.dsIndex);
    }
}

}  // namespace

TCallTree::TCallTree(TCompileUnitRec& root) : root_{root} {
    Build(root);
}

TCallTree::Visit TCallTree::Build(TCompileUnitRec& unit) {
    const auto [known, isNew] = visits_.try_emplace(&unit);
    Visit& visit = known->second;
    if (visit.finished) return visit;
    if (!isNew) throw Exception{Format("Единица исполнения %s прямо или косвенно вызывает сама себя"_cp, unit.name)};

    reached_.push_back(&unit);
    for (const TCalleeRef& callee : unit.callees) {
        const Visit below = Build(*callee.unit);
        visit.depth = std::max(visit.depth, below.depth + 1);
        if (callee.unit->unitClass != ucBlock) continue;
        visit.blockInstances = std::min(visit.blockInstances + 1 + below.blockInstances, kMaxBlockInstances + 1);
    }
    visit.finished = true;
    return visit;
}

void TCallTree::LayOutStorage(TCompiler& compiler) const {
    if (visits_.at(&root_).blockInstances > kMaxBlockInstances) {
        throw Exception{Format("Число экземпляров функциональных блоков превышает %d"_cp, kMaxBlockInstances)};
    }
    const ArrayIndexes globalArrays = IndexesById(*root_.arrayPool);
    for (TCompileUnitRec* const unit : reached_) NumberArrays({compiler, *unit}, globalArrays);

    const std::int32_t programSegment = AddSegmentInstance({compiler, root_});
    AddFunctionSegments(compiler);
    compiler.observer.ShowDataSegmentList("DS List after Functions", compiler);
    AddBlockSegments({compiler, root_}, programSegment);
    compiler.observer.ShowDataSegmentList("DS List after Blocks", compiler);
    SetArrayBases(compiler);
    for (TCompileUnitRec* const unit : reached_) PatchSetDs(*unit);
}

void TCallTree::AddFunctionSegments(TCompiler& compiler) const {
    std::unordered_map<const TCompileUnitRec*, std::int32_t> segments;
    for (TCompileUnitRec* const unit : reached_) {
        if (unit->unitClass == ucFunction) segments.emplace(unit, AddSegmentInstance({compiler, *unit}));
    }
    for (TCompileUnitRec* const unit : reached_) {
        for (TCalleeRef& callee : unit->callees) {
            if (callee.unit->unitClass == ucFunction) callee.dsIndex = segments.at(callee.unit);
        }
    }
}

}  // namespace velmora
