#include "desktop/mimic/actions/action_item.h"

#include "desktop/designer/base/design_classes.h"
#include "desktop/mimic/actions/exec_items.h"
#include "desktop/mimic/scheme/scheme.h"
#include "desktop/mimic/values/point_vocabulary.h"
#include "platform/base/format.h"
#include "platform/base/number_text.h"
#include "platform/base/string_list.h"
#include "platform/base/strings.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::uint8_t kMaxKind = 7;

bool Allowed(TSchemeDataKinds kinds, TSchemeDataSourceKind kind) {
    return static_cast<std::uint8_t>(kind) <= kMaxKind && kinds.Has(kind);
}

std::string DescribeSource(const TVelCustomActionItem& item, TCustomScheme* scheme, bool asStatus) {
    const std::string_view from = "из "_cp;
    switch (item.SrcKind()) {
        case TSchemeDataSourceKind::skPoint:
            return std::string{from} + DescribePointSource(scheme, item.SrcPointId(), item.SrcPointField(), true);
        case TSchemeDataSourceKind::skVar:
            return std::string{from} + DescribeVarSource(scheme, item.SrcVarName(), item.SrcPointField(), true);
        case TSchemeDataSourceKind::skEdit:
            return std::string{from} +
                   (item.SrcEdit() != nullptr ? item.SrcEdit()->Name() : std::string{"(Нет строки ввода)"_cp});
        case TSchemeDataSourceKind::skConst: return DescribeConstant(item.SrcValueTypeNo(), item.SrcValue(), asStatus);
        default: return std::string{from} + "(Нет источника)"_cp;
    }
}

std::string DescribeDestination(const TVelCustomActionItem& item, TCustomScheme* scheme) {
    switch (item.DstKind()) {
        case TSchemeDataSourceKind::skPoint: return DescribePointSource(scheme, item.DstPointId(), 0, false);
        case TSchemeDataSourceKind::skVar: return DescribeVarSource(scheme, item.DstVarName(), 0, false);
        default: return "(Нет приемника)"_cp;
    }
}

std::string DescribeItem(const TVelCustomActionItem& item, TCustomScheme* scheme) {
    const auto* const send = dynamic_cast<const ISendSettings*>(&item);
    switch (item.ActionType()) {
        case TActionType::atSendValue:
        case TActionType::atSendStatus: {
            const bool status = item.ActionType() == TActionType::atSendStatus;
            const std::string mode = send == nullptr ? std::string{}
                                     : status        ? SetStatusTypeToText(send->GetSetStatusType())
                                                     : SetValueTypeToText(send->GetSetValueType());
            return Format("%s %s %s; %s", DescribeSource(item, scheme, status), "в"_cp,
                          DescribeDestination(item, scheme), mode);
        }
        case TActionType::atSendPosition:
        case TActionType::atSendCheckValue:
        case TActionType::atSendUncheckValue:
            return Format("%s %s; %s", "в"_cp, DescribeDestination(item, scheme),
                          send != nullptr ? SetValueTypeToText(send->GetSetValueType()) : std::string{});
        case TActionType::atGotoScheme:
        case TActionType::atShowSchemePopup:
        case TActionType::atShowSchemeModal: {
            const std::int32_t id = item.SrcValue().AsInt32();
            if (id <= 0) return "(Нет мнемосхемы)"_cp;
            return scheme->GetSchemeName(id).value_or("(Мнемосхема удалена)"_cp);
        }
        case TActionType::atCloseScheme: return "Текущая мнемосхема"_cp;
        default: return {};
    }
}

}  // namespace

std::string ActionTypeToText(TActionType type) {
    return ActionTypeToText(static_cast<int>(type));
}

VELMORA_DESCRIBE(TVelCustomActionItem) {}

void TVelCustomActionItem::Init() {
    Inherited::Init();
    ResetProperties();
}

void TVelCustomActionItem::ResetProperties() {
    actionDescript_.clear();
    stopOnError_ = false;
    srcKind_ = TSchemeDataSourceKind::skPoint;
    srcPointId_ = 0;
    srcPointField_ = kFieldValue;
    srcVarName_.clear();
    srcValueTypeNo_ = TBasicType::Lreal;
    srcValue_ = GetBasicTypeDefault(srcValueTypeNo_);
    SetSrcEdit(nullptr);
    dstKind_ = TSchemeDataSourceKind::skPoint;
    dstPointId_ = 0;
    dstPointField_ = kFieldValue;
    dstVarName_.clear();
}

