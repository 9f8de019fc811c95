// An ordered list of persistent items of one class, which it owns; stored as `<item ... end>`.
// Reading and Assign replace all items. Items that go with the collection itself fire no hooks.
#pragma once

#include <memory>
#include <ranges>
#include <vector>

#include "platform/components/persistent.h"

namespace velmora {

class TCollection;

class TCollectionItem : public TPersistent {
    VELMORA_CLASS(TCollectionItem, TPersistent)

    // Null for an item that was made alone, as a scratch copy.
    TCollection* Collection() const { return collection_; }
    TPersistent* GetOwner() const override;
    std::string GetNamePath() const override;
    int ID() const { return id_; }  // unique in the collection; it does not change when items move
    int Index() const;
    virtual void SetIndex(int index);

protected:
    // The item is in its collection, whose Added follows.
    virtual void Init() {}
    // Calls the collection's Update, or leaves that to its EndUpdate.
    void Changed(bool allItems = false);

private:
    friend class TCollection;

    TCollection* collection_ = nullptr;
    int id_ = 0;
};

// An index outside the collection throws EListError.
class TCollection : public TPersistent {
    VELMORA_CLASS(TCollection, TPersistent)

    TCollection(TPersistent* owner, const ClassInfo& itemClass) : owner_{owner}, itemClass_{itemClass} {}

    TPersistent* Owner() const { return owner_; }
    TPersistent* GetOwner() const override { return owner_; }
    virtual const ClassInfo& ItemClass() const { return itemClass_; }

    int Count() const { return static_cast<int>(items_.size()); }
    TCollectionItem& Item(int index) const;
    TCollectionItem* FindItemID(int id) const;

    virtual TCollectionItem& Add();
    TCollectionItem& Insert(int index);
    void Delete(int index);
    void Clear();
    // Adds or deletes at the end; for a collection that publishes its count.
    void SetCount(int count);
    void Assign(const TPersistent& source) override;

    // The outermost EndUpdate calls Update(nullptr).
    virtual void BeginUpdate() { ++updateCount_; }
    virtual void EndUpdate();
    int UpdateCount() const { return updateCount_; }

protected:
    virtual void Added(TCollectionItem& /*item*/) {}
    virtual void Deleting(TCollectionItem& /*item*/) {}  // it is still in the collection
    // One item has changed, or with null the list or any of its items.
    virtual void Update(TCollectionItem* /*item*/) {}
    void Changed(TCollectionItem* item = nullptr);

private:
    friend class TCollectionItem;

    int IndexOf(const TCollectionItem& item) const;

    TPersistent* const owner_;
    const ClassInfo& itemClass_;
    std::vector<std::unique_ptr<TCollectionItem>> items_;
    int nextId_ = 0;
    int updateCount_ = 0;
};

// The same with typed items. Derive from it, or use it as it is.
template <class ItemType>
class TCollectionOf : public TCollection {
public:
    explicit TCollectionOf(TPersistent* owner = nullptr, const ClassInfo& itemClass = ItemType::StaticClass())
        : TCollection{owner, itemClass} {}

    ItemType& operator[](int index) const { return static_cast<ItemType&>(Item(index)); }
    ItemType& Add() override { return static_cast<ItemType&>(TCollection::Add()); }
    ItemType& Insert(int index) { return static_cast<ItemType&>(TCollection::Insert(index)); }

    // for (TZone& zone : zones.Items())
    auto Items() const {
        return std::views::iota(0, Count()) | std::views::transform([this](int i) -> ItemType& { return (*this)[i]; });
    }
};

}  // namespace velmora
