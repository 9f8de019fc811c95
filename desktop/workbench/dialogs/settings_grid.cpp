#include "desktop/workbench/dialogs/settings_grid.h"

#include <QCursor>

#include "platform/ui/qt_values.h"

namespace velmora {

SettingsGrid::SettingsGrid(std::string_view name, std::span<const ListColumn> columns)
    : grid_{New<TGridView>(nullptr)}, host_{new ControlHost{*grid_}} {
    host_->setObjectName(ToQt(name));
    TGridView& grid = *grid_;
    grid.SetName(std::string{name});
    grid.Header().SetFullSynchronizing(true);
    for (const ListColumn& column : columns) {
        TCustomGridColumn& added = grid.Columns().Add();
        added.SetCaption(std::string{column.caption});
        added.SetWidth(column.width);
        added.SetAlignment(column.alignment);
    }
    grid.SetRowSelect(true);
    grid.SetReadOnly(true);
    grid.SetShowCellTips(true);
    grid.OnGetCellText = [this](TObject&, TGridCell cell, std::string& value) {
        if (text) value = text(cell.Col, cell.Row);
    };
    grid.OnGetCellColors = [this](TObject&, TGridCell cell, TCanvas& canvas) {
        const bool current = grid_->CursorSelected() && cell.Row == grid_->CursorCell().Row;
        if (colors && !current) colors(cell.Row, canvas);
    };
    grid.OnChange = [this](TObject&, TGridCell, bool) {
        if (changed) changed();
    };
    grid.OnDblClick = [this](TObject&) {
        if (open && Row() >= 0) open();
    };
    grid.OnKeyDown = [this](TObject&, TKeyEvent& event) {
        if (event.key == TKey::Return && (event.shift & kModifierKeys).Empty() && open && Row() >= 0) {
            event.handled = true;
            open();
        }
    };
    grid.OnContextPopup = [this](TObject&, std::optional<TPoint>) {
        if (menu_.empty()) return false;
        QMenu menu;
        for (QAction* action : menu_) {
            if (action == nullptr) {
                menu.addSeparator();
            } else {
                menu.addAction(action);
            }
        }
        menu.exec(QCursor::pos());
        return true;
    };
}

SettingsGrid::~SettingsGrid() {
    host_->SetControl(nullptr);
    grid_->Free();
}

int SettingsGrid::Row() const {
    if (!grid_->CursorSelected()) return -1;
    const int row = grid_->CursorCell().Row;
    return row >= 0 && row < grid_->Rows().Count() ? row : -1;
}

void SettingsGrid::SelectRow(int row) {
    if (row < 0 || row >= grid_->Rows().Count()) return;
    grid_->SetCursorCell({0, row});
    grid_->SetCursorSelected(true);
}

void SettingsGrid::SetRowCount(int count) {
    grid_->Rows().SetCount(count);
    grid_->Invalidate();
}

void SettingsGrid::Repaint() {
    grid_->Invalidate();
}

}  // namespace velmora