void TVelCustomActionItem::RestoreDefaults() {
    ResetProperties();
    SetChanged(true);
}

void TVelCustomActionItem::SetSrcKind(TSchemeDataSourceKind kind) {
    if (Allowed(GetSrcKinds(), kind)) Change(srcKind_, kind);
}

void TVelCustomActionItem::SetDstKind(TSchemeDataDestKind kind) {
    if (Allowed(GetDstKinds(), kind)) Change(dstKind_, kind);
}

void TVelCustomActionItem::SetSrcValueTypeNo(TBasicType type) {
    if (type == srcValueTypeNo_ || !IsBasicTypeSupported(static_cast<int>(type))) return;
    srcValueTypeNo_ = type;
    srcValue_ = GetBasicTypeDefault(type);
    SetChanged(true);
}

std::string TVelCustomActionItem::GetSrcValueText() const {
    return BasicValueToStrChecked(srcValueTypeNo_, srcValue_).value_or("");
}

void TVelCustomActionItem::SetSrcValueText(std::string_view text) {
    if (const auto value = StrToBasicValue(srcValueTypeNo_, text)) {
        srcValue_ = *value;
        SetChanged(true);
    }
}

std::string TVelCustomActionItem::StoredSrcValue() const {
    if (!BasicValueToStrChecked(srcValueTypeNo_, srcValue_)) return {};
    return BasicValueToStoredText(srcValueTypeNo_, srcValue_);
}

void TVelCustomActionItem::SetStoredSrcValue(std::string_view text) {
    if (const auto value = StoredTextToBasicValue(srcValueTypeNo_, text)) {
        srcValue_ = *value;
        SetChanged(true);
    }
}

void TVelCustomActionItem::SetSrcEdit(TCustomEdit* edit) {
    if (edit == srcEdit_.Get()) return;
    if (srcEdit_) srcEdit_->RemoveFreeNotification(*this);
    srcEdit_ = edit;
    if (edit != nullptr) edit->FreeNotification(*this);
    SetChanged(true);
}

void TVelCustomActionItem::Notification(TComponent& component, TOperation operation) {
    Inherited::Notification(component, operation);
    if (operation == TOperation::opRemove && &component == srcEdit_.Get()) {
        srcEdit_ = nullptr;
        SetChanged(true);
    }
}

void TVelCustomActionItem::VarRenamed(std::string_view oldName, std::string_view newName) {
    if (srcVarName_.empty() && dstVarName_.empty()) return;
    bool changed = false;
    for (std::string* const name : {&srcVarName_, &dstVarName_}) {
        if (!name->empty() && EqualsNoCase(*name, oldName)) {
            *name = newName;
            changed = true;
        }
    }
    if (changed) SetChanged(true);
}

void TVelCustomActionItem::VarsDeleted(const TStringList& names) {
    bool changed = false;
    for (const std::string& deleted : names) {
        if (srcVarName_.empty() && dstVarName_.empty()) break;
        for (std::string* const name : {&srcVarName_, &dstVarName_}) {
            if (!name->empty() && EqualsNoCase(*name, deleted)) {
                name->clear();
                changed = true;
            }
        }
    }
    if (changed) SetChanged(true);
}

void TVelCustomActionItem::RemapPointIds(const TStringList& map) {
    srcPointId_ = RemapId(srcPointId_, map);
    dstPointId_ = RemapId(dstPointId_, map);
}

void TVelCustomActionItem::AddSourceAndDestNames(TStringList& names) const {
    if (!srcVarName_.empty()) names.Add(srcVarName_);
    if (!dstVarName_.empty()) names.Add(dstVarName_);
}

