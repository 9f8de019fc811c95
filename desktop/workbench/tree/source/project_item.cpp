#include "desktop/workbench/tree/source/project_item.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "desktop/common/runtime_names/core_binding.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/tree/source/top_items.h"
#include "desktop/workbench/tree/source/tree_source.h"
#include "platform/base/date_time.h"
#include "platform/base/exception.h"
#include "platform/base/exception_handler.h"
#include "platform/base/number_text.h"
#include "platform/base/wait_cursor.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"
#include "platform/os/numbers.h"
#include "platform/remote/net/hosts.h"
#include "server/interfaces/constants.h"

namespace velmora {

VELMORA_DESCRIBE(TProjectItem) {}

namespace {

using enum TProjectTreeRootType;

constexpr char kProjectServerVersion[] = "4.0.2";
constexpr char kOpenServerVersion[] = "4.0.0";
constexpr double kUnixEpoch = 25569;  // 1 January 1970 as a date-time value
constexpr double kSecondsPerDay = 86400;

constexpr std::string_view kAdministrator = "Администратор"_cp;

// Overlays of project nodes.
constexpr std::int32_t kSharedOverlay = 3;
constexpr std::int32_t kReadOnlyOverlay = 4;

TProjectTreeRootType RootTypeOf(const TWorkbenchTreeItem& item) {
    const TWorkbenchTreeSource* const source = item.GetTreeSource();
    return source != nullptr ? source->RootType() : rtSimple;
}

// "dd.mm.yyyy hh:mm:ss" as the project server writes it; 0 for anything else.
double ParseCreationTime(const std::string& text) {
    constexpr int kDateFields = 3;
    TDateTimeFields at;
    char rest = 0;
    const int count = std::sscanf(text.c_str(), "%2d.%2d.%4d %2d:%2d:%2d%c", &at.day, &at.month, &at.year, &at.hour,
                                  &at.minute, &at.second, &rest);
    if (count < kDateFields || count == 7) return 0;
    return EncodeDateTime(at).value_or(0);
}

}  // namespace

TProjectItem::TProjectItem() : link_{std::make_unique<TVelCallbackLink>()} {
    SetItemType(item_type::kProject);
    TDataTreeCapabilities capabilities = GetCapabilities();
    for (const TDataTreeCapability capability :
         {TDataTreeCapability::HasChildren, TDataTreeCapability::Spare, TDataTreeCapability::Delete,
          TDataTreeCapability::Rename, TDataTreeCapability::Print, TDataTreeCapability::Export,
          TDataTreeCapability::Drag, TDataTreeCapability::KeepOrder}) {
        capabilities.Include(capability);
    }
    capabilities.Exclude(TDataTreeCapability::AutoLoad);
    SetCapabilities(capabilities);
    link_->OnCallback = [this](TVelServerCallback&, const TVelCallbackMessage& message) {
        if (message.msg == kModuleDisconnectedCode && message.wParam == 1 && !IsDestroying()) ClearItems();
    };
}

void TProjectItem::Done() {
    link_.reset();
    CloseEventLog();
    TWorkbenchTreeItem::Done();
}

std::int32_t TProjectItem::CreationTimeToId(double creationTime) {
    // Seconds before 1902 leave 32 bits: they keep their low 32 bits, so that a time that is no date still gives
    // one fixed key.
    const std::int64_t seconds = RoundTo<std::int64_t>((creationTime - kUnixEpoch) * kSecondsPerDay).value_or(0);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(seconds));
}

void TProjectItem::SetDatabaseName(const std::string& name) {
    if (name == databaseName_) return;
    databaseName_ = name;
    Changed(true);
}

void TProjectItem::SetAttributes(std::int32_t attributes) {
    if (attributes == attributes_) return;
    attributes_ = attributes;
    Changed(true);
}

std::string TProjectItem::GetDisplayName() const {
    if (ServerName.empty()) return ItemName();
    return ItemName() + " на "_cp + DisplayHostName(ServerName);
}

std::string TProjectItem::GetCaption() const {
    return ItemName() + " - " + "Журнал изменений"_cp;
}

std::string TProjectItem::GetItemDescription() const {
    return Format("Проект (%s)"_cp, databaseName_);
}

std::string TProjectItem::GetEmptyText() const {
    if (Error()) return ErrorText();
    if (ItemsLoaded()) return RowsEmptyText({});
    return "Для открытия проекта проекта дважды щелкните мышкой на его значке в панели Навигатор проекта."_cp;
}

