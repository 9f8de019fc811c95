#include "desktop/mimic/conditions/conditions.h"

#include "core/time/time_zone.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/scheme/scheme.h"
#include "desktop/mimic/values/point_vocabulary.h"
#include "platform/base/number_text.h"
#include "platform/base/scope_exit.h"
#include "platform/base/string_list.h"
#include "platform/components/class_builder.h"
#include "platform/components/filer.h"
#include "platform/controls/control.h"
#include "platform/os/cp1251.h"

namespace velmora {

template <class T>
struct ConditionProperties {
    static void Source(ClassBuilder<T>& c, TSchemeDataSourceKind kind) {
        c.Property("DisableOwnerOnConfigError", &T::DisableOwnerOnConfigError, &T::SetDisableOwnerOnConfigError)
            .Default(false);
        c.Property("SrcKind", &T::SrcKind, &T::SetSrcKind).Default(kind);
        c.Property("SrcPointId", &T::SrcPointId, &T::SetSrcPointId).Default(0);
        c.Property("SrcVarName", &T::SrcVarName, &T::SetSrcVarName);
    }
    static void Comparison(ClassBuilder<T>& c) {
        c.Property("IntMask", &T::IntMask, &T::SetIntMask).Default(std::uint32_t{0xFFFFFFFF});
        c.Property("StatusCompareType", &T::StatusCompareType, &T::SetStatusCompareType)
            .Default(TStatusCompareType::sctAny);
        c.Property("Statuses", &T::Statuses, &T::SetStatuses).Default(0);
        c.Property("UseIntMask", &T::UseIntMask, &T::SetUseIntMask).Default(false);
        c.Property("ValueCompareType", &T::ValueCompareType, &T::SetValueCompareType)
            .Default(TValueCompareType::vctAny);
        TypeAndValue(c, "Value1");
        c.Property("Value2", &T::StoredValue2, &T::SetStoredValue2).DefaultFrom(&T::DefaultValue2Text);
    }
    // Stored when they differ from the defaults, so that a value set back to its default still yields to a template.
    static void TypeAndValue(ClassBuilder<T>& c, std::string_view valueName) {
        c.Property("ValueTypeNo", &T::StoredValueTypeNo, &T::SetStoredValueTypeNo).DefaultFrom(&T::DefaultValueTypeNo);
        if (valueName == "Value") {
            c.Property("Value", &T::StoredValue1, &T::SetStoredValue1).DefaultFrom(&T::DefaultValue1Text);
        } else {
            c.Property("Value1", &T::StoredValue1, &T::SetStoredValue1).DefaultFrom(&T::DefaultValue1Text);
        }
    }
    static void GlobalSource(ClassBuilder<T>& c) {
        c.Property("SrcKind", &T::SrcKind, &T::SetSrcKind).Default(TSchemeDataSourceKind::skPoint);
        c.Property("SrcPointId", &T::SrcPointId, &T::SetSrcPointId).Default(0);
        c.Property("SrcVarName", &T::SrcVarName, &T::SetSrcVarName);
    }
    static void GlobalComparison(ClassBuilder<T>& c) {
        c.Property("IntMask", &T::IntMask, &T::SetIntMask).Default(std::uint32_t{0xFFFFFFFF});
        GlobalSource(c);
        c.Property("StatusCompareType", &T::StatusCompareType, &T::SetStatusCompareType)
            .Default(TStatusCompareType::sctAny);
        c.Property("Statuses", &T::Statuses, &T::SetStatuses).Default(0);
        c.Property("UseIntMask", &T::UseIntMask, &T::SetUseIntMask).Default(false);
        c.Property("ValueCompareType", &T::ValueCompareType, &T::SetValueCompareType)
            .Default(TValueCompareType::vctAny);
        c.Property("ValueType", &T::StoredValueType, &T::SetStoredValueType).Default(3);
        c.Property("Value1", &T::StoredValue1, &T::SetStoredValue1).NoDefault();
        c.Property("Value2", &T::StoredValue2, &T::SetStoredValue2).NoDefault();
    }
};

namespace {

using enum TSchemeDataSourceKind;

constexpr std::string_view kDisabledSource = "Условие \"%s\" ОТКЛЮЧЕНО. Источник данных отключен"_cp;
constexpr std::string_view kNoPoint = "Условие \"%s\" ОТКЛЮЧЕНО. Не указана точка источника данных"_cp;
constexpr std::string_view kPointMissing = "Условие \"%s\" ОТКЛЮЧЕНО. Точка источника данных не существует (%d)"_cp;
constexpr std::string_view kBadField = "Условие \"%s\" ОТКЛЮЧЕНО. Неизвестное поле точки источника данных (%d)"_cp;
constexpr std::string_view kNoVar = "Условие \"%s\" ОТКЛЮЧЕНО. Не указана переменная источника данных"_cp;
constexpr std::string_view kVarMissing = "Условие \"%s\" ОТКЛЮЧЕНО. Переменная источника данных не существует (%s)"_cp;
constexpr std::string_view kVarUnlinked =
    "Условие \"%s\" ОТКЛЮЧЕНО. Переменная источника данных не привязана к точке (%s)"_cp;
constexpr std::string_view kUnknownType =
    "Условие \"%s\" ОТКЛЮЧЕНО. Неизвестный тип данных поля точки источника данных (%d)"_cp;
constexpr std::string_view kIncompatible =
    "Условие \"%s\" ОТКЛЮЧЕНО. Несовместимые типы данных источника и условия (%s и %s)"_cp;

// Maps a legacy CompareType onto the value and status comparisons.
void ReadCompareType(const TValueNode& value, TValueCompareType& valueCompare, TStatusCompareType& statusCompare) {
    try {
        const auto type = LookupIdent(value.AsIdentifier(), DescribeType(TypeTag<TCompareType>{}).names);
        if (!type) return;
        const auto compare = static_cast<TCompareType>(*type);
        if (compare == TCompareType::ctStatus) {
            statusCompare = TStatusCompareType::sctAnySelected;
        } else if (compare == TCompareType::ctNotStatus) {
            statusCompare = TStatusCompareType::sctAnyNonSelected;
        } else if (compare == TCompareType::ctMask) {
            valueCompare = TValueCompareType::vctAny;
        } else {
            valueCompare = static_cast<TValueCompareType>(*type);
        }
    } catch (const Exception&) {
    }
}

std::string ValuePart(TValueCompareType compare, TBasicType type, const TBasicValue& first, const TBasicValue& second,
                      bool useMask, std::uint32_t mask) {
    const std::string caption = ValueCompareTypeToText(compare, true);
    std::string text;
    if (compare == TValueCompareType::vctAny) {
        text = Format("Значение: %s"_cp, caption);
    } else if (compare == TValueCompareType::vctInterval) {
        text = Format("Значение: %s %s %s"_cp, BasicValueToStr(type, first), "-", BasicValueToStr(type, second));
    } else {
        text = Format("Значение: %s %s"_cp, caption, BasicValueToStr(type, first));
    }
    if (useMask) text = Format("%s, Маска: 0x%s"_cp, text, IntToHex(mask, 8));
    return text;
}

std::string StatusPart(TStatusCompareType compare, std::uint32_t statuses) {
    const std::string caption = StatusCompareTypeToText(compare, true);
    if (compare == TStatusCompareType::sctAny) return Format("Статус: %s"_cp, caption);
    return Format("Статус: %s %s"_cp, caption, StatusesToStr(statuses));
}

struct ConditionFields {
    TActionType kind;
    TSchemeDataSourceKind srcKind;
    std::int32_t pointId;
    std::int32_t field;
    std::string_view varName;
    TBasicType type;
    TBasicValue value1;
    TBasicValue value2;
    TValueCompareType valueCompare;
    TStatusCompareType statusCompare;
    std::uint32_t statuses;
    bool useMask;
    std::uint32_t mask;
};

std::string DescribeCondition(TCustomScheme* scheme, const ConditionFields& f) {
    if (scheme == nullptr) return "?";
    const auto source = [&](bool withField) {
        if (f.srcKind == skPoint) return DescribePointSource(scheme, f.pointId, f.field, withField);
        if (f.srcKind == skVar) return DescribeVarSource(scheme, f.varName, f.field, withField);
        return std::string{"(Нет источника)"_cp};
    };
    switch (f.kind) {
        case TActionType::atGetEnabled:
        case TActionType::atGetDown:
        case TActionType::atGetChecked:
        case TActionType::atPlayConditions:
        case TActionType::atExecConditions:
            return Format("%s; %s; %s", source(false),
                          ValuePart(f.valueCompare, f.type, f.value1, f.value2, f.useMask, f.mask),
                          StatusPart(f.statusCompare, f.statuses));
        case TActionType::atGetAnimationValue:
        case TActionType::atGetViewValue:
        case TActionType::atGetPosition: {
            std::string text = source(true);
            if (f.useMask) text += "; " + Format("Маска: 0x%s"_cp, IntToHex(f.mask, 8));
            return text;
        }
        case TActionType::atGetMin:
        case TActionType::atGetMax:
            if (f.srcKind == skConst) return DescribeConstant(f.type, f.value1, false);
            return source(true);
        default: return {};
    }
}

}  // namespace

VELMORA_DESCRIBE(TVelCustomGetStateExecItem) {
    ConditionProperties<TVelCustomGetStateExecItem>::Source(c, skPoint);
}

TVelCustomGetStateExecItem::TVelCustomGetStateExecItem() = default;
TVelCustomGetStateExecItem::~TVelCustomGetStateExecItem() = default;

void TVelCustomGetStateExecItem::InitAs(TActionType kind) {
    kind_ = kind;
    link_ = std::make_unique<TGetStateActionLink>(*this);
    caption_ = ActionTypeToText(kind);
    ResetDefaults();
}

void TVelCustomGetStateExecItem::ResetDefaults() {
    statusCompareType_ = TStatusCompareType::sctAny;
    valueCompareType_ = TValueCompareType::vctAny;
    valueTypeNo_ = defaultValueTypeNo_ = TBasicType::Lreal;
    statuses_ = 0;
    srcKind_ = skPoint;
    srcPointId_ = 0;
    srcPointField_ = kFieldValue;
    srcVarName_.clear();
    intMask_ = 0xFFFFFFFF;
    useIntMask_ = false;
    disableOwnerOnConfigError_ = false;
    configError_ = false;
    value1_ = value2_ = defaultValue1_ = defaultValue2_ = {};
}

void TVelCustomGetStateExecItem::Reset() {
    ResetDefaults();
    SetChanged(true);
}

void TVelCustomGetStateExecItem::Changed() {
    if (link_) link_->UpdateLinked();
    Inherited::Changed();
}

void TVelCustomGetStateExecItem::SetUseIntMask(bool use) {
    if (use == useIntMask_) return;
    useIntMask_ = use;
    if (use) SetValueTypeNo(TBasicType::Dint);
    SetChanged(true);
}

void TVelCustomGetStateExecItem::SetValueTypeNo(TBasicType type) {
    if (useIntMask_) type = TBasicType::Dint;
    if (type == valueTypeNo_ || !IsBasicTypeSupported(static_cast<int>(type))) return;
    value1_ = ConvertBasicValueDef(valueTypeNo_, type, value1_);
    value2_ = ConvertBasicValueDef(valueTypeNo_, type, value2_);
    valueTypeNo_ = type;
    SetChanged(true);
}

void TVelCustomGetStateExecItem::SetValueText(TBasicValue& value, std::string_view text, bool stored) {
    try {
        const auto parsed = stored ? StoredTextToBasicValue(valueTypeNo_, text) : StrToBasicValue(valueTypeNo_, text);
        if (parsed) Change(value, *parsed);
    } catch (const Exception&) {
    }
}

std::string TVelCustomGetStateExecItem::DefaultValue1Text() const {
    return BasicValueToStoredText(defaultValueTypeNo_, defaultValue1_);
}

std::string TVelCustomGetStateExecItem::DefaultValue2Text() const {
    return BasicValueToStoredText(defaultValueTypeNo_, defaultValue2_);
}

void TVelCustomGetStateExecItem::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TVelCustomGetStateExecItem*>(&source);
    if (other == nullptr) return Inherited::Assign(source);
    if (other == this) return;
    value1_ = other->value1_;
    value2_ = other->value2_;
    valueTypeNo_ = other->valueTypeNo_;
    valueCompareType_ = other->valueCompareType_;
    statusCompareType_ = other->statusCompareType_;
    statuses_ = other->statuses_;
    srcKind_ = other->srcKind_;
    srcPointId_ = other->srcPointId_;
    srcPointField_ = other->srcPointField_;
    srcVarName_ = other->srcVarName_;
    intMask_ = other->intMask_;
    useIntMask_ = other->useIntMask_;
    disableOwnerOnConfigError_ = other->disableOwnerOnConfigError_;
    SetChanged(true);
}

