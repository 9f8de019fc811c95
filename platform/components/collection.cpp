#include "platform/components/collection.h"

#include "platform/base/format.h"
#include "platform/base/sequence.h"
#include "platform/components/class_builder.h"
#include "platform/components/update_bracket.h"

namespace velmora {

VELMORA_DESCRIBE(TCollectionItem) {}

TPersistent* TCollectionItem::GetOwner() const {
    return collection_;
}

std::string TCollectionItem::GetNamePath() const {
    if (collection_ == nullptr) return Inherited::GetNamePath();
    return Format("%s[%d]", collection_->GetNamePath(), Index());
}

int TCollectionItem::Index() const {
    return collection_ != nullptr ? collection_->IndexOf(*this) : -1;
}

void TCollectionItem::SetIndex(int index) {
    const int present = Index();
    if (present < 0 || present == index) return;
    MoveElement(collection_->items_, present, index);
    Changed(true);
}

void TCollectionItem::Changed(bool allItems) {
    if (collection_ != nullptr) collection_->Changed(allItems ? nullptr : this);
}

VELMORA_DESCRIBE(TCollection) {}

TCollectionItem& TCollection::Item(int index) const {
    CheckIndex(index, Count());
    return *items_[index];
}

TCollectionItem* TCollection::FindItemID(int id) const {
    const int index = IndexWhere(items_, [id](const auto& item) { return item->id_ == id; });
    return index < 0 ? nullptr : items_[index].get();
}

TCollectionItem& TCollection::Add() {
    if (!ItemClass().InheritsFrom(TCollectionItem::StaticClass())) throw EInvalidCast{};
    std::unique_ptr<TCollectionItem> made{static_cast<TCollectionItem*>(ItemClass().CreateObject().release())};
    TCollectionItem& item = *items_.emplace_back(std::move(made));
    item.collection_ = this;
    item.id_ = nextId_++;
    item.Init();
    Added(item);
    Changed();
    return item;
}

TCollectionItem& TCollection::Insert(int index) {
    CheckIndex(index, Count() + 1);
    TCollectionItem& item = Add();
    item.SetIndex(index);
    return item;
}

void TCollection::Delete(int index) {
    const Ref<TCollectionItem> item = &Item(index);
    Deleting(*item);
    if (!item) return;
    // The hook may have moved the item, and its destructor must find the list in order.
    const auto place = items_.begin() + (index < Count() && items_[index].get() == item ? index : IndexOf(*item));
    std::unique_ptr<TCollectionItem> removed = std::move(*place);
    items_.erase(place);
    removed.reset();
    Changed();
}

void TCollection::Clear() {
    SetCount(0);
}

void TCollection::SetCount(int count) {
    if (count < 0) throw EListError{Format("List count out of bounds (%d)", count)};
    if (count == Count()) return;
    WithUpdate(*this, [&] {
        while (Count() > count) Delete(Count() - 1);
        while (Count() < count) Add();
    });
}

void TCollection::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TCollection*>(&source);
    if (other == nullptr || other == this) return Inherited::Assign(source);
    WithUpdate(*this, [&] {
        if (other->InheritsFrom(Class())) Inherited::Assign(source);
        Clear();
        for (const auto& item : other->items_) Add().Assign(*item);
    });
}

void TCollection::EndUpdate() {
    if (updateCount_ > 0) --updateCount_;
    Changed();
}

void TCollection::Changed(TCollectionItem* item) {
    if (updateCount_ == 0) Update(item);
}

int TCollection::IndexOf(const TCollectionItem& item) const {
    return IndexWhere(items_, [&](const auto& held) { return held.get() == &item; });
}

}  // namespace velmora
