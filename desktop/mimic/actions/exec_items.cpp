#include "desktop/mimic/actions/exec_items.h"

#include "core/time/time_zone.h"
#include "desktop/mimic/actions/property_tables.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/scheme/scheme.h"
#include "desktop/mimic/values/point_vocabulary.h"
#include "platform/controls/services/message_box.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

using enum TSchemeDataSourceKind;

constexpr TSchemeDataKinds kValueSources{skEmpty, skPoint, skVar, skConst, skEdit};
constexpr TSchemeDataKinds kStatusSources{skEmpty, skPoint, skVar, skConst};
constexpr TSchemeDataKinds kDestinations{skEmpty, skPoint, skVar};
constexpr TSchemeDataKinds kNoSource{skEmpty};

// The journal texts of one side of a transfer, source or destination.
struct SideTexts {
    std::string_view disabled;
    std::string_view badField;
    std::string_view noPoint;
    std::string_view pointMissing;
    std::string_view noVar;
    std::string_view varMissing;
    std::string_view varUnlinked;
};

const SideTexts kDestinationTexts{
    "Действие \"%s\" ОТКЛЮЧЕНО. Приемник данных отключен"_cp,
    "Действие \"%s\" ОТКЛЮЧЕНО. Неизвестное поле точки приемника данных (Id поля точки %d)"_cp,
    "Действие \"%s\" ОТКЛЮЧЕНО. Не указана точка приемника данных"_cp,
    "Действие \"%s\" ОТКЛЮЧЕНО. Точка приемника данных не существует (%d)"_cp,
    "Действие \"%s\" ОТКЛЮЧЕНО. Не указана переменная приемника данных"_cp,
    "Действие \"%s\" ОТКЛЮЧЕНО. Переменная приемника данных не существует (%s)"_cp,
    "Действие \"%s\" ОТКЛЮЧЕНО. Переменная приемника данных не привязана к точке (%s)"_cp,
};

const SideTexts kSourceTexts{
    "Действие \"%s\" ОТКЛЮЧЕНО. Источник данных отключен"_cp,
    "Действие \"%s\" ОТКЛЮЧЕНО. Неизвестное поле точки источника данных (Id поля точки %d)"_cp,
    "Действие \"%s\" ОТКЛЮЧЕНО. Не указана точка источника данных"_cp,
    "Действие \"%s\" ОТКЛЮЧЕНО. Точка источника данных не существует (%d)"_cp,
    "Действие \"%s\" ОТКЛЮЧЕНО. Не указана переменная источника данных"_cp,
    "Действие \"%s\" ОТКЛЮЧЕНО. Переменная источника данных не существует (%s)"_cp,
    "Действие \"%s\" ОТКЛЮЧЕНО. Переменная источника данных не привязана к точке (%s)"_cp,
};

constexpr std::string_view kConstDestination =
    "Действие \"%s\" ОТКЛЮЧЕНО. Переменная приемника является константой и не может принимать данные (%s)"_cp;
constexpr std::string_view kUnknownSourceType =
    "Действие \"%s\" ОТКЛЮЧЕНО. Неизвестный тип данных поля точки источника данных (Id поля точки %d)"_cp;
constexpr std::string_view kNoEdit = "Действие \"%s\" ОТКЛЮЧЕНО. Не указана строка ввода источника данных"_cp;
constexpr std::string_view kNoElement = "Действие \"%s\" ОТКЛЮЧЕНО. Строка ввода источника данных не существует"_cp;
constexpr std::string_view kIncompatible =
    "Действие \"%s\" ОТКЛЮЧЕНО. Несовместимые типы данных источника и приемника (%s и %s)"_cp;
constexpr std::string_view kNoValue = "Не удается получить значение для установки"_cp;
constexpr std::string_view kNoStatus = "Не удается получить статус для установки/сброса"_cp;
constexpr std::string_view kCannotConvert = "Не удается привести тип источника (%s) к типу приемника (%s)"_cp;

