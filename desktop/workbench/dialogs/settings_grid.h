// The list of a settings dialog: a grid with whole-row selection whose cells come from the dialog, a double click
// or Enter that opens the selected row, and a context menu of the dialog's commands.
#pragma once

#include <QAction>
#include <QMenu>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/common/grid/grid_view.h"
#include "platform/ui/control_host.h"

namespace velmora {

struct ListColumn {
    std::string_view caption;
    int width;
    TAlignment alignment = TAlignment::taLeftJustify;
};

class SettingsGrid {
public:
    SettingsGrid(std::string_view name, std::span<const ListColumn> columns);
    ~SettingsGrid();
    SettingsGrid(const SettingsGrid&) = delete;
    SettingsGrid& operator=(const SettingsGrid&) = delete;

    QWidget* Widget() const { return host_; }
    TGridView& Grid() const { return *grid_; }
    int Row() const;
    void SelectRow(int row);
    void SetRowCount(int count);
    void Repaint();
    // The commands of the context menu; null for a separator.
    void SetMenu(std::vector<QAction*> actions) { menu_ = std::move(actions); }

    std::function<std::string(int column, int row)> text;
    std::function<void(int row, TCanvas& canvas)> colors;
    std::function<void()> open, changed;

private:
    TGridView* grid_;
    ControlHost* host_;
    std::vector<QAction*> menu_;
};

}  // namespace velmora