void TVelCustomGetStateExecItem::DefineProperties(TFiler& filer) {
    Inherited::DefineProperties(filer);
    filer.DefineProperty(
        "CompareType", [&](const TValueNode& value) { ReadCompareType(value, valueCompareType_, statusCompareType_); },
        nullptr, false);
}

TCustomScheme* TVelCustomGetStateExecItem::Scheme() const {
    // Found once by each preparation: a cycle reads the source several times for every element.
    if (TCustomScheme* const prepared = preparedScheme_; prepared != nullptr && owner_) return prepared;
    return owner_ ? FindOwnerScheme(owner_) : nullptr;
}

std::string TVelCustomGetStateExecItem::GetFullName() const {
    std::string name = caption_;
    for (const TComponent* at = owner_; at != nullptr; at = at->Owner()) {
        if (const auto* const scheme = dynamic_cast<const TCustomScheme*>(at))
            return scheme->GetUnitName() + "." + name;
        name = at->Name() + "." + name;
    }
    return name;
}

void TVelCustomGetStateExecItem::LogError(std::string_view format, const std::string& message) const {
    if (TCustomScheme* const scheme = Scheme()) {
        scheme->DoLog(kLogTrace, Format(format, scheme->GetUnitName(), owner_ ? owner_->Name() : "", message));
    }
}

