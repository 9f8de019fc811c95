#include "desktop/mimic/actions/global_actions.h"

#include <algorithm>

#include "desktop/mimic/actions/action_links.h"
#include "desktop/mimic/actions/property_tables.h"
#include "desktop/mimic/scheme/scheme.h"
#include "platform/base/string_list.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

using enum TSchemeDataSourceKind;

constexpr TSchemeDataKinds kAllSources{skEmpty, skPoint, skVar, skConst, skEdit};
constexpr TSchemeDataKinds kDestinations{skEmpty, skPoint, skVar};
constexpr TSchemeDataKinds kNoSource{skEmpty};
constexpr std::int32_t kCurrentScheme = -2;

}  // namespace

VELMORA_DESCRIBE(TVelGlobalActionList) {}

TVelGlobalActionItem& TVelGlobalActionList::GetItem(int index) const {
    if (index < 0 || index >= Count()) throw EListError{Format("Недопустимый индекс (%d)"_cp, index)};
    return *items_[index];
}

void TVelGlobalActionList::Clear() {
    while (!items_.empty()) items_.back()->Free();
}

void TVelGlobalActionList::Renumber() {
    for (int i = 0; i < Count(); ++i) items_[i]->index = i;
}

void TVelGlobalActionList::Changed() {
    Inherited::Changed();
    NotifySchemeModified(this);
}

void TVelGlobalActionList::GetChildren(TComponentList& children, const TComponent*) {
    children.insert(children.end(), items_.begin(), items_.end());
}

void TVelGlobalActionList::Notification(TComponent& component, TOperation operation) {
    Inherited::Notification(component, operation);
    auto* const item = dynamic_cast<TVelGlobalActionItem*>(&component);
    if (item == nullptr) return;
    if (operation == TOperation::opInsert) {
        if (std::ranges::find(items_, item) == items_.end()) items_.push_back(item);
    } else {
        std::erase(items_, item);
    }
}

void TVelGlobalActionList::Loaded() {
    Inherited::Loaded();
    Renumber();
}

VELMORA_DESCRIBE(TVelGlobalActionItem) {
    c.Property("ActionDescript", &TVelGlobalActionItem::ActionDescript, &TVelGlobalActionItem::SetActionDescript)
        .NoDefault();
}

void TVelGlobalActionItem::RegisterLink(TGlobalActionLink& link) {
    if (std::ranges::find(links_, &link) == links_.end()) links_.push_back(&link);
}

void TVelGlobalActionItem::UnregisterLink(TGlobalActionLink& link) {
    std::erase(links_, &link);
}

void TVelGlobalActionItem::RemoveLink(int at) {
    if (at < 0 || at >= static_cast<int>(links_.size())) throw EListError{Format("Недопустимый индекс (%d)"_cp, at)};
    links_[at]->global = nullptr;
    links_.erase(links_.begin() + at);
}

void TVelGlobalActionItem::SetChanged(bool value) {
    for (TGlobalActionLink* const link : std::vector{links_}) link->GlobalChanged();
    Inherited::SetChanged(value);
}

void TVelGlobalActionItem::Done() {
    while (!links_.empty()) RemoveLink(static_cast<int>(links_.size()) - 1);
    Inherited::Done();
}

void EnumGlobalActionNames(const TVelGlobalActionList& list, TActionType type,
                           const std::function<void(const std::string&)>& receive) {
    for (const TVelGlobalActionItem* const item : list.Items()) {
        if (item->ActionType() == type) receive(item->Name());
    }
}

VELMORA_DESCRIBE(TGlobalSendValueActionItem) {
    DescribeDestination(c);
    c.Property("SetValueType", &TGlobalSendValueActionItem::SetValueType, &TGlobalSendValueActionItem::SetSetValueType)
        .NoDefault();
    DescribeValueSource(c, TSchemeDataSourceKind::skPoint, kFieldValue);
    DescribeStopOnError(c);
}

void TGlobalSendValueActionItem::Init() {
    SetActionType(TActionType::atSendValue);
    Inherited::Init();
    SetDefaultDescript();
}

void TGlobalSendValueActionItem::ResetProperties() {
    Inherited::ResetProperties();
    setValueType_ = TSetValueType::vtPulse;
}

TSchemeDataKinds TGlobalSendValueActionItem::GetSrcKinds() const {
    return kAllSources;
}

