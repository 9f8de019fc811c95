// A named group of object names, which may hold further groups: the folders in which editors show variables.
// A group owns its sub-groups.
#pragma once

#include <string>
#include <vector>

#include "desktop/designer/model/change_component.h"
#include "platform/base/string_list.h"
#include "platform/components/type_info.h"

namespace velmora {

VELMORA_ENUM(TGroupKind, gkNone, gkRoot, gkService, gkUser);
enum class TGroupSortMode { None, Ascending, Descending };

class TObjGroup : public TChangeComponent {
    VELMORA_CLASS(TObjGroup, TChangeComponent)

    // The names and the sub-groups only.
    void Assign(const TPersistent& source) override;
    void Clear();

    const std::string& GroupName() const { return groupName_; }
    void SetGroupName(std::string_view name);
    TGroupKind GroupKind() const { return kind_; }
    void SetGroupKind(TGroupKind kind) { Change(kind_, kind); }
    bool AllowRename() const { return allowRename_; }
    void SetAllowRename(bool allow) { Change(allowRename_, allow); }
    bool AllowDelete() const { return allowDelete_; }
    void SetAllowDelete(bool allow) { Change(allowDelete_, allow); }
    bool AllowEdit() const { return allowEdit_; }
    void SetAllowEdit(bool allow) { Change(allowEdit_, allow); }

    TStringList& Objects() { return objects_; }
    std::vector<TObjGroup*> SubGroups() const;
    TObjGroup& GetSubGroup(int index) const;

    // The two views are as of the last Rebuild. Each name of the first has its group as the object.
    void SetSortMode(TGroupSortMode mode);
    void Rebuild();
    const TStringList& SortedGroups() const { return sortedGroups_; }
    const TStringList& SortedObjects() const { return sortedObjects_; }

    void DefineProperties(TFiler& filer) override;
    void GetChildren(TComponentList& children, const TComponent* root) override;
    TComponent* GetChildOwner() override { return this; }

protected:
    void Loaded() override;
    void Notification(TComponent& component, TOperation operation) override;

private:
    std::string groupName_;
    TGroupKind kind_ = TGroupKind::gkNone;
    TStringList objects_;
    TGroupSortMode sortMode_ = TGroupSortMode::None;
    TStringList sortedGroups_;
    TStringList sortedObjects_;
    bool allowRename_ = true;
    bool allowDelete_ = true;
    bool allowEdit_ = true;
};

}  // namespace velmora