bool TVelCustomGetStateExecItem::BindSource(TCustomScheme& scheme) {
    const std::string name = GetFullName();
    switch (srcKind_) {
        case skEmpty: scheme.LogWarningFmt(kDisabledSource, name); return false;
        case skPoint: {
            TPointBinding binding;
            switch (scheme.BindPointSource(srcPointId_, srcPointField_, binding)) {
                case TBindResult::Bound:
                    sourcePointIndex = binding.pointNumber;
                    sourceType = binding.type;
                    return true;
                case TBindResult::NoPoint: scheme.LogWarningFmt(kNoPoint, name); return false;
                case TBindResult::PointNotFound: scheme.LogWarningFmt(kPointMissing, name, srcPointId_); return false;
                case TBindResult::BadField: scheme.LogWarningFmt(kBadField, name, srcPointField_); return false;
                default: return false;
            }
        }
        case skVar: {
            TVarBinding binding;
            switch (scheme.BindVarSource(srcVarName_, srcPointField_, binding)) {
                case TBindResult::Bound:
                    sourceVar = binding.var;
                    sourceType = binding.type;
                    return true;
                case TBindResult::BadField: scheme.LogWarningFmt(kBadField, name, srcPointField_); return false;
                case TBindResult::NoVarName: scheme.LogWarningFmt(kNoVar, name); return false;
                case TBindResult::NoVar: scheme.LogWarningFmt(kVarMissing, name, srcVarName_); return false;
                case TBindResult::VarEmpty: scheme.LogWarningFmt(kVarUnlinked, name, srcVarName_); return false;
                case TBindResult::NoPointType: scheme.LogWarningFmt(kUnknownType, name, srcPointField_); return false;
                default: return false;
            }
        }
        default: return false;
    }
}

