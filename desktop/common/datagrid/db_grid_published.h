// What the data grid publishes, for the data grid and the grids derived from it.
#pragma once

#include "desktop/common/datagrid/db_grid.h"
#include "desktop/common/grid/grid_published.h"

namespace velmora {

template <class Builder>
void PublishDBGridView(Builder& c) {
    using T = TCustomDBGridView;
    PublishGridView(c, false);
    c.Redeclare("AllowEdit").Default(true);
    c.Redeclare("ColumnClick").Default(false);
    c.Redeclare("DoubleBuffered").Default(true);
    c.Redeclare("CursorKeys")
        .Default(TGridCursorKeys{TGridCursorKey::gkArrows, TGridCursorKey::gkTabs, TGridCursorKey::gkMouse,
                                 TGridCursorKey::gkMouseWheel});
    // Columns built from the fields are made again on opening; only the program's own are written.
    c.Redeclare("Columns").StoredIf([](T& grid) { return !grid.DefaultLayout(); });
    c.Property("DefaultLayout", &T::DefaultLayout, &T::SetDefaultLayout).Default(true);
    c.Property("ShowIndicator", &T::ShowIndicator, &T::SetShowIndicator).Default(true);
    c.Property("IndicatorWidth", &T::IndicatorWidth, &T::SetIndicatorWidth).Default(0);
    c.Property("MultiSelect", &T::MultiSelect, &T::SetMultiSelect).Default(false);
    c.Field("AllowInsertRecord", &T::AllowInsertRecord).Default(true);
    c.Field("AllowDeleteRecord", &T::AllowDeleteRecord).Default(true);
    c.Field("CancelOnDeactivate", &T::CancelOnDeactivate).Default(false);
}

}  // namespace velmora
