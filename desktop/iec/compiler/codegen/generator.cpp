#include "desktop/iec/compiler/codegen/generator.h"

#include "desktop/iec/compiler/codegen/statements.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

using Op = VmOpcode;

// Growing the list of a large unit step by step would take longer than generating its code.
constexpr std::size_t kAmpleCommandsPerStatement = 16;

TOperand BoolConst(bool value) {
    return MakeConstOperand(MakeBoolValue(value), kBoolType);
}

// Leaves the input TRUE only in the call in which it has changed in the watched direction.
void EmitEdgeDetection(TCodeWriter& out, int index, bool rising) {
    const int memoryIndex = AddBoolVar(out.scope.OwnSegment(), Format(rising ? "/R_%d" : "\\F_%d", index), !rising);
    const TOperand input = out.OwnVar(index, kBoolType);
    const TOperand memory = out.OwnVar(memoryIndex, kBoolType);
    const std::int32_t noEdge = out.NewLabel();
    const std::int32_t done = out.NewLabel();

    out.Emit(NewIf(!rising, input, noEdge));
    out.Emit(NewIf(rising, memory, noEdge));
    out.Emit(NewMov(memory, input));
    out.Emit(NewMov(input, BoolConst(true)));
    out.EmitJump(Op::Jmp, done);
    out.Emit(NewMov(memory, input), noEdge);
    out.Emit(NewMov(input, BoolConst(false)));
    out.PlaceLabel(done);
}

void EmitInputs(TCodeWriter& out) {
    const TDataSegment& segment = out.scope.unit.localDS;
    const TVarRange inputs = FindInputVars(segment);
    if (inputs.count == 0) return;
    const int end = inputs.first + inputs.count;
    out.Emit(NewPopVars(out.OwnVar(end - 1), inputs.count));
    for (int index = inputs.first; index < end; ++index) {
        const TPinParam pin = segment[index].pinParam;
        if (pin == TPinParam::RisingEdge || pin == TPinParam::FallingEdge) {
            EmitEdgeDetection(out, index, pin == TPinParam::RisingEdge);
        }
    }
}

// The value is loaded again only where it differs from the element before.
void InitUnitArray(TCodeWriter& out, const TDataSegmentVar& entry) {
    const TDebugArrayPool& pool = *out.scope.unit.arrayPool;
    const TDebugArrayRecord& array = pool.GetItem(pool.IndexOfId(entry.value.Get<VmAddress>().index));
    const IecTypeNo elementType = out.scope.Types().GetRootTypeNo(array.elementTypeNo);
    const TOperand carrier = out.OwnVar(kFirstTemporary, elementType);
    TOperand loaded;
    for (std::int32_t offset = 0; offset < array.ElementCount(); ++offset) {
        const TOperand value = MakeConstOperand(array.cells[offset], elementType);
        if (!SameOperand(value, loaded)) out.Emit(NewMov(carrier, value));
        loaded = value;
        out.Emit(NewAput(MakeArrayOperand(entry.value), MakeDintOperand(offset), carrier));
    }
}

// A function remembers nothing from one call to the next.
void InitUnitVariables(TCodeWriter& out) {
    const TDataSegment& segment = out.scope.unit.localDS;
    for (int index = kFirstUnitVar; index < segment.Count(); ++index) {
        const TDataSegmentVar& entry = segment[index];
        if (entry.varClass == vcIn) continue;
        const IecTypeNo typeNo = out.MachineType(entry.typeNo);
        if (entry.typeClass == tcArray) {
            InitUnitArray(out, entry);
        } else if (IsValueType(typeNo)) {
            out.Emit(NewMov(out.OwnVar(index), MakeConstOperand(entry.value, typeNo)));
        }
    }
}

void EmitPrologue(TCodeWriter& out) {
    const TCompileUnitRec& unit = out.scope.unit;
    if (unit.readsPoints || unit.IsProgram()) out.Emit(NewLoadPoints(out.scope.OwnSelector()));
    EmitInputs(out);
    if (unit.unitClass == ucFunction) InitUnitVariables(out);
}

// Whichever command comes first must have a label, for ReturnsToEpilogue.
void EmitEpilogue(TCodeWriter& out) {
    const TCompileUnitRec& unit = out.scope.unit;
    const TVarRange outputs = FindOutputVars(unit.localDS);
    if (outputs.count > 0) out.Emit(NewPushVars(out.OwnVar(outputs.first), outputs.count), out.NewLabel());
    if (unit.writesPoints || unit.IsProgram()) out.Emit(NewSavePoints(out.scope.OwnSelector()), out.NewLabel());
    if (unit.endPos >= 0) out.SetPosition(unit.endPos);
    out.Emit(NewCommand(Op::Ret), out.NewLabel());
}

bool GenerateUnitBody(TCodeWriter& out) {
    out.scope.unit.code.reserve(out.scope.unit.tree->body.size() * kAmpleCommandsPerStatement);
    EmitPrologue(out);
    bool ok = true;
    // A statement's nodes are freed once its commands are made: nothing reads them again, and the memory serves
    // what follows.
    for (TNodePtr& statement : out.scope.unit.tree->body) {
        ok &= Attempt([&] { GenerateStatement(out, *statement, kFirstTemporary); });
        statement.reset();
    }
    out.scope.unit.tree.reset();
    if (ok) EmitEpilogue(out);
    if (out.scope.OwnSegment().Count() <= kMaxSegmentVars) return ok;
    AddErrorMessage(Format("Слишком много переменных в %s (допустимо: %d)"_cp, out.scope.unit.name, kMaxSegmentVars));
    return false;
}

VmCallType LibraryOf(TUnitKind kind) {
    if (kind == ukStd) return VmCallType::Standard;
    return kind == ukVelLib ? VmCallType::Host : VmCallType::External;
}

// The routine finds its parameters in the instance's segment, right after the base cells.
void GenerateLibraryWrapper(TCodeWriter& out) {
    constexpr std::uint8_t kFirstParameter = std::size(kSegmentBaseVars);
    const TCompileUnitRec& unit = out.scope.unit;
    const auto inputs = static_cast<std::uint8_t>(unit.unitTemplate->Inputs().GetCount());
    const auto outputs = static_cast<std::uint8_t>(unit.unitTemplate->Outputs().GetCount());
    const VmCallClass callClass = unit.unitClass == ucFunction ? VmCallClass::Stack : VmCallClass::Segment;

    if (inputs > 0) out.Emit(NewPopVars(out.OwnVar(kFirstParameter + inputs - 1), inputs));
    out.Emit(NewCall({.number = unit.libId, .kind = VmCallKind::Of(callClass, LibraryOf(unit.unitKind))},
                     {.first = kFirstParameter, .inputs = inputs, .outputs = outputs}));
    if (outputs > 0) out.Emit(NewPushVars(out.OwnVar(kFirstParameter + inputs), outputs));
    out.Emit(NewCommand(Op::Ret));
}

}  // namespace

bool GenerateUnitCode(TUnitScope scope) {
    TCodeWriter out{scope};
    if (!scope.unit.IsLibraryUnit()) return GenerateUnitBody(out);
    GenerateLibraryWrapper(out);
    return true;
}

}  // namespace velmora