// Binds one side; false after journalling why not.
bool BindSide(TVelCustomExecItem& item, TCustomScheme& scheme, const SideTexts& texts, TSchemeDataSourceKind kind,
              std::int32_t pointId, std::int32_t field, std::string_view varName, bool destination,
              std::int32_t& pointIndex, TBasicType& type, Ref<TSchemeVar>& var) {
    const std::string name = item.GetFullName();
    switch (kind) {
        case skPoint: {
            TPointBinding binding;
            switch (scheme.BindPointSource(pointId, field, binding)) {
                case TBindResult::BadField: scheme.LogWarningFmt(texts.badField, name, field); return false;
                case TBindResult::NoPoint: scheme.LogWarningFmt(texts.noPoint, name); return false;
                case TBindResult::PointNotFound: scheme.LogWarningFmt(texts.pointMissing, name, pointId); return false;
                default: break;
            }
            pointIndex = binding.pointNumber;
            type = binding.type;
            return true;
        }
        case skVar: {
            TVarBinding binding;
            const TBindResult result = destination ? scheme.BindVarDestination(varName, field, binding)
                                                   : scheme.BindVarSource(varName, field, binding);
            switch (result) {
                case TBindResult::NoVarName: scheme.LogWarningFmt(texts.noVar, name); return false;
                case TBindResult::NoVar: scheme.LogWarningFmt(texts.varMissing, name, varName); return false;
                case TBindResult::VarEmpty: scheme.LogWarningFmt(texts.varUnlinked, name, varName); return false;
                case TBindResult::VarIsConst: scheme.LogWarningFmt(kConstDestination, name, varName); return false;
                case TBindResult::BadField: scheme.LogWarningFmt(texts.badField, name, field); return false;
                case TBindResult::NoPointType:
                    if (!destination) scheme.LogWarningFmt(kUnknownSourceType, name, field);
                    return false;
                default: break;
            }
            var = binding.var;
            type = binding.type;
            return true;
        }
        default: scheme.LogWarningFmt(texts.disabled, name); return false;
    }
}

bool BindDestination(TVelCustomActionItem& item, TVelCustomExecItem& exec, TCustomScheme& scheme) {
    auto& r = item.resolved;
    return BindSide(exec, scheme, kDestinationTexts, item.DstKind(), item.DstPointId(), item.DstPointField(),
                    item.DstVarName(), true, r.dstPointIndex, r.dstType, r.dstVar);
}

bool CheckTypes(TVelCustomExecItem& item, TCustomScheme& scheme) {
    const auto& r = item.resolved;
    if (GetTypeConversionKind(static_cast<int>(r.srcType), static_cast<int>(r.dstType)) != 0) return true;
    scheme.LogWarningFmt(kIncompatible, item.GetFullName(), BasicTypeToStrDef(static_cast<int>(r.srcType)),
                         BasicTypeToStrDef(static_cast<int>(r.dstType)));
    return false;
}

// A point's field, or a variable's point field or constant.
std::optional<TTypedValue> ReadPointOrVar(TCustomScheme& scheme, TSchemeDataSourceKind kind, std::int32_t pointIndex,
                                          TSchemeVar* var, std::int32_t field) {
    if (kind == skPoint) return scheme.GetPointFieldValue(pointIndex, field);
    if (kind != skVar || var == nullptr) return std::nullopt;
    if (var->binding.kind == TSchemeVarDataType::vdtLink)
        return scheme.GetPointFieldValue(var->binding.pointNumber, field);
    if (var->binding.kind == TSchemeVarDataType::vdtConst) return TTypedValue{var->ValueType(), var->Value()};
    return std::nullopt;
}

std::int32_t DestinationIndex(const TVelCustomActionItem& item) {
    if (item.DstKind() == skPoint) return item.resolved.dstPointIndex;
    if (item.DstKind() == skVar && item.resolved.dstVar) return item.resolved.dstVar->binding.pointNumber;
    return 0;
}