TSchemeDataKinds TGlobalSendValueActionItem::GetDstKinds() const {
    return kDestinations;
}

VELMORA_DESCRIBE(TGlobalSendElementValueActionItem) {
    DescribeDestination(c);
    c.Property("SetValueType", &TGlobalSendElementValueActionItem::SetValueType,
               &TGlobalSendElementValueActionItem::SetSetValueType)
        .NoDefault();
    DescribeStopOnError(c);
}

void TGlobalSendElementValueActionItem::InitAs(TActionType type) {
    SetActionType(type);
    Inherited::Init();
    SetDefaultDescript();
}

void TGlobalSendElementValueActionItem::ResetProperties() {
    Inherited::ResetProperties();
    setValueType_ = TSetValueType::vtLevel;
}

TSchemeDataKinds TGlobalSendElementValueActionItem::GetSrcKinds() const {
    return kNoSource;
}

TSchemeDataKinds TGlobalSendElementValueActionItem::GetDstKinds() const {
    return kDestinations;
}

void TGlobalSendElementValueActionItem::AddUsedVarNames(TStringList& names) {
    if (!DstVarName().empty()) names.Add(DstVarName());
}

VELMORA_DESCRIBE(TVelGlobalSendElementPositionExecItem) {}
VELMORA_DESCRIBE(TVelGlobalSendElementCheckValueExecItem) {}
VELMORA_DESCRIBE(TVelGlobalSendElementUncheckValueExecItem) {}

void TVelGlobalSendElementPositionExecItem::Init() {
    InitAs(TActionType::atSendPosition);
}

void TVelGlobalSendElementCheckValueExecItem::Init() {
    InitAs(TActionType::atSendCheckValue);
}

void TVelGlobalSendElementUncheckValueExecItem::Init() {
    InitAs(TActionType::atSendUncheckValue);
}

VELMORA_DESCRIBE(TGlobalSendStatusActionItem) {
    DescribeDestination(c);
    c.Property("SetStatusType", &TGlobalSendStatusActionItem::SetStatusType,
               &TGlobalSendStatusActionItem::SetSetStatusType)
        .NoDefault();
    DescribeStatusSource(c, TSchemeDataSourceKind::skPoint, true);
    c.Property("SrcStatus", &TGlobalSendStatusActionItem::SrcStatus, &TGlobalSendStatusActionItem::SetSrcStatus)
        .NoDefault();
    c.Property("SrcVarName", &TGlobalSendStatusActionItem::SrcVarName, &TGlobalSendStatusActionItem::SetSrcVarName);
    DescribeStopOnError(c);
}

void TGlobalSendStatusActionItem::Init() {
    SetActionType(TActionType::atSendStatus);
    Inherited::Init();
    SetDefaultDescript();
}

void TGlobalSendStatusActionItem::ResetProperties() {
    Inherited::ResetProperties();
    ResetStatusProperties(*this);
    setStatusType_ = TSetStatusType::stSet;
}

TSchemeDataKinds TGlobalSendStatusActionItem::GetSrcKinds() const {
    return kAllSources;
}

TSchemeDataKinds TGlobalSendStatusActionItem::GetDstKinds() const {
    return kDestinations;
}

VELMORA_DESCRIBE(TGlobaExecSchemeActionItem) {
    c.Property("SrcSchemeId", &TGlobaExecSchemeActionItem::SrcSchemeId, &TGlobaExecSchemeActionItem::SetSrcSchemeId)
        .Default(0);
    DescribeStopOnError(c);
}

void TGlobaExecSchemeActionItem::SetSrcSchemeId(std::int32_t id) {
    if (id == SrcSchemeId()) return;
    SetSrcValue(TBasicValue::FromInt32(id));
}

void TGlobaExecSchemeActionItem::ResetProperties() {
    Inherited::ResetProperties();
    ResetSchemeProperties(*this, 0);
}

void TGlobaExecSchemeActionItem::InitAs(TActionType type, bool withCaption) {
    SetActionType(type);
    Inherited::Init();
    if (withCaption) SetDefaultDescript();
}

VELMORA_DESCRIBE(TGlobalGotoSchemeActionItem) {}
VELMORA_DESCRIBE(TGlobalShowSchemePopupActionItem) {}
VELMORA_DESCRIBE(TGlobalShowSchemeModalActionItem) {}
VELMORA_DESCRIBE(TGlobalCloseSchemeActionItem) {
    c.Redeclare("SrcSchemeId").Default(kCurrentScheme);
}