bool TVelCustomGetStateExecItem::Prepare() {
    firstApply_ = true;
    sourcePointIndex = 0;
    sourceType = TBasicType::None;
    sourceVar = nullptr;
    configError_ = true;
    preparedScheme_ = nullptr;
    TCustomScheme* const scheme = Scheme();
    preparedScheme_ = scheme;
    if (!IsRunTime() || scheme == nullptr || !BindSource(*scheme)) return false;
    if (GetTypeConversionKind(static_cast<int>(sourceType), static_cast<int>(valueTypeNo_)) == 0) {
        scheme->LogWarningFmt(kIncompatible, GetFullName(), BasicTypeToStrDef(static_cast<int>(sourceType)),
                              BasicTypeToStrDef(static_cast<int>(valueTypeNo_)));
        return false;
    }
    configError_ = false;
    return true;
}

std::optional<TTypedValue> TVelCustomGetStateExecItem::ReadSourceValue() {
    TCustomScheme* const scheme = Scheme();
    if (scheme == nullptr) return std::nullopt;
    if (srcKind_ == skPoint) return scheme->GetPointFieldValue(sourcePointIndex, srcPointField_);
    if (srcKind_ != skVar || !sourceVar) return std::nullopt;
    if (sourceVar->binding.kind == TSchemeVarDataType::vdtLink) {
        return scheme->GetPointFieldValue(sourceVar->binding.pointNumber, srcPointField_);
    }
    if (sourceVar->binding.kind == TSchemeVarDataType::vdtConst) {
        return TTypedValue{sourceVar->ValueType(), sourceVar->Value()};
    }
    return std::nullopt;
}

void TVelCustomGetStateExecItem::ApplyIntMask(TTypedValue& value) const {
    if (!useIntMask_) return;
    const TBasicValue dint = ConvertBasicValueDef(value.type, TBasicType::Dint, value.value);
    value = {TBasicType::Dint, TBasicValue::FromInt32(static_cast<std::int32_t>(dint.AsUInt32() & intMask_))};
}

std::optional<TTypedValue> TVelCustomGetStateExecItem::GetSourceValue() {
    auto value = ReadSourceValue();
    if (value) ApplyIntMask(*value);
    return value;
}

std::optional<std::uint32_t> TVelCustomGetStateExecItem::GetSourceStatus() {
    TCustomScheme* const scheme = Scheme();
    if (srcKind_ == skPoint) return scheme != nullptr ? scheme->GetPointStatus(sourcePointIndex) : std::nullopt;
    if (srcKind_ != skVar || !sourceVar) return std::nullopt;
    if (sourceVar->binding.kind == TSchemeVarDataType::vdtConst) return 0u;
    if (sourceVar->binding.kind == TSchemeVarDataType::vdtLink && scheme != nullptr) {
        return scheme->GetPointStatus(sourceVar->binding.pointNumber);
    }
    return std::nullopt;
}

bool TVelCustomGetStateExecItem::HasPointStatus() const {
    if (!IsRunTime() || configError_) return false;
    if (srcKind_ == skPoint) return sourcePointIndex > 0;
    return srcKind_ == skVar && sourceVar && sourceVar->binding.kind == TSchemeVarDataType::vdtLink &&
           sourceVar->binding.pointNumber > 0;
}

std::int32_t TVelCustomGetStateExecItem::SourcePointNumber() const {
    if (srcKind_ == skPoint) return sourcePointIndex;
    if (srcKind_ == skVar && sourceVar && sourceVar->binding.kind == TSchemeVarDataType::vdtLink) {
        return sourceVar->binding.pointNumber;
    }
    return 0;
}

