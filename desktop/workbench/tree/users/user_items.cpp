#include "desktop/workbench/tree/users/user_items.h"

#include "desktop/common/datagrid/db_grid.h"
#include "desktop/common/runtime_names/core_binding.h"
#include "desktop/workbench/server/module_tables.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/tree/editing/item_edits.h"
#include "desktop/workbench/tree/editing/payload.h"
#include "desktop/workbench/tree/source/tree_source.h"
#include "platform/base/wait_cursor.h"
#include "platform/components/class_builder.h"

namespace velmora {

VELMORA_DESCRIBE(TUserListItem) {}
VELMORA_DESCRIBE(TUserItem) {}

namespace {

constexpr int kUserChanged = TreeChangeCode(TreeTable::Users, TreeChange::Changed);
constexpr int kUsersAdded = TreeChangeCode(TreeTable::Users, TreeChange::Added);
constexpr int kUsersDeleted = TreeChangeCode(TreeTable::Users, TreeChange::Deleted);
constexpr std::int32_t kBuiltInAdministrator = 1, kBuiltInGuest = 2;
constexpr std::int32_t kDisabledOverlay = 1;
constexpr std::string_view kMissingUser = "Пользователь не существует.\rВозможно, он удален другим пользователем"_cp;
constexpr std::string_view kAdministratorWarning =
    "Убедитесь, что в проекте активна как минимум еще одна учетная запись администратора, и что вы помните ее "
    "пароль.\r\rПродолжить?"_cp;

}  // namespace

bool IsAdminUserType(std::int32_t userType) {
    return userType == kAdministratorUserType;
}

bool IsBuiltInUserNo(std::int32_t userNo) {
    return userNo == kBuiltInAdministrator || userNo == kBuiltInGuest;
}

// The list.

TUserListItem::TUserListItem() {
    SetItemName("Пользователи проекта"_cp);
    SetItemDescription("Список пользователей проекта"_cp);
    SetItemType(item_type::kUserList);
    SetImageIndex(item_image::kUserList);
    TDataTreeCapabilities capabilities = GetCapabilities();
    for (const TDataTreeCapability bit :
         {TDataTreeCapability::Paste, TDataTreeCapability::Print, TDataTreeCapability::Export,
          TDataTreeCapability::ItemsCount, TDataTreeCapability::DeleteItems, TDataTreeCapability::DuplicateItems,
          TDataTreeCapability::CutItems, TDataTreeCapability::CopyItems}) {
        capabilities.Include(bit);
    }
    SetCapabilities(capabilities);
}

bool TUserListItem::CanCopy() const {
    return GetItemCount() > 0;
}

bool TUserListItem::CanPaste() const {
    if (!TWorkbenchListItem::CanPaste()) return false;
    auto* const module = const_cast<TUserListItem*>(this)->GetServerModule();
    return module != nullptr && module->ClipboardHasFormat(TransferKind::User);
}

std::string TUserListItem::GetCaption() const {
    return GetProjectName() + " - " + GetDisplayName();
}

std::string TUserListItem::GetEmptyText() const {
    if (Error()) return ErrorText();
    return ItemsLoaded()
               ? "Нет пользователей. Щелкните здесь правой кнопкой мыши, чтобы создать нового пользователя."_cp
               : "Загрузка списка пользователей..."_cp;
}

TDataSet* TUserListItem::ListDataSet() {
    if (!ItemsLoaded()) return nullptr;
    TVelServerModule* const module = GetServerModule();
    if (module == nullptr) return nullptr;
    TClientDataSet2& view = module->DataSet("CFG_USERS").GetDetailDataSet(TClientDataSet2::kViewDetail);
    view.SetFiltered(false);
    return &view;
}

std::vector<TMenuItem> TUserListItem::GetPopupMenu() {
    return ModulePopupMenu("UsersPopupMenu");
}

std::vector<TMenuItem> TUserListItem::GetMainMenu(IDataTreeView* view) {
    return ModuleMainMenu("UsersMainMenu", view);
}

std::string_view TUserListItem::LoadErrorFormat() const {
    return "Ошибка загрузки списка пользователей. %s."_cp;
}

ListLoadMessages TUserListItem::LoadMessages() const {
    return {"Не удается загрузить список пользователей проекта:\r\r%s."_cp,
            "Не удается обновить список пользователей проекта:\r\r%s."_cp};
}

void TUserListItem::LoadRecords(TVelServerModule& module) {
    TClientDataSet2& users = module.DataSet("CFG_USERS");
    module.RefreshDataSet(users);
    TClientDataSet2 rows;
    rows.CloneCursor(users, /*reset=*/true);
    for (rows.First(); !rows.Eof(); rows.Next()) Claim<TUserItem>(IntegerOf(rows, "USER_ID"))->ReadRecord(rows);
}

void TUserListItem::HandleChange(const ChangeNotice& notice) {
    const std::int32_t id = notice.itemId;
    switch (notice.changeCode) {
        case kUserChanged:
            if (id == 0) {
                LoadItems(false, true, false);
                Changed(true);
            } else if (auto* const user = dynamic_cast<TUserItem*>(FindChildById(id));
                       user != nullptr && notice.dataSet != nullptr) {
                user->ReadRecord(*notice.dataSet);
                ResortItem(*user);
            }
            break;
        case kUsersAdded:
            if (id == 0) {
                LoadItems(false, true, false);
            } else if (ItemsLoaded() && notice.dataSet != nullptr) {
                auto* user = dynamic_cast<TUserItem*>(FindChildById(id));
                if (user == nullptr) {
                    user = TDataTreeItem::Create<TUserItem>(this);
                    user->SetItemId(id);
                }
                user->ReadRecord(*notice.dataSet);
                ResortItem(*user);
            }
            break;
        case kUsersDeleted:
            if (id == 0) {
                LoadItems(false, true, false);
            } else if (TWorkbenchTreeItem* const user = FindChildById(id)) {
                ReleaseItem(*user);
            }
            break;
        default: break;
    }
}

FieldLines TUserListItem::CopyUsersToList(const TStringList& rows) {
    TVelServerModule& module = ServerModule();
    TClientDataSet2& users = module.DataSet("CFG_USERS");
    FieldLines lines;
    module.WriteHeaderSection(TransferKind::User, lines);
    lines.push_back("UserCount=" + std::to_string(rows.Count()));
    int number = 0;
    for (const TBookmark bookmark : RowBookmarks(rows)) {
        users.GotoBookmark(bookmark);
        module.WriteRecordSection(users, PayloadReader::Numbered("User", ++number), lines);
    }
    module.SetClipboardLines(TransferKind::User, lines);
    return lines;
}

void TUserListItem::CopyToClipboard() {
    ReportingAbort(*this, "Не удается скопировать список пользователей в буфер обмена:\r\r%s."_cp, [&] {
        TClientDataSet2 rows;
        rows.CloneCursor(ServerModule().DataSet("CFG_USERS"), true);
        TStringList bookmarks;
        for (rows.First(); !rows.Eof(); rows.Next()) bookmarks.Add(BookmarkToStr(rows.GetBookmark()));
        CopyUsersToList(bookmarks);
    });
}

void TUserListItem::CopyItems(const TStringList& rows) {
    ReportingAbort(*this,
                   ByCount(rows.Count(), "Не удается скопировать пользователя в буфер обмена:\r\r%s."_cp,
                           "Не удается скопировать пользователей в буфер обмена:\r\r%s."_cp),
                   [&] { CopyUsersToList(rows); });
}

bool TUserListItem::HasAdministrator(const TStringList& rows) {
    TClientDataSet2& users = ServerModule().DataSet("CFG_USERS");
    for (const TBookmark bookmark : RowBookmarks(rows)) {
        users.GotoBookmark(bookmark);
        if (IsAdminUserType(IntegerOf(users, "USER_TYPE"))) return true;
    }
    return false;
}

void TUserListItem::DeleteItems(const TStringList& rows) {
    const std::string question =
        rows.Count() < 2 ? std::string{"Вы действительно хотите удалить пользователя?"_cp}
                         : Format("Вы действительно хотите удалить пользователей (%d шт.)?"_cp, rows.Count());
    if (!AskYesNo(*this, question)) return;
    if (HasAdministrator(rows) &&
        !AskYesNo(*this, std::string{"Вы собираетесь удалить учетную запись администратора. "_cp} +
                             std::string{kAdministratorWarning})) {
        return;
    }
    DeleteUsers(rows);
}

void TUserListItem::DeleteUsers(const TStringList& rows) {
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    TClientDataSet2& users = module.DataSet("CFG_USERS");
    const bool done = Reporting(*this,
                                ByCount(rows.Count(), "Не удается удалить пользователя:\r\r%s."_cp,
                                        "Не удается удалить пользователей:\r\r%s."_cp),
                                [&] {
                                    UndoingOnFailure(users, [&] {
                                        for (const TBookmark bookmark : RowBookmarks(rows)) {
                                            users.GotoBookmark(bookmark);
                                            if (IsBuiltInUserNo(IntegerOf(users, "USER_NO"))) continue;
                                            users.Delete();
                                        }
                                        users.ApplyUpdates();
                                    });
                                });
    if (done) NotifyChange(module, users, kUsersDeleted, 0, 0);
}

void TUserListItem::CutItems(const TStringList& rows) {
    CopyItems(rows);
    DeleteUsers(rows);
}

int TUserListItem::DuplicateItems(const TStringList& rows) {
    return ReportingAbort(*this,
                          ByCount(rows.Count(), "Не удается дублировать пользователя:\r\r%s."_cp,
                                  "Не удается дублировать пользователей:\r\r%s."_cp),
                          [&] { return PasteUsers(CopyUsersToList(rows)); });
}

void TUserListItem::PasteFromClipboard() {
    ReportingAbort(*this, "Не удается вставить пользователя из буфера обмена:\r\r%s."_cp, [&] {
        FieldLines lines;
        if (ServerModule().GetClipboardLines(lines)) PasteUsers(lines);
    });
}

int TUserListItem::PasteUsers(const FieldLines& lines) {
    const PayloadReader payload{lines};
    const int count = payload.Integer("Header", "UserCount", 0);
    if (count <= 0) return 0;
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    module.OpenProject();
    TClientDataSet2& users = module.DataSet("CFG_USERS");
    module.RefreshDataSet(users);
    {
        ProjectTransaction transaction{module};
        const std::vector<std::int32_t> ids = NewRecordIds(module, "PROC_NEW_USER_ID", count);
        for (int i = 1; i <= count; ++i) {
            FieldLines row = payload.Section(PayloadReader::Numbered("User", i));
            SetFieldLine(row, "CONFIG_ID", "1");
            SetFieldLine(row, "USER_NO", "0");
            module.InsertUser(ids[i - 1], row);
        }
        transaction.Apply(users);
        transaction.Commit();
    }
    NotifyChange(module, users, kUsersAdded, 0, 0);
    return count;
}

// A user.

TUserItem::TUserItem() {
    SetItemType(item_type::kUser);
    SetImageIndex(item_image::kUser);
    TDataTreeCapabilities capabilities = GetCapabilities();
    capabilities.Exclude(TDataTreeCapability::ShownInTree);
    for (const TDataTreeCapability bit :
         {TDataTreeCapability::Delete, TDataTreeCapability::Rename, TDataTreeCapability::Duplicate,
          TDataTreeCapability::Cut, TDataTreeCapability::Copy}) {
        capabilities.Include(bit);
    }
    SetCapabilities(capabilities);
}

bool TUserItem::CanCut() const {
    return !IsBuiltInUserNo(ItemNo()) && TWorkbenchTreeItem::CanCut();
}

bool TUserItem::CanDelete() const {
    return !IsBuiltInUserNo(ItemNo()) && TWorkbenchTreeItem::CanDelete();
}

std::int32_t TUserItem::GetOverlayIndex() const {
    return disabled_ ? kDisabledOverlay : -1;
}

std::vector<TMenuItem> TUserItem::GetPopupMenu() {
    return ModulePopupMenu("UserPopupMenu");
}

std::vector<TMenuItem> TUserItem::GetMainMenu(IDataTreeView* view) {
    return ModuleMainMenu("UserMainMenu", view);
}

void TUserItem::ReadRecord(const TDataSet& rows) {
    if (IntegerOf(rows, "USER_ID") != ItemId()) return;
    BeginUpdate();
    SetItemNo(IntegerOf(rows, "USER_NO"));
    SetItemName(TextOf(rows, "USER_NAME"));
    SetItemDescription(TextOf(rows, "DESCRIPTION"));
    const bool disabled = IntegerOf(rows, "F_DISABLED") != 0;
    if (disabled != disabled_) {
        disabled_ = disabled;
        Changed(false);
    }
    userType_ = IntegerOf(rows, "USER_TYPE");
    EndUpdate();
}

void TUserItem::CopyToClipboard() {
    ReportingAbort(*this, "Не удается скопировать пользователя в буфер обмена:\r\r%s."_cp, [&] {
        TVelServerModule& module = ServerModule();
        TClientDataSet2& users = module.DataSet("CFG_USERS");
        if (!users.Locate("USER_ID", ItemId())) throw Exception{std::string{kMissingUser}};
        FieldLines lines;
        module.WriteHeaderSection(TransferKind::User, lines);
        lines.push_back("UserCount=1");
        module.WriteRecordSection(users, "User1", lines);
        module.SetClipboardLines(TransferKind::User, lines);
    });
}

void TUserItem::DeleteUser() {
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    TClientDataSet2& users = module.DataSet("CFG_USERS");
    const std::int32_t id = ItemId();
    if (Reporting(*this, "Не удается удалить пользователя:\r\r%s."_cp, [&] { DeleteRow(users, "USER_ID", id); })) {
        NotifyChange(module, users, kUsersDeleted, 0, id);
    }
}

void TUserItem::DeleteItem() {
    if (!AskYesNo(*this, "Вы действительно хотите удалить пользователя?"_cp)) return;
    if (IsAdminUserType(userType_) &&
        !AskYesNo(*this, std::string{"Вы собираетесь удалить учетную запись администратора. "_cp} +
                             std::string{kAdministratorWarning})) {
        return;
    }
    DeleteUser();
}

void TUserItem::CutToClipboard() {
    CopyToClipboard();
    DeleteUser();
}

void TUserItem::Duplicate() {
    ReportingAbort(*this, "Не удается дублировать пользователя:\r\r%s."_cp,
                   [&] { ServerModule().CopyUser(0, ItemId()); });
}

void TUserItem::RenameItem(std::string_view newName) {
    ReportingAbort(*this, "Не удается переименовать пользователя:\r\r%s."_cp, [&] {
        TVelServerModule& module = ServerModule();
        TClientDataSet2& users = module.DataSet("CFG_USERS");
        EditRow(users, "USER_ID", ItemId(), kMissingUser,
                [&](TDataSet& row) { row.FieldByName("USER_NAME").SetValue(std::string{newName}); });
        NotifyChange(module, users, kUserChanged, 0, ItemId());
    });
}

void TUserItem::SetDisabled(bool disabled) {
    if (disabled && IsAdminUserType(userType_) &&
        !AskYesNo(*this, std::string{"Вы собираетесь отключить учетную запись администратора. "_cp} +
                             std::string{kAdministratorWarning})) {
        return;
    }
    ReportingAbort(
        *this,
        disabled ? "Не удается отключить пользователя:\r\r%s."_cp : "Не удается включить пользователя:\r\r%s."_cp, [&] {
            TVelServerModule& module = ServerModule();
            TClientDataSet2& users = module.DataSet("CFG_USERS");
            EditRow(users, "USER_ID", ItemId(), kMissingUser,
                    [&](TDataSet& row) { row.FieldByName("F_DISABLED").SetValue(disabled ? 1 : 0); });
            NotifyChange(module, users, kUserChanged, 0, ItemId());
        });
}

void TUserItem::StorePassword(const std::string& password) {
    ReportingAbort(*this, "Не удается изменить пароль пользователя:\r\r%s."_cp, [&] {
        TVelServerModule& module = ServerModule();
        TClientDataSet2& users = module.DataSet("CFG_USERS");
        const std::string digest = MD5Str(password);
        EditRow(users, "USER_ID", ItemId(), kMissingUser,
                [&](TDataSet& row) { row.FieldByName("PASSWD").SetValue(NewPasswdStr(digest)); });
        // Later reconnections log in with the new password.
        if (ItemName() == module.UserName) module.Password = digest;
    });
}

void TUserItem::ChangePassword() {
    const auto& dialog = TreeServices().changePassword;
    std::string password;
    if (!dialog || !dialog(ItemName(), password)) return;
    StorePassword(password);
}

TUserItem* NewUserItem(TWorkbenchTreeItem& item, const std::string& name, std::int32_t userType) {
    auto* list = dynamic_cast<TUserListItem*>(&item);
    if (list == nullptr) {
        for (TDataTreeItem* const child : item.Items()) {
            if ((list = dynamic_cast<TUserListItem*>(child)) != nullptr) break;
        }
    }
    if (list == nullptr) return nullptr;
    const std::int32_t id = ReportingAbort(*list, "Не удается создать пользователя:\r\r%s."_cp,
                                           [&] { return list->ServerModule().NewUser(userType, name); });
    return dynamic_cast<TUserItem*>(list->FindChildById(id));
}

void RegisterUserBranch() {
    RegisterTreeItemClass(item_type::kUserList, [](TWorkbenchTreeItem& parent, int) -> TWorkbenchTreeItem* {
        return TDataTreeItem::Create<TUserListItem>(&parent);
    });
}

}  // namespace velmora