void TGlobalGotoSchemeActionItem::Init() {
    InitAs(TActionType::atGotoScheme, true);
}

void TGlobalShowSchemePopupActionItem::Init() {
    InitAs(TActionType::atShowSchemePopup, true);
}

void TGlobalShowSchemeModalActionItem::Init() {
    InitAs(TActionType::atShowSchemeModal, true);
}

void TGlobalCloseSchemeActionItem::Init() {
    InitAs(TActionType::atCloseScheme, true);
}

void TGlobalCloseSchemeActionItem::ResetProperties() {
    TGlobaExecSchemeActionItem::ResetProperties();
    ResetSchemeProperties(*this, kCurrentScheme);
}

VELMORA_DESCRIBE(TGlobalCustomLogonActionItem) {
    c.Property("Prompt", &TGlobalCustomLogonActionItem::Prompt, &TGlobalCustomLogonActionItem::SetPrompt);
}

void TGlobalCustomLogonActionItem::ResetProperties() {
    Inherited::ResetProperties();
    prompt_.clear();
}

VELMORA_DESCRIBE(TGlobalPasswordActionItem) {}
VELMORA_DESCRIBE(TGlobalUserLogonActionItem) {}
VELMORA_DESCRIBE(TGlobalUserLogoffActionItem) {}

void TGlobalPasswordActionItem::Init() {
    InitAs(TActionType::atPassword);
    Inherited::Init();
}

void TGlobalUserLogonActionItem::Init() {
    InitAs(TActionType::atUserLogon);
    Inherited::Init();
}

void TGlobalUserLogoffActionItem::Init() {
    InitAs(TActionType::atUserLogoff);
    Inherited::Init();
}

VELMORA_DESCRIBE(TGlobalConfirmationActionItem) {
    c.Property("ConfirmIcon", &TGlobalConfirmationActionItem::ConfirmIcon,
               &TGlobalConfirmationActionItem::SetConfirmIcon)
        .NoDefault();
    c.Property("ConfirmText", &TGlobalConfirmationActionItem::ConfirmText,
               &TGlobalConfirmationActionItem::SetConfirmText);
}

void TGlobalConfirmationActionItem::Init() {
    SetActionType(TActionType::atConfirmation);
    Inherited::Init();
    SetDefaultDescript();
}

void TGlobalConfirmationActionItem::ResetProperties() {
    Inherited::ResetProperties();
    confirmText_.clear();
    confirmIcon_ = TConfirmIcon::ciWarning;
}

VELMORA_DESCRIBE(TGlobalPrintSchemeActionItem) {}

void TGlobalPrintSchemeActionItem::Init() {
    SetActionType(TActionType::atPrintScheme);
    Inherited::Init();
}

VELMORA_DESCRIBE(TGlobalExitActionItem) {}

void TGlobalExitActionItem::Init() {
    SetActionType(TActionType::atExit);
    Inherited::Init();
}

VELMORA_DESCRIBE(TGlobalRunProgramActionItem) {
    c.Field("CommandLine", &TGlobalRunProgramActionItem::commandLine);
    c.Field("CurrentDir", &TGlobalRunProgramActionItem::currentDir);
}

void TGlobalRunProgramActionItem::Init() {
    SetActionType(TActionType::atRunProgram);
    Inherited::Init();
}

void TGlobalRunProgramActionItem::ResetProperties() {
    Inherited::ResetProperties();
    commandLine.clear();
    currentDir.clear();
}

VELMORA_DESCRIBE(TGlobalOpenFileActionItem) {
    c.Field("CurrentDir", &TGlobalOpenFileActionItem::currentDir);
    c.Field("FileName", &TGlobalOpenFileActionItem::fileName);
    c.Field("Operation", &TGlobalOpenFileActionItem::operation);
    c.Field("Params", &TGlobalOpenFileActionItem::params);
}

void TGlobalOpenFileActionItem::Init() {
    SetActionType(TActionType::atOpenFile);
    Inherited::Init();
}

void TGlobalOpenFileActionItem::ResetProperties() {
    Inherited::ResetProperties();
    currentDir.clear();
    fileName.clear();
    operation.clear();
    params.clear();
}

}  // namespace velmora