std::string FormatLiveValue(TBasicType type, TBasicValue value, std::string_view format, bool showHex) {
    if (type == TBasicType::DateAndTime) value = TBasicValue::FromFloat64(DtUtcTimeToLocalTime(value.AsFloat64()));
    try {
        if (showHex && (type == TBasicType::Dint || type == TBasicType::Int)) {
            return "0x" + FormatBasicValueRadix(type, value, TIntegerRadix::Hexadecimal);
        }
        if (!format.empty()) return FormatBasicValue(type, value, format);
        return BasicValueToStr(type, value);
    } catch (const Exception&) {
        return "?";
    }
}

bool TVelCustomGetStateExecItem::CompareValue(const TTypedValue& value, std::uint32_t status) const {
    const auto against = [&](const TBasicValue& constant) {
        return CompareBasicValues(valueTypeNo_, value.value, constant);
    };
    bool matches = false;
    switch (valueCompareType_) {
        case TValueCompareType::vctAny: matches = true; break;
        case TValueCompareType::vctEqual: matches = against(value1_) == 0; break;
        case TValueCompareType::vctNotEqual: matches = against(value1_) != 0; break;
        case TValueCompareType::vctLessThan: matches = against(value1_) < 0; break;
        case TValueCompareType::vctLessOrEqual: matches = against(value1_) <= 0; break;
        case TValueCompareType::vctGreaterThan: matches = against(value1_) > 0; break;
        case TValueCompareType::vctGreaterOrEqual: matches = against(value1_) >= 0; break;
        case TValueCompareType::vctInterval: matches = against(value1_) >= 0 && against(value2_) <= 0; break;
    }
    if (!matches || !HasPointStatus() || statusCompareType_ == TStatusCompareType::sctAny) return matches;
    const std::uint32_t selected = statuses_;
    switch (statusCompareType_) {
        case TStatusCompareType::sctAnySelected: return (status & selected) != 0;
        case TStatusCompareType::sctAnyNonSelected: return (selected & ~status) != 0;
        case TStatusCompareType::sctAllSelected: return (status & selected) == selected;
        case TStatusCompareType::sctAllNonSelected: return (GetStatusBitsMask() & ~selected) == (status & ~selected);
        default: return false;
    }
}

bool TVelCustomGetStateExecItem::Evaluate() {
    if (!IsRunTime() || configError_) return false;
    auto value = GetSourceValue();
    const auto status = GetSourceStatus();
    if (!value || !status) return false;
    if (value->type != valueTypeNo_) {
        // Some pairs pass the type check but do not convert (TIME to DINT): only "any value" can hold for them.
        const auto converted = ConvertBasicValue(value->type, value->value, valueTypeNo_);
        if (!converted && valueCompareType_ != TValueCompareType::vctAny) return false;
        value = TTypedValue{valueTypeNo_, converted.value_or(GetBasicTypeDefault(valueTypeNo_))};
    }
    return CompareValue(*value, *status);
}

void TVelCustomGetStateExecItem::VarDeleted(std::string_view name) {
    if (!srcVarName_.empty() && EqualsNoCase(srcVarName_, name)) SetSrcVarName({});
}

void TVelCustomGetStateExecItem::VarsDeleted(const TStringList& names) {
    for (const std::string& name : names) VarDeleted(name);
}

void TVelCustomGetStateExecItem::VarRenamed(std::string_view oldName, std::string_view newName) {
    if (!srcVarName_.empty() && EqualsNoCase(srcVarName_, oldName)) SetSrcVarName(newName);
}

void TVelCustomGetStateExecItem::RemapPointIds(const TStringList& map) {
    srcPointId_ = RemapId(srcPointId_, map);
}

std::string TVelCustomGetStateExecItem::ConditionText() const {
    return DescribeCondition(Scheme(),
                             {kind_, srcKind_, srcPointId_, srcPointField_, srcVarName_, valueTypeNo_, value1_, value2_,
                              valueCompareType_, statusCompareType_, statuses_, useIntMask_, intMask_});
}

template <class T>
static void DescribeComparisonCondition(ClassBuilder<T>& c) {
    ConditionProperties<T>::Comparison(c);
}

VELMORA_DESCRIBE(TGetEnabledExecItem) {
    DescribeComparisonCondition(c);
}
VELMORA_DESCRIBE(TGetDownExecItem) {
    DescribeComparisonCondition(c);
}
VELMORA_DESCRIBE(TGetCheckedExecItem) {
    DescribeComparisonCondition(c);
}

bool TGetEnabledExecItem::IsEnabled() {
    if (configError_) return !disableOwnerOnConfigError_;
    if (srcKind_ == skEmpty) return true;
    try {
        return Evaluate();
    } catch (const Exception& error) {
        LogError("%s.%s - ошибка исполнения условия доступности: %s"_cp, error.Message());
        return false;
    }
}

void TGetEnabledExecItem::Refresh() {
    if (auto* const control = dynamic_cast<TControl*>(owner_.Get())) control->SetEnabled(IsEnabled());
}

VELMORA_DESCRIBE(TGetPositionExecItem) {
    c.Redeclare("SrcKind").Default(skPoint);
}

