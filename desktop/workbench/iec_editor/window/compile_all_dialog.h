// The dialog in which the engineer picks which programs of a program folder are compiled in one run, and whether
// the run stops at the first program that fails. Programs that need compiling start marked.
#pragma once

#include <QCheckBox>
#include <QMenu>
#include <vector>

#include "desktop/common/dialogs/browse_dialog.h"
#include "desktop/workbench/iec_editor/window/program_item.h"

namespace velmora {

class ControlHost;
class TDataTreeItem;
class TGridView;

class TfmCompileAllDlg : public TCustomBrowseDialog {
public:
    explicit TfmCompileAllDlg(QWidget* parent = nullptr);
    ~TfmCompileAllDlg() override;

    // One row a program, in order; asks each whether it needs compiling.
    void SetPrograms(const std::vector<IIecProgramItem*>& programs);
    std::vector<IIecProgramItem*> MarkedPrograms() const;

    TGridView& Grid() const { return *grid_; }
    QCheckBox& StopOnErrorBox() const { return *stopOnError_; }
    int RowCount() const { return static_cast<int>(rows_.size()); }
    bool Marked(int row) const { return rows_[row].marked; }
    std::string CellText(int column, int row) const;

    // The pop-up's commands by the items' tags.
    enum class Command { Mark = 0, Unmark = 1, MarkAll = 3, UnmarkAll = 4, Invert = 5 };
    void RunCommand(Command command);
    // The pop-up as it would show now: each item's visible and enabled state.
    QMenu& PreparedMenu();

private:
    struct Row {
        IIecProgramItem* program = nullptr;
        bool marked = false;
        bool needsCompiling = false;
    };

    bool RowFocused() const;
    void ToggleRow(int row);
    void UpdateActions();

    TGridView* grid_;
    ControlHost* host_;
    QCheckBox* stopOnError_;
    QMenu* menu_;
    std::vector<Row> rows_;
};

// True on OK: `chosen` then gets the marked programs in order and `stopOnError` the box's state; otherwise both stay.
bool ShowCompileAllDlg(const std::vector<IIecProgramItem*>& programs, std::vector<IIecProgramItem*>& chosen,
                       bool& stopOnError);
// The same over the program items among the folder's children.
bool ShowCompileAllDlg(TDataTreeItem& folder, std::vector<IIecProgramItem*>& chosen, bool& stopOnError);

}  // namespace velmora
