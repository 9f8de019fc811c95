#include "desktop/workbench/mimic_designer/dialogs/condition_params.h"

#include "desktop/mimic/scheme/scheme_vars.h"
#include "platform/base/format.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

using K = TSchemeDataSourceKind;

constexpr std::string_view kNoSourcePoint = "- Не выбрана точка источника данных."_cp;
constexpr std::string_view kNoSourceVar = "- Не выбрана переменная источника данных."_cp;
constexpr std::string_view kNoSourceField = "- Не выбрано поле точки источника данных."_cp;
constexpr std::string_view kZeroMask = "- Указана нулевая маска (любое значение превратится в нуль)."_cp;

// Runs the item's setters inside one update, so that the item reports one change at the end.
template <class Item, class Apply>
void InOneUpdate(Item& item, Apply&& apply) {
    item.BeginUpdate();
    try {
        apply();
    } catch (...) {
        item.EndUpdate();
        throw;
    }
    item.EndUpdate();
}

void AddUnknownSourceVarType(TConditionChecker& checker, const TSchemeVar& var) {
    // A finding without the dash, as the users know it.
    checker.AddWarning(Format("Переменная источника данных \"%s\" имеет неизвестный тип данных."_cp, var.VarName()));
}

// A point or a variable as the source of a condition; `field` 0 means none was chosen. `srcType` becomes the
// source's type when it can be told, and stays 0 otherwise.
bool CheckPointOrVarSource(TConditionChecker& checker, K kind, std::string_view point, std::string_view varName,
                           std::int32_t field, bool warnNoField, std::int32_t& srcType) {
    srcType = 0;
    if (kind == K::skPoint) {
        std::int32_t pointId = 0;
        if (Trim(point).empty())
            checker.AddWarning(std::string{kNoSourcePoint});
        else if (!checker.CheckPointName(point, true, TCheckField::SrcPoint, pointId))
            return false;
        if (warnNoField && field == 0) checker.AddWarning(std::string{kNoSourceField});
        if (pointId > 0 && field != 0)
            return checker.CheckPointFieldType(pointId, field, true, TCheckField::SrcPoint, srcType);
        return true;
    }
    if (kind != K::skVar) return true;
    TSchemeVar* var = nullptr;
    if (Trim(varName).empty())
        checker.AddWarning(std::string{kNoSourceVar});
    else if (!checker.CheckVarName(varName, true, TCheckField::SrcVar, var))
        return false;
    if (warnNoField && field == 0) checker.AddWarning(std::string{kNoSourceField});
    if (var == nullptr) return true;
    switch (var->VarDataType()) {
        case TSchemeVarDataType::vdtEmpty: AddUnknownSourceVarType(checker, *var); return true;
        case TSchemeVarDataType::vdtLink:
            if (var->PointId() <= 0 || field == 0) return true;
            return checker.CheckVarType(*var, field, true, TCheckField::SrcVar, srcType);
        case TSchemeVarDataType::vdtConst: return checker.CheckVarType(*var, field, true, TCheckField::SrcVar, srcType);
    }
    return true;
}

// What a source of `srcType` gives an element or a destination of `dstType`: refused when it does not convert,
// a finding when it converts with loss.
bool CheckConversion(TConditionChecker& checker, std::int32_t srcType, std::int32_t dstType, TCheckField field) {
    if (srcType == 0 || dstType == 0) return true;
    const int kind = GetTypeConversionKind(srcType, dstType);
    if (kind == 0) {
        return checker.SetError(Format("Типы данных источника (%s) и приемника (%s) не совместимы."_cp,
                                       BasicTypeToStrDef(srcType), BasicTypeToStrDef(dstType)),
                                field);
    }
    if (kind == 1) {
        checker.AddWarning(
            Format("- Данные источника типа %s будут преобразованы к типу приемника %s с потерей точности."_cp,
                   BasicTypeToStrDef(srcType), BasicTypeToStrDef(dstType)));
    }
    return true;
}

bool CheckMask(TConditionChecker& checker, std::string_view text, std::int32_t srcType, std::uint32_t& mask) {
    std::int32_t value = 0;
    if (!checker.CheckIntEdit(text, TCheckField::IntMask, value)) return false;
    mask = static_cast<std::uint32_t>(value);
    if (srcType != 0 && mask == 0) checker.AddWarning(std::string{kZeroMask});
    return true;
}