// The last steps of every send: the destination, the type and the host's answer.
template <class Send>
bool Deliver(TVelCustomActionItem& item, TCustomScheme& scheme, const TTypedValue& value, std::string_view failure,
             Send send) {
    const std::int32_t index = DestinationIndex(item);
    if (index == 0) return false;
    const TBasicType target = item.resolved.dstType;
    if (GetTypeConversionKind(static_cast<int>(value.type), static_cast<int>(target)) == 0) {
        scheme.LogWarningFmt(kCannotConvert, BasicTypeToStrDef(static_cast<int>(value.type)),
                             BasicTypeToStrDef(static_cast<int>(target)));
        return false;
    }
    try {
        return send(index, target);
    } catch (const Exception& error) {
        scheme.DoLog(kLogRuntimeError, Format(failure, index, error.Message()));
        return false;
    }
}

}  // namespace

VELMORA_DESCRIBE(TVelCustomExecItem) {}

void TVelCustomExecItem::SetChanged(bool value) {
    if (link_) link_->UpdateLinked();
    Inherited::SetChanged(value);
}

TCustomScheme* TVelCustomExecItem::RunningScheme() const {
    if (!IsRunTime() || disabled_) return nullptr;
    return FindOwnerScheme(this);
}

TCustomScheme* TVelCustomExecItem::BeginPrepare() {
    resolved = {};
    disabled_ = true;
    if (!IsRunTime()) return nullptr;
    return FindOwnerScheme(this);
}

bool TVelCustomExecItem::PrepareEnabled() {
    disabled_ = false;
    return IsRunTime();
}

bool TVelCustomExecItem::Refuse(TCustomScheme& scheme, std::string_view format) {
    scheme.LogWarningFmt(format, GetFullName());
    return false;
}

template <class T>
static void DescribeDisableOwner(ClassBuilder<T>& c) {
    c.Property("DisableOwnerOnConfigError", &TVelCustomExecItem::DisableOwnerOnConfigError,
               &TVelCustomExecItem::SetDisableOwnerOnConfigError)
        .Default(false);
}

VELMORA_DESCRIBE(TVelSendValueExecItem) {
    DescribeDisableOwner(c);
    DescribeDestination(c);
    c.Property("SetValueType", &TVelSendValueExecItem::SetValueType, &TVelSendValueExecItem::SetSetValueType)
        .Default(TSetValueType::vtLevel);
    DescribeValueSource(c, skConst, kFieldValue);
    DescribeStopOnError(c);
}

void TVelSendValueExecItem::Init() {
    SetActionType(TActionType::atSendValue);
    MakeLink<TSendValueActionLink>();
    Inherited::Init();
    SetSrcKind(skConst);
    setValueType_ = TSetValueType::vtLevel;
}

void TVelSendValueExecItem::ResetProperties() {
    Inherited::ResetProperties();
    setValueType_ = TSetValueType::vtPulse;
}

TSchemeDataKinds TVelSendValueExecItem::GetSrcKinds() const {
    return kValueSources;
}

TSchemeDataKinds TVelSendValueExecItem::GetDstKinds() const {
    return kDestinations;
}

void TVelSendValueExecItem::Assign(const TPersistent& source) {
    const auto* const item = dynamic_cast<const TVelSendValueExecItem*>(&source);
    if (item == nullptr) return;
    setValueType_ = item->setValueType_;
    Inherited::Assign(source);
}

bool TVelSendValueExecItem::Prepare() {
    TCustomScheme* const scheme = BeginPrepare();
    if (scheme == nullptr) return false;
    if (!BindDestination(*this, *this, *scheme)) return false;
    auto& r = resolved;
    switch (SrcKind()) {
        case skConst: r.srcType = SrcValueTypeNo(); break;
        case skEdit:
            if (SrcEdit() == nullptr) return Refuse(*scheme, kNoEdit);
            r.srcType = r.dstType;
            break;
        default:
            if (!BindSide(*this, *scheme, kSourceTexts, SrcKind(), SrcPointId(), SrcPointField(), SrcVarName(), false,
                          r.srcPointIndex, r.srcType, r.srcVar)) {
                return false;
            }
    }
    if (!CheckTypes(*this, *scheme)) return false;
    SetDisabled(false);
    return true;
}

