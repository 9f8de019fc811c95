// The dialog that sets how a trend groups its channels: not at all, automatically by units, by range or by both, or
// in groups the engineer builds by hand, naming, ordering and colouring them and dragging channels between them.
// It edits copies of the trend's groups and writes them back only on OK.
#pragma once

#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

#include "desktop/common/forms/base_forms.h"
#include "desktop/trends/views/trend_channels.h"
#include "desktop/trends/views/trend_view.h"

namespace velmora {

// A dragged channel goes to the end of the target group; a dragged group goes after a target that follows it and
// before one that precedes it. Dropping onto the dragged object's own group does nothing. False when nothing moved.
bool DropTrendChannel(TTrendViewChannelGroups& groups, TTrendViewChannel& channel, int targetGroup);
bool DropTrendGroup(TTrendViewChannelGroups& groups, int group, int targetGroup);
// The name a group is renamed to: empty when refused, with the warning to show.
bool CheckGroupName(const TTrendViewChannelGroups& groups, int group, std::string_view name, std::string& warning);
// The text of a group's node by the mode of its collection.
std::string TrendGroupText(const TTrendViewChannelGroups& groups, const TTrendViewChannelGroup& group);

class TfmTrendChannelGroupsDlg : public TExtendedDlgForm {
public:
    explicit TfmTrendChannelGroupsDlg(QWidget* parent = nullptr);
    ~TfmTrendChannelGroupsDlg() override;

    void Load(TCustomTrendView& view);
    void Save(TCustomTrendView& view);
    TChannelGroupsMode Mode() const { return mode_; }
    TTrendViewChannelGroups& ShownGroups();
    TUserTrendViewChannelGroups& UserGroups() { return *user_; }

    QComboBox& cbGroupMode() { return *cbGroupMode_; }
    QComboBox& cbGroupColor() { return *cbGroupColor_; }
    QTreeWidget& tvGroups() { return *tree_; }
    QPushButton& btOk() { return *btOk_; }
    QPushButton& btCancel() { return *btCancel_; }
    QAction& aUser_Add() { return *aAdd_; }
    QAction& aUser_Delete() { return *aDelete_; }
    QAction& aUser_Rename() { return *aRename_; }
    QAction& aUser_Up() { return *aUp_; }
    QAction& aUser_Down() { return *aDown_; }

    void UpdateActions();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string ChannelText(const TTrendViewChannel& channel) const;
    int SelectedGroup() const;
    void BuildTree(int selectGroup = -1);
    void ModeChosen();
    void FillColors();
    void ShowGroupColor();
    void ColorChosen(int index);
    void AddGroup();
    void DeleteGroup(bool checked);
    void MoveGroup(int by);
    void NodeRenamed(QTreeWidgetItem* node);
    void Drop(QTreeWidgetItem* target);

    TCustomTrendView* view_ = nullptr;
    TChannelGroupsMode mode_ = TChannelGroupsMode::cgNone;
    std::unique_ptr<TAutoTrendViewChannelGroups> auto_;
    std::unique_ptr<TUserTrendViewChannelGroups> user_;
    bool building_ = false;
    QTreeWidgetItem* dragged_ = nullptr;
    QPoint pressAt_;
    bool dragging_ = false;
    QComboBox* cbGroupMode_;
    QComboBox* cbGroupColor_;
    QTreeWidget* tree_;
    QPushButton* btOk_;
    QPushButton* btCancel_;
    QAction* aAdd_;
    QAction* aDelete_;
    QAction* aRename_;
    QAction* aUp_;
    QAction* aDown_;
};

bool ExecuteTrendChannelGroupsDlg(TCustomTrendView& view);

}  // namespace velmora