std::int32_t ResolvedPoint(const TConditionChecker& checker, std::string_view text) {
    std::int32_t id = 0;
    return checker.FindPointId(text, id) ? id : 0;
}

std::optional<TBasicValue> Parse(TBasicType type, std::string_view text) {
    return TryStrToBasicValue(type, Trim(text)).value;
}

}  // namespace

TGetStateParams GetStateParams(const TVelCustomGetStateExecItem& item) {
    TGetStateParams params;
    params.hasOption = true;
    params.srcKind = item.SrcKind();
    params.srcPointId = item.SrcPointId();
    params.srcPointField = item.SrcPointField();
    params.srcVarName = CutRecordText(item.SrcVarName());
    params.useIntMask = item.UseIntMask();
    params.intMask = item.IntMask();
    params.valueCompareType = item.ValueCompareType();
    params.statusCompareType = item.StatusCompareType();
    params.valueTypeNo = item.ValueTypeNo();
    params.value1 = item.Value1();
    params.value2 = item.Value2();
    params.statuses = item.Statuses();
    params.disableOwnerOnConfigError = item.DisableOwnerOnConfigError();
    return params;
}

void SetStateParams(TVelCustomGetStateExecItem& item, const TGetStateParams& params) {
    InOneUpdate(item, [&] {
        item.SetSrcKind(params.srcKind);
        item.SetSrcPointField(params.srcPointField);
        item.SetSrcPointId(params.srcPointId);
        item.SetSrcVarName(params.srcVarName);
        item.SetUseIntMask(params.useIntMask);
        item.SetIntMask(params.intMask);
        item.SetValueCompareType(params.valueCompareType);
        item.SetStatusCompareType(params.statusCompareType);
        item.SetValueTypeNo(params.valueTypeNo);
        item.SetValue1(params.value1);
        item.SetValue2(params.value2);
        item.SetStatuses(params.statuses);
        item.SetDisableOwnerOnConfigError(params.disableOwnerOnConfigError);
    });
}

TGetMinMaxParams GetMinMaxParams(const TGetMinMaxExecItem& item) {
    TGetMinMaxParams params;
    params.srcKind = item.SrcKind();
    params.srcPointId = item.SrcPointId();
    params.srcPointField = item.SrcPointField();
    params.srcVarName = CutRecordText(item.SrcVarName());
    params.value = item.Value();
    params.valueTypeNo = item.ValueTypeNo();
    auto* const types = dynamic_cast<IElementValueTypes*>(item.Owner());
    params.acceptedTypes = types != nullptr ? types->GetElementValueTypes() : kAllValueTypes;
    params.disableOwnerOnConfigError = item.DisableOwnerOnConfigError();
    return params;
}

void SetMinMaxParams(TGetMinMaxExecItem& item, const TGetMinMaxParams& params) {
    InOneUpdate(item, [&] {
        item.SetSrcKind(params.srcKind);
        item.SetSrcPointField(params.srcPointField);
        item.SetSrcPointId(params.srcPointId);
        item.SetSrcVarName(params.srcVarName);
        item.SetValueTypeNo(params.valueTypeNo);
        item.SetValue1(params.value);
        item.SetDisableOwnerOnConfigError(params.disableOwnerOnConfigError);
    });
}

TGetPositionParams GetPositionParams(const TVelCustomGetStateExecItem& item) {
    TGetPositionParams params;
    params.hasOption = true;
    params.srcKind = item.SrcKind();
    params.srcPointId = item.SrcPointId();
    params.srcPointField = item.SrcPointField();
    params.srcVarName = CutRecordText(item.SrcVarName());
    params.useIntMask = item.UseIntMask();
    params.intMask = item.IntMask();
    params.disableOwnerOnConfigError = item.DisableOwnerOnConfigError();
    return params;
}

void SetPositionParams(TVelCustomGetStateExecItem& item, const TGetPositionParams& params) {
    InOneUpdate(item, [&] {
        item.SetSrcKind(params.srcKind);
        item.SetSrcPointField(params.srcPointField);
        item.SetSrcPointId(params.srcPointId);
        item.SetSrcVarName(params.srcVarName);
        item.SetUseIntMask(params.useIntMask);
        item.SetIntMask(params.intMask);
        item.SetDisableOwnerOnConfigError(params.disableOwnerOnConfigError);
    });
}

