// The project's user accounts: "Пользователи проекта" and its users, shown in list and grid views only. The built-in
// administrator and guest (USER_NO 1 and 2) can be neither cut nor deleted. Only the salted hash of a password is
// stored, and payloads carry that hash.
#pragma once

#include <cstdint>

#include "desktop/workbench/server/field_lines.h"
#include "desktop/workbench/tree/source/tree_item.h"

namespace velmora {

class TUserItem;

inline constexpr std::int32_t kAdministratorUserType = 0;

bool IsAdminUserType(std::int32_t userType);
bool IsBuiltInUserNo(std::int32_t userNo);

class TUserListItem : public TWorkbenchListItem {
    VELMORA_CLASS(TUserListItem, TWorkbenchListItem)

    TUserListItem();

    bool CanCopy() const override;
    bool CanPaste() const override;
    std::string GetCaption() const override;
    std::string GetEmptyText() const override;
    TDataSet* ListDataSet() override;
    std::vector<TMenuItem> GetPopupMenu() override;
    std::vector<TMenuItem> GetMainMenu(IDataTreeView* view) override;
    void CopyToClipboard() override;
    void CopyItems(const TStringList& rows) override;
    void CutItems(const TStringList& rows) override;
    void DeleteItems(const TStringList& rows) override;
    int DuplicateItems(const TStringList& rows) override;
    void PasteFromClipboard() override;

    int PasteUsers(const FieldLines& lines);
    void DeleteUsers(const TStringList& rows);
    FieldLines CopyUsersToList(const TStringList& rows);

protected:
    std::string_view LoadErrorFormat() const override;
    ListLoadMessages LoadMessages() const override;
    void LoadRecords(TVelServerModule& module) override;
    void HandleChange(const ChangeNotice& notice) override;

private:
    bool HasAdministrator(const TStringList& rows);
};

class TUserItem : public TWorkbenchTreeItem {
    VELMORA_CLASS(TUserItem, TWorkbenchTreeItem)

    TUserItem();

    bool Disabled() const { return disabled_; }
    std::int32_t UserType() const { return userType_; }

    bool CanCut() const override;
    bool CanDelete() const override;
    std::int32_t GetOverlayIndex() const override;
    std::vector<TMenuItem> GetPopupMenu() override;
    std::vector<TMenuItem> GetMainMenu(IDataTreeView* view) override;
    void CopyToClipboard() override;
    void CutToClipboard() override;
    void DeleteItem() override;
    void Duplicate() override;
    void RenameItem(std::string_view newName) override;

    void ReadRecord(const TDataSet& rows);
    void SetDisabled(bool disabled);
    void ChangePassword();
    // Stores the salted form of the password's MD5 text; the module logs in with it when it is its own login.
    void StorePassword(const std::string& password);
    void DeleteUser();

private:
    bool disabled_ = false;
    std::int32_t userType_ = 0;
};

// The users list among the item's direct children, or the item itself; creates a user there.
TUserItem* NewUserItem(TWorkbenchTreeItem& item, const std::string& name, std::int32_t userType);

void RegisterUserBranch();

}  // namespace velmora
