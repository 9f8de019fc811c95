// The scheme's run-time side: binding of variables to points, the refresh and animation lists, call parameters.
#include <cstring>

#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/scheme/scheme.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::int32_t kValueField = 44;

std::string ParamKindName(std::uint8_t kind) {
    return kind <= static_cast<std::uint8_t>(TSchemeDataSourceKind::skEdit)
               ? SourceKindToText(static_cast<TSchemeDataSourceKind>(kind))
               : std::string{"(неизвестно)"_cp};
}

}  // namespace

void TCustomScheme::BindSchemeVars(TSchemeVarList& list) {
    for (TSchemeVar* const var : list.Vars()) {
        var->binding = {};
        switch (var->VarDataType()) {
            case TSchemeVarDataType::vdtLink: {
                if (var->PointId() == 0) {
                    LogWarningFmt("Предупреждение: переменная %s.%s не связана с точкой"_cp, UnitName(), var->Name());
                    break;
                }
                const auto point = FindPoint(var->PointId(), kValueField);
                if (!point) {
                    LogWarningFmt("Предупреждение: переменная %s.%s - неправильный идентификатор точки (%d)"_cp,
                                  UnitName(), var->Name(), var->PointId());
                    break;
                }
                var->binding = {.pointNumber = point->pointNumber,
                                .word = static_cast<std::uint16_t>(point->type),
                                .kind = TSchemeVarDataType::vdtLink};
                break;
            }
            case TSchemeVarDataType::vdtConst: var->binding.kind = TSchemeVarDataType::vdtConst; break;
            default: break;
        }
    }
}

void TCustomScheme::CollectRefreshObjects(TComponent& component) {
    if (auto* const refreshed = dynamic_cast<ISchemeRefresh*>(&component)) {
        refreshed->Prepare();
        if (refreshed->WantsRefresh()) refreshList.push_back({&component, refreshed});
    }
    if (auto* const animated = dynamic_cast<IAnimated*>(&component)) animationList.push_back({&component, animated});
    for (TComponent* const owned : TComponentList{component.Components()}) CollectRefreshObjects(*owned);
}

void TCustomScheme::PrepareRunTime() {
    refreshList.clear();
    animationList.clear();
    if (!IsRunTime()) return;
    BindSchemeVars(GetInVars());
    BindSchemeVars(GetLocalVars());
    CollectRefreshObjects(*this);
}

void TCustomScheme::Refresh() {
    if (!IsRunTime()) return;
    const Pin pin{*this};
    for (const TListed<ISchemeRefresh>& listed : refreshList) {
        if (!listed.component) continue;
        listed.object->Refresh();
        if (IsDestroying()) return;
    }
}

void TCustomScheme::AnimateStep() {
    if (!IsRunTime()) return;
    for (const TListed<IAnimated>& listed : animationList) {
        if (listed.component) listed.object->AnimateStep();
    }
}

void TCustomScheme::ApplyCallParams(std::string_view block) {
    const std::size_t count = block.size() / sizeof(TSchemeCallParamRec);
    for (std::size_t i = 0; i < count; ++i) {
        TSchemeCallParamRec row;
        std::memcpy(&row, block.data() + i * sizeof row, sizeof row);
        if (row.ignored != 0 || row.kind == 0 || row.linkId <= 0) continue;
        TSchemeVarList& inputs = GetInVars();
        const int index = inputs.IndexOfVarId(row.linkId);
        if (index < 0) continue;
        TSchemeVar& var = inputs.GetVar(index);
        const auto refuse = [&] {
            LogWarningFmt(
                "Предупреждение: переменная %s.%s - тип параметра вызова мнемосхемы (тип %s) не соответствует типу "
                "переменной (тип %s); параметр проигнорирован."_cp,
                UnitName(), var.Name(), ParamKindName(row.kind), VarDataTypeToText(var.VarDataType()));
        };
        if (row.kind == kCallParamPoint) {
            if (var.VarDataType() != TSchemeVarDataType::vdtLink) {
                refuse();
                continue;
            }
            var.SetPointId(row.pointId);
        } else if (row.kind == kCallParamConst) {
            if (var.VarDataType() != TSchemeVarDataType::vdtConst) {
                refuse();
                continue;
            }
            const auto type = static_cast<TBasicType>(row.valueType);
            TBasicValue value = row.Value();
            if (type != var.ValueType()) {
                value = ConvertBasicValueDef(type, var.ValueType(), value);
                LogWarningFmt(
                    "Предупреждение: переменная %s.%s - значение параметра вызова (тип данных %s) преобразовано к "
                    "типу переменной (тип данных %s)."_cp,
                    UnitName(), var.Name(), BasicTypeToStrDef(row.valueType),
                    BasicTypeToStrDef(static_cast<int>(var.ValueType())));
            }
            var.SetValue(value);
        }
    }
}

}  // namespace velmora