bool CheckStateCondition(TConditionChecker& checker, const TStateConditionInput& input) {
    using C = TValueCompareType;
    checker.Reset();
    std::int32_t srcType = 0;
    if (!CheckPointOrVarSource(checker, input.srcKind, input.srcPoint, input.srcVar, kFieldValue, false, srcType))
        return false;
    std::uint32_t mask = 0;
    if (input.useIntMask && !CheckMask(checker, input.maskText, srcType, mask)) return false;
    if (input.compare == C::vctInterval) {
        const TBasicParse first = TryStrToBasicValue(input.dataType, Trim(input.value1));
        if (!first.value) return checker.SetError(first.message, TCheckField::SrcValue);
        const TBasicParse second = TryStrToBasicValue(input.dataType, Trim(input.value2));
        if (!second.value) return checker.SetError(second.message, TCheckField::SrcValue2);
        if (CompareBasicValues(input.dataType, *first.value, *second.value) > 0) {
            return checker.SetError(
                "Неверно указаны границы диапазона значений: начало диапазона не может быть больше конца "
                "диапазона."_cp,
                TCheckField::SrcValue);
        }
    } else if (input.compare != C::vctAny) {
        const TBasicParse value = TryStrToBasicValue(input.dataType, Trim(input.value1));
        if (!value.value) return checker.SetError(value.message, TCheckField::SrcDataType, TCheckField::SrcValue);
    }
    if (input.statusCompare != TStatusCompareType::sctAny && input.statuses == 0)
        checker.AddWarning("- Не выбрано ни одного бита статуса для проверки."_cp);
    return true;
}

void StoreStateCondition(const TConditionChecker& checker, const TStateConditionInput& input, TGetStateParams& params) {
    using C = TValueCompareType;
    params.srcKind = input.srcKind;
    if (input.srcKind == K::skPoint) {
        params.srcPointId = ResolvedPoint(checker, input.srcPoint);
        params.srcPointField = input.srcField;
    } else if (input.srcKind == K::skVar) {
        params.srcVarName = CutRecordText(Trim(input.srcVar));
        params.srcPointField = input.srcField;
    }
    params.useIntMask = input.useIntMask;
    std::int32_t mask = 0;
    if (input.useIntMask && TextToInt32(input.maskText, mask)) params.intMask = static_cast<std::uint32_t>(mask);
    params.valueCompareType = input.compare;
    params.statusCompareType = input.statusCompare;
    params.valueTypeNo = input.dataType;
    if (input.compare != C::vctAny) {
        if (auto value = Parse(input.dataType, input.value1)) params.value1 = *value;
    }
    if (input.compare == C::vctInterval) {
        if (auto value = Parse(input.dataType, input.value2)) params.value2 = *value;
    }
    if (input.statusCompare != TStatusCompareType::sctAny) params.statuses = input.statuses;
    if (params.hasOption) params.disableOwnerOnConfigError = input.disableOwner;
}

bool CheckMinMaxSource(TConditionChecker& checker, const TMinMaxInput& input, TBasicType elementType) {
    checker.Reset();
    std::int32_t srcType = 0;
    if (input.srcKind == K::skConst) {
        const TBasicParse value = TryStrToBasicValue(elementType, Trim(input.constText));
        if (!value.value) return checker.SetError(value.message, TCheckField::SrcDataType, TCheckField::SrcValue);
        srcType = static_cast<std::int32_t>(elementType);
    } else if (!CheckPointOrVarSource(checker, input.srcKind, input.srcPoint, input.srcVar, input.srcField, true,
                                      srcType)) {
        return false;
    }
    return CheckConversion(checker, srcType, static_cast<std::int32_t>(elementType),
                           input.srcKind == K::skPoint ? TCheckField::SrcPoint : TCheckField::SrcVar);
}

void StoreMinMaxSource(const TConditionChecker& checker, const TMinMaxInput& input, TGetMinMaxParams& params) {
    params.srcKind = input.srcKind;
    switch (input.srcKind) {
        case K::skPoint:
            params.srcPointId = ResolvedPoint(checker, input.srcPoint);
            params.srcPointField = input.srcField;
            break;
        case K::skVar:
            params.srcVarName = CutRecordText(Trim(input.srcVar));
            params.srcPointField = input.srcField;
            break;
        case K::skConst:
            if (auto value = Parse(params.valueTypeNo, input.constText)) params.value = *value;
            break;
        default: break;
    }
    params.disableOwnerOnConfigError = input.disableOwner;
}

