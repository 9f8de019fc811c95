#include "desktop/iec/compiler/core/segments.h"

namespace velmora {
namespace {

TIecValue InitialValue(const TCustomDeclaration& declaration, const TDataSegmentVar& entry) {
    const TCustomInitValue& holder = declaration.InitValue();
    switch (entry.typeClass) {
        case tcBasic: return CopyTypedValue(holder.GetValue(), entry.typeNo);
        case tcEnum:
        case tcSubrange: return MakeDintValue(holder.GetOrdValue());
        case tcArray: {
            const std::int32_t selector = entry.varClass == vcGlobal ? kVmGlobalSegment : kVmLocalSegment;
            return TIecValue::Of(VmAddress{.segment = selector, .index = holder.PoolId()});
        }
        default: return {};
    }
}

}  // namespace

TDataSegment BuildUnitSegment(const TCustomUnitTemplate& unit, const TCompileTypes& types) {
    const auto classOf = [&unit](TVarClass own) { return unit.UnitClass() == ucProgram ? vcGlobal : own; };
    TDataSegment segment{0, unit.UnitName()};
    for (const std::string_view name : kSegmentBaseVars) {
        segment.Add(NewSegmentVar(classOf(vcLocal), name, kDintType, tcBasic));
    }
    // They count as global everywhere, which lets the unused ones go whatever the options.
    for (int number = 1; number <= kTemporaryCount; ++number) {
        segment.Add(NewSegmentVar(vcGlobal, "%R_" + std::to_string(number), kDintType, tcBasic));
    }
    const auto addAll = [&](const TVarList& list, TVarClass own) {
        for (const TCustomVar* const variable : list.Items()) {
            TDataSegmentVar entry = DeclaredSegmentVar(*variable, classOf(own), types);
            entry.pinParam = variable->PinParam();
            segment.Add(std::move(entry));
        }
    };
    addAll(unit.Inputs(), vcIn);
    addAll(unit.Outputs(), vcOut);
    addAll(unit.Locals(), vcLocal);
    return segment;
}

TDataSegmentVar NewSegmentVar(TVarClass varClass, std::string_view name, IecTypeNo typeNo, TTypeClass typeClass) {
    return {.typeNo = typeNo, .typeClass = typeClass, .name = std::string{name}, .varClass = varClass};
}

TDataSegmentVar DeclaredSegmentVar(const TCustomDeclaration& declaration, TVarClass varClass,
                                   const TCompileTypes& types) {
    const TCompileType* const type = types.FindType(declaration.TypeNo());
    if (type == nullptr) ThrowUnknownTypeNo(declaration.TypeNo());

    TDataSegmentVar entry = NewSegmentVar(varClass, declaration.GetItemName(), type->typeNo, type->typeClass);
    entry.value = InitialValue(declaration, entry);
    if (declaration.IsPointLinkComplete()) {
        entry.pointId = declaration.PointId();
        entry.pointField = static_cast<std::int16_t>(declaration.PointField());
        entry.pointAccess = static_cast<std::uint8_t>(declaration.PointAccess());
    }
    return entry;
}

TIecValue CopyTypedValue(const TIecValue& value, IecTypeNo typeNo) {
    switch (typeNo) {
        case kBoolType: return MakeBoolValue(value.Get<bool>());
        case kIntType: return MakeIntValue(value.Get<std::int16_t>());
        case kDintType: return MakeDintValue(value.Get<std::int32_t>());
        case kRealType: return MakeRealValue(value.Get<float>());
        case kLrealType:
        case kTimeType:
        case kDateTimeType: return MakeLrealValue(value.Get<double>());
        default: return {};
    }
}

}  // namespace velmora