void TVelCustomActionItem::Assign(const TPersistent& source) {
    const auto* const item = dynamic_cast<const TVelCustomActionItem*>(&source);
    if (item == nullptr || item == this) return;
    actionDescript_ = item->actionDescript_;
    stopOnError_ = item->stopOnError_;
    srcKind_ = item->srcKind_;
    srcPointId_ = item->srcPointId_;
    srcPointField_ = item->srcPointField_;
    srcVarName_ = item->srcVarName_;
    srcValue_ = item->srcValue_;
    srcValueTypeNo_ = item->srcValueTypeNo_;
    SetSrcEdit(item->srcEdit_);
    dstKind_ = item->dstKind_;
    dstPointId_ = item->dstPointId_;
    dstPointField_ = item->dstPointField_;
    dstVarName_ = item->dstVarName_;
    SetChanged(true);
}

std::string TVelCustomActionItem::GetFullName() const {
    std::string name = Name();
    for (const TComponent* owner = Owner(); owner != nullptr; owner = owner->Owner()) {
        if (const auto* const scheme = dynamic_cast<const TCustomScheme*>(owner)) {
            return scheme->UnitName() + "." + name;
        }
        name = owner->Name() + "." + name;
    }
    return name;
}

TActionType GetActionItemType(const TObject* object) {
    if (const auto* const item = dynamic_cast<const TVelCustomExecItem*>(object)) return item->ActionType();
    if (const auto* const condition = dynamic_cast<const IConditionDescription*>(object)) {
        return condition->ConditionType();
    }
    return TActionType::atNone;
}

std::string GetActionItemText(const TObject* object, bool withCaption) {
    std::string text = "?";
    TActionType type = TActionType::atNone;
    if (const auto* const condition = dynamic_cast<const IConditionDescription*>(object)) {
        type = condition->ConditionType();
        text = condition->ConditionText();
    } else if (const auto* const item = dynamic_cast<const TVelCustomActionItem*>(object)) {
        type = item->ActionType();
        if (TCustomScheme* const scheme = FindOwnerScheme(item)) text = DescribeItem(*item, scheme);
    }
    if (!withCaption) return text;
    const std::string caption = ActionTypeToText(type);
    return text.empty() ? caption : Format("%s: %s", caption, text);
}

void AddConditionHint(TStringList& lines, const TObject* object, bool withCaption) {
    if (std::string text = GetActionItemText(object, withCaption); !text.empty()) lines.Add(text);
}

std::string DescribePointSource(const TCustomScheme* scheme, std::int32_t pointId, std::int32_t field, bool withField) {
    if (pointId == 0) return "(Нет точки)"_cp;
    std::string text;
    if (scheme == nullptr) {
        text = std::to_string(pointId);
    } else if (const auto hint = const_cast<TCustomScheme*>(scheme)->GetPointHint2(pointId)) {
        text = Format("Точка %s (номер %d)"_cp, hint->second, hint->first);
    } else {
        text = "(Точка удалена)"_cp;
    }
    if (withField) text += Format(", поле %s"_cp, PointFieldToIdentText(field));
    return text;
}

std::string DescribeVarSource(TCustomScheme* scheme, std::string_view name, std::int32_t field, bool withField) {
    if (Trim(name).empty()) return "(Нет переменной)"_cp;
    std::string text = Format("Переменная %s"_cp, name);
    TSchemeVar* var = nullptr;
    if (scheme != nullptr) {
        if (const int index = scheme->GetInVars().IndexOfName(name); index >= 0) {
            text = Format("Переменная %s (входная)"_cp, name);
            var = &scheme->GetInVars().GetVar(index);
        } else if (const int local = scheme->GetLocalVars().IndexOfName(name); local >= 0) {
            text = Format("Переменная %s (локальная)"_cp, name);
            var = &scheme->GetLocalVars().GetVar(local);
        }
    }
    if (withField && var != nullptr && var->VarDataType() == TSchemeVarDataType::vdtLink) {
        text = Format("%s, поле %s"_cp, text, PointFieldToIdentText(field));
    }
    return text;
}

std::string DescribeConstant(TBasicType type, const TBasicValue& value, bool asStatus) {
    if (!IsBasicTypeSupported(static_cast<int>(type))) {
        return Format("Неизвестный тип данных (номер %d)"_cp, static_cast<int>(type));
    }
    if (asStatus && type == TBasicType::Dint) return StatusesToStr(value.AsUInt32());
    return Format("%s (%s)", BasicValueToStr(type, value), BasicTypeToStr(static_cast<int>(type)));
}

}  // namespace velmora