bool TVelSendValueExecItem::Execute() {
    TCustomScheme* const scheme = RunningScheme();
    if (scheme == nullptr) return false;
    std::optional<TTypedValue> value;
    try {
        switch (SrcKind()) {
            case skConst: value = TTypedValue{SrcValueTypeNo(), SrcValue()}; break;
            case skEdit: {
                TCustomEdit* const edit = SrcEdit();
                if (edit == nullptr) break;
                const TBasicType type = resolved.srcType;
                const auto parsed = TryStrToBasicValue(type, edit->Text());
                if (!parsed.value) {
                    const bool ends = !parsed.message.empty() && parsed.message.back() == '.';
                    ShowMessageBox({.text = parsed.message + (ends ? "" : "."), .icon = TMessageIcon::Error});
                    throw EConvertError{parsed.message};
                }
                TBasicValue typed = *parsed.value;
                if (type == TBasicType::DateAndTime) {
                    typed = TBasicValue::FromFloat64(DtLocalTimeToUtcTime(typed.AsFloat64()));
                }
                value = TTypedValue{type, typed};
                break;
            }
            default:
                value = ReadPointOrVar(*scheme, SrcKind(), resolved.srcPointIndex, resolved.srcVar, SrcPointField());
        }
    } catch (const Exception& error) {
        scheme->DoLog(kLogRuntimeError, std::string{kNoValue} + ". " + error.Message());
        return false;
    }
    if (!value) {
        scheme->LogText(kNoValue);
        return false;
    }
    return Deliver(*this, *scheme, *value, "Ошибка установки значения, точка %d. %s"_cp,
                   [&](std::int32_t index, TBasicType target) {
                       return scheme->SendValue(index, value->type, setValueType_, target, value->value);
                   });
}

VELMORA_DESCRIBE(TVelSendElementValueExecItem) {
    DescribeDisableOwner(c);
    DescribeDestination(c);
    c.Property("SetValueType", &TVelSendElementValueExecItem::SetValueType,
               &TVelSendElementValueExecItem::SetSetValueType)
        .NoDefault();
    DescribeStopOnError(c);
}

void TVelSendElementValueExecItem::InitAs(TActionType type, TElementValueKind kind) {
    SetActionType(type);
    valueKind_ = kind;
    MakeLink<TSendElementValueActionLink>();
    Inherited::Init();
}

void TVelSendElementValueExecItem::ResetProperties() {
    Inherited::ResetProperties();
    setValueType_ = TSetValueType::vtLevel;
}

TSchemeDataKinds TVelSendElementValueExecItem::GetSrcKinds() const {
    return kNoSource;
}

TSchemeDataKinds TVelSendElementValueExecItem::GetDstKinds() const {
    return kDestinations;
}

void TVelSendElementValueExecItem::AddUsedVarNames(TStringList& names) {
    if (!DstVarName().empty()) names.Add(DstVarName());
}

void TVelSendElementValueExecItem::Assign(const TPersistent& source) {
    const auto* const item = dynamic_cast<const TVelSendElementValueExecItem*>(&source);
    if (item == nullptr || &item->Class() != &Class()) return;
    setValueType_ = item->setValueType_;
    Inherited::Assign(source);
}

