#include "desktop/designer/base/element_palette.h"

#include <algorithm>

#include "platform/base/collation.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"

namespace velmora {

TElementItem& TElementPage::AddItem(std::unique_ptr<TElementItem> item) {
    TElementItem& added = *item;
    if (IndexOfItem(&added) < 0) {
        items_.push_back(std::move(item));
    } else {
        static_cast<void>(item.release());  // the page owns it already
    }
    return added;
}

TElementItem& TElementPage::GetItem(int index) const {
    if (index < 0 || index >= GetCount()) throw EListError{Format("List index out of bounds (%d)", index)};
    return *items_[index];
}

int TElementPage::IndexOfItem(const TElementItem* item) const {
    for (int i = 0; i < GetCount(); ++i) {
        if (items_[i].get() == item) return i;
    }
    return -1;
}

void TElementPage::DeleteItem(int index) {
    GetItem(index);
    items_.erase(items_.begin() + index);
}

void TElementPage::Clear() {
    while (!items_.empty()) items_.pop_back();
}

void TElementPage::Sort() {
    std::stable_sort(items_.begin(), items_.end(),
                     [](const auto& a, const auto& b) { return CompareText(a->Caption(), b->Caption()) < 0; });
}

TElementPage& TElements::GetPageByName(std::string_view caption, int kind) {
    if (TElementPage* const page = FindPage(caption)) return *page;
    auto page = std::make_unique<TElementPage>(kind);
    page->caption = caption;
    pages_.push_back(std::move(page));
    return *pages_.back();
}

TElementPage* TElements::FindPage(std::string_view caption) const {
    const int index = IndexOfPage(caption);
    return index < 0 ? nullptr : pages_[index].get();
}

TElementPage& TElements::GetPage(int index) const {
    if (index < 0 || index >= GetCount()) throw EListError{Format("Недопустимый индекс (%d)"_cp, index)};
    return *pages_[index];
}

int TElements::IndexOfPage(std::string_view caption) const {
    for (int i = 0; i < GetCount(); ++i) {
        if (CompareText(pages_[i]->caption, caption) == 0) return i;
    }
    return -1;
}

void TElements::RemoveItem(const TElementItem* item) {
    for (const auto& page : pages_) {
        const int index = page->IndexOfItem(item);
        if (index < 0) continue;
        page->DeleteItem(index);
        return;
    }
}

void TElements::DeletePage(const TElementPage* page) {
    std::erase_if(pages_, [&](const auto& each) { return each.get() == page; });
}

void TElements::Clear() {
    while (!pages_.empty()) pages_.pop_back();
}

}  // namespace velmora