void TGetPositionExecItem::ApplyToOwner() {
    if (!IsRunTime() || !owner_) return;
    if (OnApplyValue) {
        OnApplyValue(*this, *owner_);
    } else if (auto* const element = dynamic_cast<IElementValue*>(owner_.Get())) {
        if (const auto value = GetSourceValue()) element->SetElementValue(TElementValueKind::Position, *value);
    }
    firstApply_ = false;
}

void TGetPositionExecItem::Refresh() {
    if (!owner_) return;
    try {
        ApplyToOwner();
    } catch (const Exception& error) {
        LogError("%s.%s - ошибка получения текущего значения: %s"_cp, error.Message());
    }
}

VELMORA_DESCRIBE(TGetMinMaxExecItem) {
    c.Redeclare("SrcKind").Default(skConst);
    c.Property("SrcPointField", &TGetMinMaxExecItem::SrcPointField, &TGetMinMaxExecItem::SetSrcPointField)
        .Default(kFieldValue);
    ConditionProperties<TGetMinMaxExecItem>::TypeAndValue(c, "Value");
}

void TGetMinMaxExecItem::ResetDefaults() {
    Inherited::ResetDefaults();
    srcKind_ = skConst;
}

bool TGetMinMaxExecItem::BindSource(TCustomScheme& scheme) {
    if (srcKind_ != skConst) return Inherited::BindSource(scheme);
    sourceType = valueTypeNo_;
    return true;
}

bool TGetMinMaxExecItem::Prepare() {
    const bool first = firstApply_;
    const bool prepared = Inherited::Prepare();
    firstApply_ = first;
    return prepared;
}

std::optional<TTypedValue> TGetMinMaxExecItem::ReadSourceValue() {
    if (srcKind_ == skConst) return TTypedValue{valueTypeNo_, value1_};
    return Inherited::ReadSourceValue();
}

void TGetMinMaxExecItem::ApplyToOwner() {
    if (!IsRunTime() || !owner_) return;
    if (OnApplyValue) {
        OnApplyValue(*this, *owner_);
        return;
    }
    auto* const element = dynamic_cast<IElementValue*>(owner_.Get());
    const auto kind = GetValueKind();
    if (element == nullptr || !kind) return;
    if (const auto value = ReadSourceValue()) element->SetElementValue(*kind, *value);
}

void TGetMinMaxExecItem::Refresh() {
    if (!owner_) return;
    try {
        ApplyToOwner();
    } catch (const Exception& error) {
        LogError(GetErrorFormat(), error.Message());
    }
}

VELMORA_DESCRIBE(TGetMinExecItem) {
    c.Redeclare("SrcPointField").Default(kEuMinField);
}

TGetMinExecItem::TGetMinExecItem() {
    InitAs(TActionType::atGetMin);
}

void TGetMinExecItem::ResetDefaults() {
    Inherited::ResetDefaults();
    srcPointField_ = kEuMinField;
}

std::string_view TGetMinExecItem::GetErrorFormat() const {
    return "%s.%s - ошибка получения нижней границы диапазона: %s"_cp;
}

VELMORA_DESCRIBE(TGetMaxExecItem) {
    c.Redeclare("SrcPointField").Default(kEuMaxField);
}

TGetMaxExecItem::TGetMaxExecItem() {
    InitAs(TActionType::atGetMax);
}

void TGetMaxExecItem::ResetDefaults() {
    Inherited::ResetDefaults();
    srcPointField_ = kEuMaxField;
    value1_ = defaultValue1_ = TBasicValue::FromFloat64(kDefaultMaximum);
}

std::string_view TGetMaxExecItem::GetErrorFormat() const {
    return "%s.%s - ошибка получения верхней границы диапазона: %s"_cp;
}

void AddConditionSourceHint(TCustomScheme* scheme, TVelCustomGetStateExecItem& condition, TStringList& lines) {
    const auto pointLines = [&](std::int32_t index) {
        if (index <= 0) {
            lines.Add("(Нет точки)"_cp);
        } else if (scheme != nullptr) {
            scheme->GetPointHintLines(index, lines);
        } else {
            lines.Add(Format("Точка: номер %d"_cp, index));
        }
    };
    if (condition.ConfigError() || condition.SrcKind() == skEmpty) {
        lines.Add("(Нет точки)"_cp);
    } else if (condition.SrcKind() == skPoint) {
        pointLines(condition.sourcePointIndex);
    } else if (condition.SrcKind() == skVar) {
        TSchemeVar* const var = condition.sourceVar;
        if (var == nullptr) {
            lines.Add("(Нет точки)"_cp);
        } else if (var->binding.kind == TSchemeVarDataType::vdtLink) {
            pointLines(var->binding.pointNumber);
        } else if (var->VarDataType() == TSchemeVarDataType::vdtEmpty) {
            lines.Add("(Нет точки)"_cp);
        } else if (scheme != nullptr) {
            const bool input = scheme->GetInVars().IndexOf(var) >= 0;
            lines.Add(Format(input ? "Переменная: %s (входная)"_cp : "Переменная: %s (локальная)"_cp, var->Name()));
            lines.Add(Format("Значение: %s (%s)"_cp, BasicValueToStr(var->ValueType(), var->Value()),
                             BasicTypeToStrDef(static_cast<int>(var->ValueType()))));
        } else {
            lines.Add(Format("Переменная: %s"_cp, var->Name()));
        }
    }
}