bool TVelSendElementValueExecItem::Prepare() {
    TCustomScheme* const scheme = BeginPrepare();
    sourceElement = nullptr;
    if (scheme == nullptr) return false;
    for (TComponent* owner = Owner(); owner != nullptr; owner = owner->Owner()) {
        if (auto* const types = dynamic_cast<IElementValueTypes*>(owner)) {
            sourceElement = owner;
            resolved.srcType = types->GetElementValueType();
            break;
        }
    }
    if (!sourceElement) return Refuse(*scheme, kNoElement);
    if (!BindDestination(*this, *this, *scheme) || !CheckTypes(*this, *scheme)) return false;
    SetDisabled(false);
    return true;
}

bool TVelSendElementValueExecItem::Execute() {
    TCustomScheme* const scheme = RunningScheme();
    if (scheme == nullptr) return false;
    std::optional<TTypedValue> value;
    if (auto* const element = dynamic_cast<IElementValue*>(sourceElement.Get())) {
        try {
            value = element->GetElementValue(valueKind_);
        } catch (const Exception& error) {
            scheme->DoLog(kLogRuntimeError, std::string{kNoValue} + ". " + error.Message());
            return false;
        }
    }
    if (!value) {
        scheme->LogWarning(kNoValue);
        return false;
    }
    return Deliver(*this, *scheme, *value, "Ошибка установки значения, точка %d. %s"_cp,
                   [&](std::int32_t index, TBasicType target) {
                       return scheme->SendValue(index, value->type, setValueType_, target, value->value);
                   });
}

VELMORA_DESCRIBE(TVelSendElementPositionExecItem) {}
VELMORA_DESCRIBE(TVelSendElementCheckValueExecItem) {}
VELMORA_DESCRIBE(TVelSendElementUncheckValueExecItem) {}

void TVelSendElementPositionExecItem::Init() {
    InitAs(TActionType::atSendPosition, TElementValueKind::Position);
}

void TVelSendElementCheckValueExecItem::Init() {
    InitAs(TActionType::atSendCheckValue, TElementValueKind::Checked);
}

void TVelSendElementUncheckValueExecItem::Init() {
    InitAs(TActionType::atSendUncheckValue, TElementValueKind::Unchecked);
}

VELMORA_DESCRIBE(TVelSendStatusExecItem) {
    DescribeDisableOwner(c);
    c.Property("DisableOwnerOnStatControl", &TVelSendStatusExecItem::DisableOwnerOnStatControl,
               &TVelSendStatusExecItem::SetDisableOwnerOnStatControl)
        .Default(true);
    DescribeDestination(c);
    c.Property("SetStatusType", &TVelSendStatusExecItem::SetStatusType, &TVelSendStatusExecItem::SetSetStatusType)
        .Default(TSetStatusType::stSet);
    DescribeStatusSource(c, skConst, false);
    c.Property("SrcStatus", &TVelSendStatusExecItem::SrcStatus, &TVelSendStatusExecItem::SetSrcStatus).Default(0);
    c.Property("SrcVarName", &TVelSendStatusExecItem::SrcVarName, &TVelSendStatusExecItem::SetSrcVarName);
    DescribeStopOnError(c);
}

void TVelSendStatusExecItem::Init() {
    SetActionType(TActionType::atSendStatus);
    MakeLink<TSendStatusActionLink>();
    Inherited::Init();
    SetSrcKind(skConst);
    SetDstPointField(kFieldStatus);
    setStatusType_ = TSetStatusType::stSet;
    SetDisableOwnerOnStatControl(true);
}

void TVelSendStatusExecItem::ResetProperties() {
    Inherited::ResetProperties();
    ResetStatusProperties(*this);
    setStatusType_ = TSetStatusType::stSet;
}

void TVelSendStatusExecItem::SetSrcStatus(std::uint32_t mask) {
    mask &= GetUserStatusMask();
    if (mask != SrcStatus()) SetSrcValue(TBasicValue::FromInt32(static_cast<std::int32_t>(mask)));
}

TSchemeDataKinds TVelSendStatusExecItem::GetSrcKinds() const {
    return kStatusSources;
}

TSchemeDataKinds TVelSendStatusExecItem::GetDstKinds() const {
    return kDestinations;
}

