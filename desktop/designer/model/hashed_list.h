// Components that carry a unique mark besides an item name, and the owner that keeps them in order and finds them
// by either. An item enters and leaves its list by being owned.
#pragma once

#include <string>
#include <string_view>

#include "desktop/designer/model/change_component.h"
#include "platform/base/string_list.h"

namespace velmora {

class TMarkedComponent : public TChangeComponent {
    VELMORA_CLASS(TMarkedComponent, TChangeComponent)

    TMarkedComponent();

    // At first the text of a new GUID. Descendants publish it under a name of their own.
    const std::string& ObjectMark() const { return objectMark_; }
    virtual void SetObjectMark(std::string_view mark);

    // The name under which the list files the item. A setter calls NameChanged and SetChanged(true).
    virtual std::string GetItemName() const = 0;
    virtual void SetItemName(std::string_view name) = 0;

protected:
    void ReplaceObjectMark(std::string_view mark) { objectMark_ = mark; }  // tells nobody
    virtual void MarkChanged();
    virtual void NameChanged();

private:
    std::string objectMark_;
};

// Look-ups ignore letter case and find nothing for a blank text. An index outside the list throws EListError.
class THashedList : public TChangeComponent {
    VELMORA_CLASS(THashedList, TChangeComponent)

    int GetCount() const { return names_.Count(); }
    TMarkedComponent& Item(int index) const;

    int IndexOfName(std::string_view name) const;  // of the trimmed name
    int IndexOfMark(std::string_view mark) const;
    int IndexOfItem(const TMarkedComponent* item) const;
    bool ContainsName(std::string_view name) const { return IndexOfName(name) >= 0; }
    TMarkedComponent* FindByName(std::string_view name) const { return ItemOrNull(IndexOfName(name)); }
    TMarkedComponent* FindByMark(std::string_view mark) const { return ItemOrNull(IndexOfMark(mark)); }

    // These three free items. Clear frees all that the list owns, and counts no change.
    virtual void Clear();
    virtual void Delete(int index);
    void Remove(const TMarkedComponent* item);
    void Move(int currentIndex, int newIndex);

    void GetChildren(TComponentList& children, const TComponent* root) override;
    TComponent* GetChildOwner() override { return this; }
    void SetChildOrder(TComponent& child, int order) override;

protected:
    void Done() override;
    void Notification(TComponent& component, TOperation operation) override;
    virtual void ItemInserted(TMarkedComponent& item);
    virtual void ItemRemoved(TMarkedComponent& item);

private:
    friend class TMarkedComponent;

    TMarkedComponent* ItemOrNull(int index) const { return index < 0 ? nullptr : &Item(index); }
    void Refile(THashedStringList& index, const TMarkedComponent& item, std::string_view key);

    // Index for index, each text with its item as the object.
    THashedStringList names_;
    THashedStringList marks_;
};

}  // namespace velmora
