// The watch panel of the workbench, "Значения переменных": the variables, arrays, points and retained values of the
// program that the active editor window debugs. Values are typed into the grids; arrays open their dialog.
#pragma once

#include <QTabWidget>
#include <QWidget>

#include "desktop/common/commands/common_action_target.h"
#include "desktop/common/datatree/data_tree.h"
#include "desktop/workbench/iec_editor/debug/frames/debug_frame_link.h"
#include "desktop/workbench/iec_editor/debug/watch_grids.h"
#include "platform/components/component.h"
#include "platform/controls/graphics/image_list.h"

namespace velmora {

class ControlHost;

class TfrDebugVars : public QWidget, public TObject, public ICommonActionTarget, public IDataTreeView {
public:
    explicit TfrDebugVars(QWidget* parent = nullptr);
    ~TfrDebugVars() override;

    QSize sizeHint() const override { return {480, 260}; }

    TDebugWatchGrids& Grids() { return grids_; }
    QTabWidget& Pages() const { return *pages_; }
    TfmCustomIecEditor* Window() const { return link_.Window(); }

    // ICommonActionTarget: the panel takes no command of its own.
    bool IsActive() override;
    bool CanExecuteCommand(TCommonActionType /*command*/) override { return false; }
    void ExecuteCommand(TCommonActionType /*command*/) override {}
    bool HandlesCommand(TCommonActionType /*command*/) override { return false; }

    // IDataTreeView: the program item of the window.
    TDataTreeSource* GetDataSource() override;
    TDataTreeItem* GetSelectedItem(int flags) override;
    bool SelectItem(TDataTreeItem* /*item*/) override { return false; }
    int GetItemsCount() override { return 0; }
    int GetSelCount() override { return 0; }

private:
    ControlHost* AddPage(std::string_view name, std::string_view caption, TGridView& grid);

    Owned<TImageList> images_{NewOwned<TImageList>()};  // before the grids that show them
    TDebugWatchGrids grids_;
    QTabWidget* pages_;
    ControlHost* globalHost_ = nullptr;
    ControlHost* localHost_ = nullptr;
    TDebugFrameLink link_;
};

}  // namespace velmora