void TVelSendStatusExecItem::Assign(const TPersistent& source) {
    const auto* const item = dynamic_cast<const TVelSendStatusExecItem*>(&source);
    if (item == nullptr) return;
    setStatusType_ = item->setStatusType_;
    Inherited::Assign(source);
}

bool TVelSendStatusExecItem::Prepare() {
    TCustomScheme* const scheme = BeginPrepare();
    if (scheme == nullptr) return false;
    if (!BindDestination(*this, *this, *scheme)) return false;
    auto& r = resolved;
    if (SrcKind() == skConst) {
        r.srcType = SrcValueTypeNo();
    } else if (!BindSide(*this, *scheme, kSourceTexts, SrcKind(), SrcPointId(), SrcPointField(), SrcVarName(), false,
                         r.srcPointIndex, r.srcType, r.srcVar)) {
        return false;
    }
    if (!CheckTypes(*this, *scheme)) return false;
    SetDisabled(false);
    return true;
}

std::optional<TTypedValue> TVelSendStatusExecItem::GetStatusValue(TCustomScheme& scheme) {
    if (SrcKind() == skConst) return TTypedValue{SrcValueTypeNo(), SrcValue()};
    return ReadPointOrVar(scheme, SrcKind(), resolved.srcPointIndex, resolved.srcVar, SrcPointField());
}

bool TVelSendStatusExecItem::Execute() {
    TCustomScheme* const scheme = RunningScheme();
    if (scheme == nullptr) return false;
    std::optional<TTypedValue> mask;
    try {
        mask = GetStatusValue(*scheme);
    } catch (const Exception& error) {
        scheme->LogWarning(std::string{kNoStatus} + ". " + error.Message());
        return false;
    }
    if (!mask) {
        scheme->LogWarning(kNoStatus);
        return false;
    }
    return Deliver(*this, *scheme, *mask, "Ошибка установки/сброса статуса, точка %d. %s"_cp,
                   [&](std::int32_t index, TBasicType) {
                       return scheme->SendStatus(index, mask->type, setStatusType_, mask->value);
                   });
}

bool TVelSendStatusExecItem::StatControlViolated() {
    if (!IsRunTime()) return false;
    TCustomScheme* const scheme = FindOwnerScheme(this);
    if (scheme == nullptr) return false;
    std::optional<TTypedValue> read;
    try {
        read = GetStatusValue(*scheme);
    } catch (const Exception&) {
        return false;
    }
    if (!read) return false;
    const auto mask = static_cast<std::uint32_t>(BasicValueToDint(read->type, read->value).value_or(0));
    const std::int32_t index = DestinationIndex(*this);
    if (mask == 0 || index <= 0) return false;
    const auto allowed = scheme->GetPointField35(index);
    return allowed && (mask & ~*allowed) != 0;
}

}  // namespace velmora

