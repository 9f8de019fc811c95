#include "desktop/iec/model/declarations/object_group.h"

#include "desktop/iec/model/language/enumerations.h"
#include "platform/components/class_builder.h"
#include "platform/components/filer.h"
#include "platform/components/value_nodes.h"

namespace velmora {

VELMORA_DESCRIBE(TObjGroup) {
    c.Property("AllowDelete", &TObjGroup::AllowDelete, &TObjGroup::SetAllowDelete).Default(true);
    c.Property("AllowEdit", &TObjGroup::AllowEdit, &TObjGroup::SetAllowEdit).Default(true);
    c.Property("AllowRename", &TObjGroup::AllowRename, &TObjGroup::SetAllowRename).Default(true);
    c.Property("GroupName", &TObjGroup::GroupName, &TObjGroup::SetGroupName);
    c.Property("GroupKind", &TObjGroup::GroupKind, &TObjGroup::SetGroupKind).Default(TGroupKind::gkNone);
}

void TObjGroup::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TObjGroup*>(&source);
    if (other == nullptr || other == this) return;
    Clear();
    objects_.Assign(other->objects_);
    for (const TObjGroup* const group : other->SubGroups()) New<TObjGroup>(this)->Assign(*group);
    Rebuild();
    SetChanged(true);
}

void TObjGroup::Clear() {
    objects_.Clear();
    DestroyComponents();
    Rebuild();
    SetChanged(true);
}

void TObjGroup::SetGroupName(std::string_view name) {
    if (!EqualsNoCase(name, groupName_)) Change(groupName_, name);
}

std::vector<TObjGroup*> TObjGroup::SubGroups() const {
    std::vector<TObjGroup*> groups;
    for (TComponent* const component : Components()) {
        if (auto* const group = dynamic_cast<TObjGroup*>(component)) groups.push_back(group);
    }
    return groups;
}

TObjGroup& TObjGroup::GetSubGroup(int index) const {
    const std::vector<TObjGroup*> groups = SubGroups();
    CheckModelIndex(index, static_cast<int>(groups.size()));
    return *groups[index];
}

void TObjGroup::SetSortMode(TGroupSortMode mode) {
    sortMode_ = mode;
    Rebuild();
}

void TObjGroup::Rebuild() {
    sortedGroups_.Clear();
    for (TObjGroup* const group : SubGroups()) sortedGroups_.Add(group->groupName_, group);
    sortedObjects_.SetLines(objects_.Lines());
    if (sortMode_ == TGroupSortMode::None) return;

    const int direction = sortMode_ == TGroupSortMode::Ascending ? 1 : -1;
    for (TStringList* const view : {&sortedGroups_, &sortedObjects_}) {
        view->SetComparison(
            [direction](std::string_view a, std::string_view b) { return direction * CompareText(a, b); });
        view->Sort();
    }
}

void TObjGroup::DefineProperties(TFiler& filer) {
    Inherited::DefineProperties(filer);
    const auto read = [this](const TValueNode& node) {
        for (const std::string& name : NodeToLines(node)) objects_.Add(name);
    };
    const auto write = [this] { return LinesToNode(objects_); };
    filer.DefineProperty("Objects", read, write, !objects_.Empty());
}

void TObjGroup::GetChildren(TComponentList& children, const TComponent*) {
    for (TObjGroup* const group : SubGroups()) children.push_back(group);
}

void TObjGroup::Loaded() {
    Inherited::Loaded();
    Rebuild();
}

void TObjGroup::Notification(TComponent& component, TOperation operation) {
    const int index = operation == TOperation::opRemove ? sortedGroups_.IndexOfObject(&component) : -1;
    if (index >= 0) sortedGroups_.Delete(index);
}

}  // namespace velmora
