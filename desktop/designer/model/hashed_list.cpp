#include "desktop/designer/model/hashed_list.h"

#include "platform/base/guid.h"
#include "platform/base/strings.h"
#include "platform/components/class_builder.h"

namespace velmora {

VELMORA_DESCRIBE(TMarkedComponent) {}

TMarkedComponent::TMarkedComponent() : objectMark_{CreateGUIDText()} {}

void TMarkedComponent::SetObjectMark(std::string_view mark) {
    if (mark == objectMark_) return;
    const Pin pin{*this};
    objectMark_ = mark;
    MarkChanged();
    SetChanged(true);
}

void TMarkedComponent::MarkChanged() {
    if (auto* const list = dynamic_cast<THashedList*>(Owner())) list->Refile(list->marks_, *this, objectMark_);
}

void TMarkedComponent::NameChanged() {
    if (auto* const list = dynamic_cast<THashedList*>(Owner())) list->Refile(list->names_, *this, GetItemName());
}

VELMORA_DESCRIBE(THashedList) {}

TMarkedComponent& THashedList::Item(int index) const {
    return static_cast<TMarkedComponent&>(*names_.Object(index));
}

int THashedList::IndexOfName(std::string_view name) const {
    return Trim(name).empty() ? -1 : names_.IndexOf(Trim(name));
}

int THashedList::IndexOfMark(std::string_view mark) const {
    return Trim(mark).empty() ? -1 : marks_.IndexOf(mark);
}

int THashedList::IndexOfItem(const TMarkedComponent* item) const {
    // An item that is being read is the last; finding it at once keeps the loading of a long list linear.
    const int last = GetCount() - 1;
    return last >= 0 && names_.Object(last) == item ? last : names_.IndexOfObject(item);
}

void THashedList::Clear() {
    names_.Clear();
    marks_.Clear();
    DestroyComponents();
}

void THashedList::Delete(int index) {
    const Pin pin{*this};
    Item(index).Free();
    SetChanged(true);
}

void THashedList::Remove(const TMarkedComponent* item) {
    if (const int index = IndexOfItem(item); index >= 0) Delete(index);
}

void THashedList::Move(int currentIndex, int newIndex) {
    if (currentIndex == newIndex) return;
    names_.Move(currentIndex, newIndex);
    marks_.Move(currentIndex, newIndex);
    for (int index = 0; index < GetCount(); ++index) {
        if (Components()[index] != &Item(index)) Item(index).SetComponentIndex(index);
    }
    SetChanged(true);
}

void THashedList::GetChildren(TComponentList& children, const TComponent*) {
    for (int index = 0; index < GetCount(); ++index) children.push_back(&Item(index));
}

void THashedList::SetChildOrder(TComponent& child, int order) {
    const int index = names_.IndexOfObject(&child);
    if (index >= 0) Move(index, std::clamp(order, 0, GetCount() - 1));
}

void THashedList::Done() {
    Clear();
    Inherited::Done();
}

void THashedList::Notification(TComponent& component, TOperation operation) {
    Inherited::Notification(component, operation);
    auto* const item = dynamic_cast<TMarkedComponent*>(&component);
    if (item == nullptr || item->Owner() != this) return;
    if (operation == TOperation::opInsert) {
        ItemInserted(*item);
    } else {
        ItemRemoved(*item);
    }
}

void THashedList::ItemInserted(TMarkedComponent& item) {
    names_.Add(item.GetItemName(), &item);
    marks_.Add(item.ObjectMark(), &item);
}

void THashedList::ItemRemoved(TMarkedComponent& item) {
    const int index = IndexOfItem(&item);
    if (index < 0) return;
    names_.Delete(index);
    marks_.Delete(index);
}

void THashedList::Refile(THashedStringList& index, const TMarkedComponent& item, std::string_view key) {
    if (const int position = IndexOfItem(&item); position >= 0) index.Put(position, key);
    SetChanged(true);
}

}  // namespace velmora
