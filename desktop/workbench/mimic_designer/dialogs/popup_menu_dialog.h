// The editor of a scheme popup menu: its commands and separators in a tree, each command with its actions below it,
// its default mark and its enable condition. It edits a copy of the menu's items and hands it back only on OK.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <vector>

#include "desktop/common/forms/base_forms.h"
#include "desktop/mimic/elements/context_menu.h"

namespace velmora {

class TfmElementPopupParams : public TExtendedDlgForm {
public:
    explicit TfmElementPopupParams(QWidget* parent = nullptr);
    ~TfmElementPopupParams() override;

    // Selects the command of that index unless it is -1, and inside it the action of that index when it is 0 or more.
    void Load(TMsCustomPopupMenu& menu, int itemIndex, int actionIndex);
    TMsMenuItems& WorkingItems() { return working_->Items(); }

    QTreeWidget& tvMenu() { return *tree_; }
    QCheckBox& cbDefaultItem() { return *cbDefaultItem_; }
    QPushButton& btOk() { return *btOk_; }
    QPushButton& btCancel() { return *btCancel_; }
    QAction& aEdit_AddItem() { return *aAddItem_; }
    QAction& aEdit_AddSeparator() { return *aAddSeparator_; }
    QAction& aEdit_Delete() { return *aDelete_; }
    QAction& aEdit_Rename() { return *aRename_; }
    QAction& aEdit_DeleteAllItems() { return *aDeleteAllItems_; }
    QAction& aEdit_DeleteAllExecs() { return *aDeleteAllExecs_; }
    QAction& aEdit_MoveUp() { return *aMoveUp_; }
    QAction& aEdit_MoveDown() { return *aMoveDown_; }
    QAction& aExec_Props() { return *aProps_; }
    QAction& aExec_Enabled() { return *aEnabled_; }
    // The add-action command of that kind.
    QAction* AddExecAction(TActionType kind) const;
    QMenu& AddPopup() { return *addPopup_; }

    void UpdateActions();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The selected command and, when an action node is selected, the action's index; -1 for none.
    int SelectedItem() const;
    int SelectedAction() const;
    QTreeWidgetItem* ItemNode(int index) const { return tree_->topLevelItem(index); }
    void BuildTree();
    QTreeWidgetItem* AddItemNode(int index);
    void SetItemNodeLook(QTreeWidgetItem& node, const TMsMenuItem& item);
    void RefreshBold();
    void Select(QTreeWidgetItem* node);

    void AddItem();
    void AddSeparator();
    void AddExec(TActionType kind);
    void DeleteSelected();
    void DeleteAllItems();
    void DeleteAllExecs();
    void Move(int by);
    void ToggleDefault();
    void EditProps();
    void EditEnabled();
    void NodeRenamed(QTreeWidgetItem* node);

    TMsCustomPopupMenu* menu_ = nullptr;
    Owned<TMsContextMenu> working_;
    bool building_ = false;
    QTreeWidget* tree_;
    QCheckBox* cbDefaultItem_;
    QPushButton* btOk_;
    QPushButton* btCancel_;
    QAction* aAddItem_;
    QAction* aAddSeparator_;
    QAction* aDelete_;
    QAction* aRename_;
    QAction* aDeleteAllItems_;
    QAction* aDeleteAllExecs_;
    QAction* aMoveUp_;
    QAction* aMoveDown_;
    QAction* aDefault_;
    QAction* aProps_;
    QAction* aEnabled_;
    std::vector<std::pair<TActionType, QAction*>> addExecs_;
    QMenu* addPopup_;
    QMenu* treeAddMenu_;
    QPushButton* btExecAdd_;
};

bool ExecuteElementPopupDlg(TMsCustomPopupMenu& menu, int itemIndex, int actionIndex);

}  // namespace velmora