VELMORA_DESCRIBE(TGlobalCustomGetStateActionItem) {}

void TGlobalCustomGetStateActionItem::InitAs(TActionType type) {
    SetActionType(type);
    Inherited::Init();
    SetDefaultDescript();
}

void TGlobalCustomGetStateActionItem::ResetProperties() {
    Inherited::ResetProperties();
    statusCompareType_ = TStatusCompareType::sctAny;
    valueCompareType_ = TValueCompareType::vctAny;
    valueType_ = TBasicType::Lreal;
    value1_ = value2_ = GetBasicTypeDefault(valueType_);
    intMask_ = 0xFFFFFFFF;
    useIntMask_ = false;
}

void TGlobalCustomGetStateActionItem::SetValueType(TBasicType type) {
    if (type == valueType_ || !IsBasicTypeSupported(static_cast<int>(type))) return;
    valueType_ = type;
    value1_ = value2_ = GetBasicTypeDefault(type);
    SetChanged(true);
}

void TGlobalCustomGetStateActionItem::SetStoredValue1(std::string_view text) {
    try {
        if (const auto value = StoredTextToBasicValue(valueType_, text)) SetValue1(*value);
    } catch (const Exception&) {
    }
}

void TGlobalCustomGetStateActionItem::SetStoredValue2(std::string_view text) {
    try {
        if (const auto value = StoredTextToBasicValue(valueType_, text)) SetValue2(*value);
    } catch (const Exception&) {
    }
}

std::string TGlobalCustomGetStateActionItem::ConditionText() const {
    return DescribeCondition(FindOwnerScheme(this),
                             {ActionType(), SrcKind(), SrcPointId(), SrcPointField(), SrcVarName(), valueType_, value1_,
                              value2_, valueCompareType_, statusCompareType_, statuses_, useIntMask_, intMask_});
}

TSchemeDataKinds TGlobalCustomGetStateActionItem::GetSrcKinds() const {
    return {skEmpty, skPoint, skVar};
}

void TGlobalCustomGetStateActionItem::AddUsedVarNames(TStringList& names) {
    if (!SrcVarName().empty()) names.Add(SrcVarName());
}

void TGlobalCustomGetStateActionItem::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TGlobalCustomGetStateActionItem*>(&source);
    if (other == nullptr) return;
    value1_ = other->value1_;
    value2_ = other->value2_;
    valueType_ = other->valueType_;
    valueCompareType_ = other->valueCompareType_;
    statusCompareType_ = other->statusCompareType_;
    statuses_ = other->statuses_;
    intMask_ = other->intMask_;
    useIntMask_ = other->useIntMask_;
    Inherited::Assign(source);
}

void TGlobalCustomGetStateActionItem::DefineProperties(TFiler& filer) {
    Inherited::DefineProperties(filer);
    filer.DefineProperty(
        "CompareType", [&](const TValueNode& value) { ReadCompareType(value, valueCompareType_, statusCompareType_); },
        nullptr, false);
}

VELMORA_DESCRIBE(TGlobalGetEnabledActionItem) {
    ConditionProperties<TGlobalGetEnabledActionItem>::GlobalComparison(c);
}
VELMORA_DESCRIBE(TGlobalGetDownActionItem) {
    ConditionProperties<TGlobalGetDownActionItem>::GlobalComparison(c);
}
VELMORA_DESCRIBE(TGlobalGetCheckedActionItem) {
    ConditionProperties<TGlobalGetCheckedActionItem>::GlobalComparison(c);
}
VELMORA_DESCRIBE(TGlobalGetPositionActionItem) {
    ConditionProperties<TGlobalGetPositionActionItem>::GlobalSource(c);
}
VELMORA_DESCRIBE(TGlobalGetMaxActionItem) {
    ConditionProperties<TGlobalGetMaxActionItem>::GlobalSource(c);
}

void TGlobalGetEnabledActionItem::Init() {
    InitAs(TActionType::atGetEnabled);
}
void TGlobalGetDownActionItem::Init() {
    InitAs(TActionType::atGetDown);
}
void TGlobalGetCheckedActionItem::Init() {
    InitAs(TActionType::atGetChecked);
}
void TGlobalGetPositionActionItem::Init() {
    InitAs(TActionType::atGetPosition);
}
void TGlobalGetMaxActionItem::Init() {
    InitAs(TActionType::atGetMax);
}

