// Main menus that a child window's menu merges into: the items of the child replace the main menu's items of the same
// group index, and the others fall into place by their index. Unmerging puts the main menu back as it was.
// Radio items of one group exclude each other; a menu's default item is shown in bold and runs on a double click of
// what owns the menu.
#pragma once

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <vector>

namespace velmora {

void SetGroupIndex(QAction& item, int groupIndex);
int GroupIndex(const QAction& item);

class TMenuMerger {
public:
    explicit TMenuMerger(QMenuBar& mainMenu) : mainMenu_{&mainMenu} {}

    // The child's items are shared, not copied; a second merge first undoes the one before.
    void Merge(const QList<QAction*>& childItems);
    void Unmerge();

private:
    QPointer<QMenuBar> mainMenu_;
    std::vector<QPointer<QAction>> hidden_;
    std::vector<QPointer<QAction>> added_;
};

// Makes the items checkable and mutually exclusive.
void MakeRadioGroup(const std::vector<QAction*>& items);
void SetDefaultItem(QMenu& menu, QAction& item);

}  // namespace velmora