bool CheckValueSource(TConditionChecker& checker, const TPositionInput& input, std::optional<TBasicType> elementType) {
    checker.Reset();
    const bool readsList = input.variant != TValueSourceVariant::AnimationValue;
    const std::int32_t field = readsList ? input.srcField : kFieldValue;
    std::int32_t srcType = 0;
    if (!CheckPointOrVarSource(checker, input.srcKind, input.srcPoint, input.srcVar, field, readsList, srcType))
        return false;
    if (input.useIntMask && input.srcKind != K::skEmpty) {
        std::uint32_t mask = 0;
        if (!CheckMask(checker, input.maskText, srcType, mask)) return false;
        if (srcType != 0) srcType = static_cast<std::int32_t>(TBasicType::Dint);
    }
    if (input.variant == TValueSourceVariant::ViewValue || !elementType) return true;
    return CheckConversion(checker, srcType, static_cast<std::int32_t>(*elementType),
                           input.srcKind == K::skPoint ? TCheckField::SrcPoint : TCheckField::SrcVar);
}

void StoreValueSource(const TConditionChecker& checker, const TPositionInput& input, TGetPositionParams& params) {
    params.srcKind = input.srcKind;
    if (input.srcKind == K::skPoint)
        params.srcPointId = ResolvedPoint(checker, input.srcPoint);
    else if (input.srcKind == K::skVar)
        params.srcVarName = CutRecordText(Trim(input.srcVar));
    params.srcPointField = input.variant == TValueSourceVariant::ViewValue ? input.srcField : kFieldValue;
    params.useIntMask = input.useIntMask;
    std::int32_t mask = 0;
    if (input.useIntMask && TextToInt32(input.maskText, mask)) params.intMask = static_cast<std::uint32_t>(mask);
    if (params.hasOption) params.disableOwnerOnConfigError = input.disableOwner;
}

bool CheckElementValueDest(TConditionChecker& checker, const TElementValueInput& input, TBasicType elementType) {
    checker.Reset();
    std::int32_t dstType = 0;
    TCheckField field = TCheckField::DstPoint;
    switch (input.dstKind) {
        case K::skEmpty: checker.AddWarning("- Не выбран приемник данных."_cp); break;
        case K::skPoint: {
            std::int32_t pointId = 0;
            if (Trim(input.dstPoint).empty())
                checker.AddWarning("- Не выбрана точка приемника данных."_cp);
            else if (!checker.CheckPointName(input.dstPoint, false, TCheckField::DstPoint, pointId))
                return false;
            if (pointId > 0 && !checker.GetPointDataType(pointId, dstType)) {
                return checker.SetError("Не удается получить тип данных точки приемника данных."_cp,
                                        TCheckField::DstPoint);
            }
            break;
        }
        case K::skVar: {
            field = TCheckField::DstVar;
            TSchemeVar* var = nullptr;
            if (Trim(input.dstVar).empty())
                checker.AddWarning("- Не выбрана переменная приемника данных."_cp);
            else if (!checker.CheckVarName(input.dstVar, false, TCheckField::DstVar, var))
                return false;
            if (var == nullptr) break;
            switch (var->VarDataType()) {
                case TSchemeVarDataType::vdtEmpty:
                    checker.AddWarning(
                        Format("Переменная приемника данных \"%s\" имеет неизвестный тип."_cp, var->VarName()));
                    break;
                case TSchemeVarDataType::vdtLink:
                    if (var->PointId() > 0 &&
                        !checker.CheckVarType(*var, kFieldValue, false, TCheckField::DstVar, dstType)) {
                        return false;
                    }
                    break;
                case TSchemeVarDataType::vdtConst:
                    return checker.SetError(
                        Format("Переменная \"%s\" является константой и не может выступать приемником данных."_cp,
                               var->VarName()),
                        TCheckField::DstVar);
            }
            break;
        }
        default: break;
    }
    return CheckConversion(checker, static_cast<std::int32_t>(elementType), dstType, field);
}

void StoreElementValueDest(const TConditionChecker& checker, const TElementValueInput& input,
                           TElementValueParamsRec& params) {
    params.dstKind = input.dstKind;
    if (input.dstKind == K::skPoint)
        params.dstPointId = ResolvedPoint(checker, input.dstPoint);
    else if (input.dstKind == K::skVar)
        params.dstVarName = CutRecordText(Trim(input.dstVar));
    params.setValueType = input.setValueType;
    params.disableOwnerOnConfigError = input.disableOwner;
    params.stopOnError = input.stopOnError;
}

}  // namespace velmora