namespace {

using Condition = TVelCustomGetStateExecItem;
using Global = TGlobalCustomGetStateActionItem;

// One row per linked property, in the order in which a change of the global item reaches them.
struct StateLinkRow {
    std::uint32_t bit;
    bool (*equal)(const Condition&, const Global&);
    void (*copy)(Condition&, const Global&);
};

bool SameValues(const Condition& c, const Global& g, const TBasicValue& mine, const TBasicValue& theirs) {
    return c.ValueTypeNo() == g.ValueType() && CompareBasicValues(c.ValueTypeNo(), mine, theirs) == 0;
}

const StateLinkRow kStateRows[] = {
    {link_bits::SrcKind, [](const Condition& c, const Global& g) { return c.SrcKind() == g.SrcKind(); },
     [](Condition& c, const Global& g) { c.SetSrcKind(g.SrcKind()); }},
    {link_bits::SrcVarName,
     [](const Condition& c, const Global& g) { return EqualsNoCase(c.SrcVarName(), g.SrcVarName()); },
     [](Condition& c, const Global& g) { c.SetSrcVarName(g.SrcVarName()); }},
    {link_bits::SrcPointId, [](const Condition& c, const Global& g) { return c.SrcPointId() == g.SrcPointId(); },
     [](Condition& c, const Global& g) { c.SetSrcPointId(g.SrcPointId()); }},
    {link_bits::SrcPointField,
     [](const Condition& c, const Global& g) { return c.SrcPointField() == g.SrcPointField(); },
     [](Condition& c, const Global& g) { c.SetSrcPointField(g.SrcPointField()); }},
    {link_bits::StatusCompareType,
     [](const Condition& c, const Global& g) { return c.StatusCompareType() == g.StatusCompareType(); },
     [](Condition& c, const Global& g) { c.SetStatusCompareType(g.StatusCompareType()); }},
    {link_bits::ValueCompareType,
     [](const Condition& c, const Global& g) { return c.ValueCompareType() == g.ValueCompareType(); },
     [](Condition& c, const Global& g) { c.SetValueCompareType(g.ValueCompareType()); }},
    {link_bits::SrcStatus, [](const Condition& c, const Global& g) { return c.Statuses() == g.Statuses(); },
     [](Condition& c, const Global& g) { c.SetStatuses(g.Statuses()); }},
    {link_bits::SrcValueTypeNo, [](const Condition& c, const Global& g) { return c.ValueTypeNo() == g.ValueType(); },
     [](Condition& c, const Global& g) { c.SetValueTypeNo(g.ValueType()); }},
    {link_bits::SrcValue, [](const Condition& c, const Global& g) { return SameValues(c, g, c.Value1(), g.Value1()); },
     [](Condition& c, const Global& g) { c.SetValue1(g.Value1()); }},
    {link_bits::Value2, [](const Condition& c, const Global& g) { return SameValues(c, g, c.Value2(), g.Value2()); },
     [](Condition& c, const Global& g) { c.SetValue2(g.Value2()); }},
    {link_bits::IntMask, [](const Condition& c, const Global& g) { return c.IntMask() == g.IntMask(); },
     [](Condition& c, const Global& g) { c.SetIntMask(g.IntMask()); }},
    {link_bits::UseIntMask, [](const Condition& c, const Global& g) { return c.UseIntMask() == g.UseIntMask(); },
     [](Condition& c, const Global& g) { c.SetUseIntMask(g.UseIntMask()); }},
};

}  // namespace

TGetStateActionLink::TGetStateActionLink(TVelCustomGetStateExecItem& owner)
    : TGlobalActionLink{owner.ConditionType(), TLinkKind{0, 0}}, condition{owner} {}

TGlobalCustomGetStateActionItem* TGetStateActionLink::Global() const {
    return dynamic_cast<TGlobalCustomGetStateActionItem*>(global.Get());
}

void TGetStateActionLink::UpdateLinked() {
    if (copying_) return;
    const auto* const item = Global();
    if (item == nullptr) {
        linked = 0;
        return;
    }
    for (const StateLinkRow& row : kStateRows) SetLinked(row.bit, row.equal(condition, *item));
}

void TGetStateActionLink::ApplyGlobal(bool onlyLinked) {
    const auto* const item = Global();
    if (item == nullptr) return;
    copying_ = true;
    const ScopeExit done{[&] { copying_ = false; }};
    if (!onlyLinked) linked = kAllLinked;
    for (const StateLinkRow& row : kStateRows) {
        if (!onlyLinked || IsLinked(row.bit)) row.copy(condition, *item);
    }
}

void TGetStateActionLink::GlobalChanged() {
    const auto* const item = Global();
    if (item == nullptr) return;
    copying_ = true;
    const ScopeExit done{[&] { copying_ = false; }};
    for (const StateLinkRow& row : kStateRows) {
        if (!IsLinked(row.bit)) {
            SetLinked(row.bit, row.equal(condition, *item));
            continue;
        }
        if (row.bit == link_bits::SrcValueTypeNo && condition.ValueTypeNo() != item->ValueType()) {
            SetLinked(link_bits::SrcValue | link_bits::Value2, true);
        }
        row.copy(condition, *item);
    }
}

}  // namespace velmora
