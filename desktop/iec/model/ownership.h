// How the objects of the model hold their children: one of a class, or an ordered list of named items.
// Stored text may put any class anywhere, so both take only what is of theirs.
#pragma once

#include <string_view>
#include <vector>

#include "desktop/designer/model/hashed_list.h"

namespace velmora {

// Keeps `child` at the T that was inserted last, and frees the one before. Call it with the owner's notices.
template <class T>
void NoticeChild(Ref<T>& child, TComponent& component, TOperation operation) {
    auto* const typed = dynamic_cast<T*>(&component);
    if (typed == nullptr) return;
    if (operation == TOperation::opInsert) {
        Owned<T>{std::exchange(child, typed)}.Reset();
    } else if (typed == child) {
        child = nullptr;
    }
}

// The owner's one child of class T. It is made when first needed, and a T that is inserted later replaces it.
// The owner passes its notices on to Notice.
template <class T>
class ChildSlot {
public:
    explicit ChildSlot(TComponent& owner) : owner_{owner} {}

    T& operator*() const { return child_ ? *child_ : *New<T>(&owner_); }
    T* operator->() const { return &**this; }

    void Notice(TComponent& component, TOperation operation) { NoticeChild(child_, component, operation); }

private:
    TComponent& owner_;
    Ref<T> child_;
};

// An owned component of another class is no item: it is neither listed nor stored.
template <class T>
class TItemList : public THashedList {
public:
    T& GetItem(int index) const { return static_cast<T&>(Item(index)); }
    T* FindByName(std::string_view name) const { return static_cast<T*>(THashedList::FindByName(name)); }
    T* FindByMark(std::string_view mark) const { return static_cast<T*>(THashedList::FindByMark(mark)); }

    // A copy, so the walk may change the list.
    std::vector<T*> Items() const {
        std::vector<T*> items;
        for (int index = 0; index < GetCount(); ++index) items.push_back(&GetItem(index));
        return items;
    }

    void SetChanged(bool value) override {
        THashedList::SetChanged(value);
        if (value) return;
        for (T* const item : Items()) item->SetChanged(false);
    }

protected:
    // Takes the item over and gives its index.
    int Append(T& item) {
        InsertComponent(item);
        SetChanged(true);
        return GetCount() - 1;
    }

    void ItemInserted(TMarkedComponent& item) override {
        if (dynamic_cast<T*>(&item) != nullptr) THashedList::ItemInserted(item);
    }
};

// An object of the model that has a name, owns what is stored inside it, and always has a mark.
class TModelItem : public TMarkedComponent {
public:
    std::string GetItemName() const override { return itemName_; }
    void SetItemName(std::string_view name) override;
    TComponent* GetChildOwner() override { return this; }

protected:
    const std::string& ItemName() const { return itemName_; }
    void Loaded() override;

private:
    std::string itemName_;
};

}  // namespace velmora
