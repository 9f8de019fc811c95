#include "desktop/common/forms/menu_merge.h"

#include <QActionGroup>
#include <algorithm>

namespace velmora {
namespace {

constexpr const char* kGroupIndex = "groupIndex";

}  // namespace

void SetGroupIndex(QAction& item, int groupIndex) {
    item.setProperty(kGroupIndex, groupIndex);
}

int GroupIndex(const QAction& item) {
    return item.property(kGroupIndex).toInt();
}

void TMenuMerger::Merge(const QList<QAction*>& childItems) {
    Unmerge();
    if (!mainMenu_) return;
    for (QAction* const child : childItems) {
        const int group = GroupIndex(*child);
        for (QAction* const own : mainMenu_->actions()) {
            // The child's own items of that group, merged a moment ago, stay: a group may hold several menus.
            if (std::ranges::any_of(added_, [own](const QPointer<QAction>& item) { return item == own; })) continue;
            if (own->isVisible() && GroupIndex(*own) == group) {
                own->setVisible(false);
                hidden_.emplace_back(own);
            }
        }
        QAction* before = nullptr;
        for (QAction* const own : mainMenu_->actions()) {
            if (GroupIndex(*own) > group) {
                before = own;
                break;
            }
        }
        mainMenu_->insertAction(before, child);
        added_.emplace_back(child);
    }
}

void TMenuMerger::Unmerge() {
    if (mainMenu_) {
        for (const QPointer<QAction>& item : added_) {
            if (item) mainMenu_->removeAction(item);
        }
        for (const QPointer<QAction>& item : hidden_) {
            if (item) item->setVisible(true);
        }
    }
    added_.clear();
    hidden_.clear();
}

void MakeRadioGroup(const std::vector<QAction*>& items) {
    if (items.empty()) return;
    auto* const group = new QActionGroup{items.front()->parent()};
    group->setExclusive(true);
    for (QAction* const item : items) {
        item->setCheckable(true);
        group->addAction(item);
    }
}

void SetDefaultItem(QMenu& menu, QAction& item) {
    if (QAction* const previous = menu.defaultAction()) {
        QFont font = previous->font();
        font.setBold(false);
        previous->setFont(font);
    }
    QFont font = item.font();
    font.setBold(true);
    item.setFont(font);
    menu.setDefaultAction(&item);
}

}  // namespace velmora