std::int32_t TProjectItem::GetImageIndex() const {
    return IsLocalHostName(GetServerName()) ? item_image::kLocalProject : item_image::kProject;
}

std::int32_t TProjectItem::GetOverlayIndex() const {
    const bool readOnly = (attributes_ & DB_ATTRIBUTE_READONLY) != 0;
    if (IsLocalHostName(GetServerName()) && (attributes_ & DB_ATTRIBUTE_SHARED) != 0) return kSharedOverlay;
    return readOnly ? kReadOnlyOverlay : -1;
}

bool TProjectItem::GetCut() const {
    return (attributes_ & DB_ATTRIBUTE_HIDDEN) != 0;
}

bool TProjectItem::HasChildren() const {
    return RootTypeOf(*this) != rtBrowseProject;
}

int TProjectItem::GetItemsCount() const {
    // The group mode hides one of the fixed folders.
    return ShownItemsCount();
}

TDataTreeCapabilities TProjectItem::GetCapabilities() const {
    TDataTreeCapabilities capabilities = TWorkbenchTreeItem::GetCapabilities();
    if (RootTypeOf(*this) != rtExpert) capabilities.Exclude(TDataTreeCapability::Duplicate);
    // The properties command waits for its dialog.
    if (!TreeServices().projectProperties) capabilities.Exclude(TDataTreeCapability::Spare);
    return capabilities;
}

bool TProjectItem::CanDelete() const {
    const TProjectTreeRootType type = RootTypeOf(*this);
    return (type == rtSimple || type == rtExpert || type == rtBrowseProject) && TWorkbenchTreeItem::CanDelete();
}

bool TProjectItem::CanRename() const {
    const TProjectTreeRootType type = RootTypeOf(*this);
    return (type == rtSimple || type == rtExpert || type == rtBrowseProject) && TWorkbenchTreeItem::CanRename();
}

bool TProjectItem::CanDuplicate() const {
    return RootTypeOf(*this) == rtExpert && TWorkbenchTreeItem::CanDuplicate();
}

bool TProjectItem::CanExport() const {
    return eventLogWindow_ != nullptr && TWorkbenchTreeItem::CanExport();
}

bool TProjectItem::CanPrint() const {
    return eventLogWindow_ != nullptr && TWorkbenchTreeItem::CanPrint();
}

