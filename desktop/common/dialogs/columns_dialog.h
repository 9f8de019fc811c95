// The dialog that chooses which columns of a grid are shown, and whether the grid draws its lines.
#pragma once

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <string>
#include <utility>
#include <vector>

#include "desktop/common/dialogs/browse_dialog.h"

namespace velmora {

class TCustomGridView;

class TColumnsDialog : public TCustomBrowseDialog {
public:
    explicit TColumnsDialog(QWidget* parent = nullptr);

    // (column name, marked) in column order.
    void SetColumns(const std::vector<std::pair<std::string, bool>>& columns);
    std::vector<std::pair<std::string, bool>> Columns() const;
    void ShowGridLinesBox(bool show, bool checked);
    bool GridLines() const { return gridLines_->isChecked(); }

    QListWidget& List() { return *list_; }
    QPushButton& ShowButton() { return *show_; }
    QPushButton& HideButton() { return *hide_; }
    // The items of the list's menu, for the menu and for tests.
    enum class Command { Mark, Unmark, MarkAll, UnmarkAll, Invert };
    bool CommandVisible(Command command) const;
    bool CommandEnabled(Command command) const;
    void RunCommand(Command command);

private:
    void ToggleFocused();
    void UpdateButtons();
    void ShowMenu(const QPoint& at);

    QListWidget* list_;
    QPushButton* show_;
    QPushButton* hide_;
    QCheckBox* gridLines_;
};

enum class TColumnsDialogOption { GridLines = 1 };

// Empty caption or title texts keep the defaults. False without a grid, or when cancelled.
bool ShowColumnsDialog(std::string_view caption, std::string_view title, TCustomGridView* grid, int options);

}  // namespace velmora