namespace velmora {
namespace {

TCustomEdit* FindEdit(const TComponent& item, std::string_view name) {
    TCustomScheme* const scheme = FindOwnerScheme(&item);
    if (scheme == nullptr || name.empty()) return nullptr;
    return dynamic_cast<TCustomEdit*>(scheme->FindNestedComponent(name));
}

TSendActionParamsRec SendParamsOf(const TVelCustomExecItem& item) {
    return {.dstKinds = item.GetDstKinds(),
            .dstKind = item.DstKind(),
            .dstPointId = item.DstPointId(),
            .dstVarName = item.DstVarName(),
            .srcKinds = item.GetSrcKinds(),
            .srcKind = item.SrcKind(),
            .srcPointId = item.SrcPointId(),
            .srcPointField = item.SrcPointField(),
            .srcVarName = item.SrcVarName(),
            .srcValueTypeNo = item.SrcValueTypeNo(),
            .srcValue = item.SrcValue(),
            .srcEditName = item.SrcEdit() != nullptr ? item.SrcEdit()->Name() : std::string{},
            .disableOwnerOnConfigError = item.DisableOwnerOnConfigError(),
            .disableOwnerOnStatControl = item.DisableOwnerOnStatControl(),
            .stopOnError = item.StopOnError()};
}

void TakeSendParams(TVelCustomExecItem& item, const TSendActionParamsRec& params, const TComponent& editOwner) {
    item.SetDstKind(params.dstKind);
    item.SetDstPointId(params.dstPointId);
    item.SetDstVarName(params.dstVarName);
    item.SetSrcKind(params.srcKind);
    item.SetSrcPointId(params.srcPointId);
    item.SetSrcPointField(params.srcPointField);
    item.SetSrcVarName(params.srcVarName);
    item.SetSrcEdit(FindEdit(editOwner, params.srcEditName));
    item.SetDisableOwnerOnConfigError(params.disableOwnerOnConfigError);
    item.SetDisableOwnerOnStatControl(params.disableOwnerOnStatControl);
    item.SetStopOnError(params.stopOnError);
}

}  // namespace

TSendActionParamsRec TVelSendValueExecItem::GetParams() const {
    TSendActionParamsRec params = SendParamsOf(*this);
    params.sendValue = true;
    params.setType = static_cast<std::int32_t>(setValueType_);
    return params;
}

void TVelSendValueExecItem::SetParams(const TSendActionParamsRec& params, const TVelCustomActionItem* other) {
    BeginUpdate();
    TakeSendParams(*this, params, other != nullptr ? static_cast<const TComponent&>(*other) : *this);
    SetSetValueType(static_cast<TSetValueType>(params.setType));
    SetSrcValueTypeNo(params.srcValueTypeNo);
    SetSrcValue(params.srcValue);
    EndUpdate();
}

TSendActionParamsRec TVelSendStatusExecItem::GetParams() const {
    TSendActionParamsRec params = SendParamsOf(*this);
    params.sendValue = false;
    params.setType = static_cast<std::int32_t>(setStatusType_);
    params.srcValueTypeNo = TBasicType::Dint;
    params.srcValue = TBasicValue::FromInt32(static_cast<std::int32_t>(SrcStatus()));
    return params;
}

void TVelSendStatusExecItem::SetParams(const TSendActionParamsRec& params) {
    BeginUpdate();
    TakeSendParams(*this, params, *this);
    SetSetStatusType(static_cast<TSetStatusType>(params.setType));
    SetSrcValue(params.srcValue);
    EndUpdate();
}

TElementValueParamsRec TVelSendElementValueExecItem::GetParams() const {
    TElementValueParamsRec params{.dstKinds = GetDstKinds(),
                                  .dstKind = DstKind(),
                                  .dstPointId = DstPointId(),
                                  .dstVarName = DstVarName(),
                                  .setValueType = setValueType_,
                                  .disableOwnerOnConfigError = DisableOwnerOnConfigError(),
                                  .stopOnError = StopOnError()};
    if (valueKind_ == TElementValueKind::Position) {
        params.fromPosition = true;
        for (TComponent* owner = Owner(); owner != nullptr; owner = owner->Owner()) {
            if (auto* const types = dynamic_cast<IElementValueTypes*>(owner)) {
                params.valueType = types->GetElementValueType();
                break;
            }
        }
    } else {
        params.valueType = TBasicType::Bool;
        params.value = TBasicValue::FromBool(valueKind_ == TElementValueKind::Checked);
    }
    return params;
}

void TVelSendElementValueExecItem::SetParams(const TElementValueParamsRec& params) {
    BeginUpdate();
    SetDstKind(params.dstKind);
    SetDstPointId(params.dstPointId);
    SetDstVarName(params.dstVarName);
    SetSetValueType(params.setValueType);
    SetDisableOwnerOnConfigError(params.disableOwnerOnConfigError);
    SetStopOnError(params.stopOnError);
    EndUpdate();
}

}  // namespace velmora