TDataSet* TProjectItem::GetDataSet() {
    try {
        TVelServerModule* const module = ConnectedServerModule();
        if (module == nullptr) return nullptr;
        TClientDataSet2& log = module->DataSet("SYS_EVENT_LOG");
        TClientDataSet2& view = log.GetDetailDataSet(0);
        view.SetFiltered(false);
        return &view;
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::vector<TMenuItem> TProjectItem::GetPopupMenu() {
    return ModulePopupMenu("ProjectPopupMenu");
}

void TProjectItem::SetError(bool isError, std::string_view text) {
    TWorkbenchTreeItem::SetError(
        isError, isError ? Format("Ошибка открытия проекта. %s."_cp, std::string{text}) : std::string{text});
}

void TProjectItem::ClearItems() {
    TWorkbenchTreeItem::ClearItems();
    CloseEventLog();
}

void TProjectItem::CloseEventLog() {
    IEditorWindow* const window = std::exchange(eventLogWindow_, nullptr);
    if (window == nullptr) return;
    window->OnClosed = nullptr;
    RunIgnoringExceptions([window] { window->Close(); });
}

bool TProjectItem::ShowProperties() {
    const auto& dialog = TreeServices().projectProperties;
    return dialog && dialog(*this);
}

std::string TProjectItem::GetServerName() const {
    return !ServerName.empty() ? ServerName : TWorkbenchTreeItem::GetServerName();
}

TVelServerModule* TProjectItem::GetServerModule() {
    const std::string server = GetServerName();
    if (server.empty() || ProjectGUID.empty()) return nullptr;
    TVelServerModule& module = ServerModuleList().FindOrCreate(server, ProjectGUID);
    if (const auto& prepare = TreeServices().prepareModule) prepare(module);
    module.ProjectName = ItemName();
    module.Callback().AddLink(*link_);
    return &module;
}

void TProjectItem::UpdateInfo(TVelServerModule& module) {
    module.ConnectServer();
    TStringList info;
    info.SetCommaText(module.GetProjectListIntf()->GetProjectInfo(ProjectGUID));
    if (const std::string name = info.Value("ProjectName"); !name.empty()) SetItemName(name);
    SetDatabaseName(info.Value("DatabaseName"));
    SetAttributes(TryStrToInt(info.Value("Attributes")).value_or(0));
    SetItemId(CreationTimeToId(ParseCreationTime(info.Value("CreationTime"))));
}

bool TProjectItem::IsProtected() {
    TVelServerModule* const module = GetServerModule();
    return module != nullptr && module->IsLoginProtected();
}

void TProjectItem::ChangeUser() {
    TVelServerModule& module = ServerModule();
    try {
        module.Login(false, 0);
    } catch (const std::exception& error) {
        if (TDataTreeSource* const source = GetItemSource())
            source->ErrorMsgFmt("%s", error, std::string{error.what()});
    }
    RequestActionUpdate();
}

void TProjectItem::ShowInfo() {
    if (const auto& dialog = TreeServices().projectInfo) dialog(*this);
}

bool TProjectItem::CloseQueryWithChildren() {
    return PrepareRefresh(true);
}

void TProjectItem::ReloadChildren(bool recursive) {
    LoadItems(false, ItemsLoaded(), recursive);
}

void TProjectItem::LoadItems(bool mode, bool reload, bool recursive) {
    if (reload && Error()) {
        SetError(false, {});
        return;
    }
    if (reload != ItemsLoaded()) return;
    TWorkbenchTreeSource* const source = GetTreeSource();
    const TProjectTreeRootType type = source != nullptr ? source->RootType() : rtSimple;
    const bool opens = type == rtSimple || type == rtExpert;
    // One cancelled login ends the attempt: the loads that the tree makes by itself afterwards (selecting, expanding,
    // a change of the tree's mode) leave the project closed, until the user opens it again.
    if (opens && ServerModule().LoginCancelled()) return;
    BeginUpdate();
    try {
        const WaitCursor wait;
        TWorkbenchTreeItem::SetError(false, {});
        TVelServerModule& module = ServerModule();
        if (source != nullptr && source->History() != nullptr) {
            source->History()->AddProject(GetServerName(), ProjectGUID, ItemName());
        }
        if (opens) {
            module.OpenProject({}, kOpenServerVersion);
            UpdateInfo(module);
        }
        if (source != nullptr && source->History() != nullptr) {
            source->History()->RemoveProject(GetServerName(), ProjectGUID);
            source->History()->AddProject(GetServerName(), ProjectGUID, ItemName());
        }
        if (!ItemsLoaded() && GetItemCount() == 0 && source != nullptr) source->CreateFixedChildren(*this);
        if (eventLogWindow_ != nullptr) {
            RunIgnoringExceptions([&] { module.RefreshDataSet(module.DataSet("SYS_EVENT_LOG"), reload); });
        }
    } catch (const std::exception& error) {
        if (dynamic_cast<const EAbort*>(&error) == nullptr) {
            SetError(true, error.what());
            if (source != nullptr) {
                source->ErrorFmt("Не удается открыть проект \"%s\" на \"%s\":\r\r%s."_cp, ItemName(),
                                 GetServerDisplayName(), std::string{error.what()});
            }
        }
        EndUpdate();
        return;
    }
    try {
        TWorkbenchTreeItem::LoadItems(mode, reload, recursive);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TProjectItem::UserExpands() {
    ServerModule().ForgetLoginCancel();
}

void TProjectItem::DeleteItem() {
    TWorkbenchTreeSource* const source = GetTreeSource();
    if (source == nullptr) return;
    const TModalResult answer = source->MessageBox(
        {.text = Format("Вы действительно ходите удалить проект \"%s\" из списка проектов на \"%s\"?"_cp, ItemName(),
                        GetServerDisplayName()),
         .icon = TMessageIcon::Warning,
         .buttons = {TModalResult::mrYes, TModalResult::mrNo}});
    if (answer != TModalResult::mrYes) return;
    TVelServerModule* module = nullptr;
    try {
        const WaitCursor wait;
        module = &ServerModule();
        module->ConnectServer(kProjectServerVersion);
        module->GetDatabase()->Disconnect(true);
        module->GetProjectListIntf()->Remove(ProjectGUID, false);
    } catch (const std::exception& error) {
        source->ErrorMsgFmt("Не удается удалить проект:\r\r%s."_cp, error, std::string{error.what()});
        return;
    }
    if (source->History() != nullptr) source->History()->RemoveProject(GetServerName(), ProjectGUID);
    const Pin pin{*this};
    module->Disconnect(true);
    if (!IsDestroying()) Release();
}

void TProjectItem::RenameItem(std::string_view newName) {
    TWorkbenchTreeSource* const source = GetTreeSource();
    try {
        const WaitCursor wait;
        TVelServerModule& module = ServerModule();
        module.ConnectServer(kProjectServerVersion);
        module.GetProjectListIntf()->Rename(ProjectGUID, std::string{newName});
        module.ProjectName = std::string{newName};
    } catch (const std::exception& error) {
        if (source != nullptr) {
            source->ErrorMsgFmt("Не удается переименовать проект:\r\r%s."_cp, error, std::string{error.what()});
        }
        return;
    }
    SetItemName(newName);
    if (TDataTreeItem* const parent = ParentItem()) parent->ResortItem(*this);
    if (source == nullptr) return;
    source->DoChangeProject();
    if (source->History() != nullptr) {
        source->History()->RemoveProject(GetServerName(), ProjectGUID);
        source->History()->AddProject(GetServerName(), ProjectGUID, ItemName());
    }
}

void TProjectItem::ShowEventLog() {
    TWorkbenchTreeSource* const source = GetTreeSource();
    if (source == nullptr) return;
    try {
        const WaitCursor wait;
        TVelServerModule& module = ServerModule();
        module.RefreshDataSet(module.DataSet("SYS_EVENT_LOG"));
        const auto& show = TreeServices().showEventLog;
        if (eventLogWindow_ == nullptr) {
            IEditorWindow* const window =
                source->DoCreateEditorWindow(kEventLogEditorType, GetServerName(), ProjectGUID, "Журнал изменений"_cp);
            if (window == nullptr) return;
            try {
                if (show) show(*this, *window);
            } catch (...) {
                window->Close();
                throw;
            }
            eventLogWindow_ = window;
            window->OnClosed = [this] { eventLogWindow_ = nullptr; };
        } else if (show) {
            show(*this, *eventLogWindow_);  // brings the open window to the front
        }
    } catch (const std::exception& error) {
        source->ErrorMsgFmt("Не удается открыть журнал изменений проекта:\r\r%s."_cp, error, std::string{error.what()});
        Abort();
    }
}

void TProjectItem::SetProtection(bool enable) {
    TWorkbenchTreeSource* const source = GetTreeSource();
    if (source == nullptr || !CloseQueryWithChildren()) return;
    std::string password;
    if (enable) {
        const TModalResult answer = source->MessageBox(
            {.text = Format("Для включения защиты проекта необходимо задать пароль встроенной учетной записи "
                            "пользователя \"%s\". Пароль не должен быть пустым.\r\rПродолжить?"_cp,
                            std::string{kAdministrator}),
             .icon = TMessageIcon::Warning,
             .buttons = {TModalResult::mrYes, TModalResult::mrNo}});
        if (answer != TModalResult::mrYes) return;
        const auto& dialog = TreeServices().changePassword;
        if (!dialog || !dialog(std::string{kAdministrator}, password)) return;
    } else {
        const TModalResult answer = source->MessageBox(
            {.text = Format("Для отключения защиты проекта будет сброшен пароль встроенной учетной записи "
                            "пользователя \"%s\". Если эта учетная запись отключена, то она будет включена."
                            "\r\rПродолжить?"_cp,
                            std::string{kAdministrator}),
             .icon = TMessageIcon::Warning,
             .buttons = {TModalResult::mrYes, TModalResult::mrNo}});
        if (answer != TModalResult::mrYes) return;
    }
    try {
        const WaitCursor wait;
        TVelServerModule& module = ServerModule();
        module.RefreshDataSet(module.DataSet("CFG_USERS"));
        module.SetAdministratorPassword(MD5Str(password));
    } catch (const std::exception& error) {
        source->ErrorMsgFmt(enable ? "Не удается включить защиту проекта паролем:\r\r%s."_cp
                                   : "Не удается отлючить защиту проекта паролем:\r\r%s."_cp,
                            error, std::string{error.what()});
        return;
    }
    source->MessageBox({.text = enable ? std::string{"Защита проекта паролем включена."_cp}
                                       : std::string{"Защита проекта паролем отключена."_cp},
                        .icon = TMessageIcon::Information});
}

}  // namespace velmora
