// A page of a grid of 10,000,000 rows, painted at its top, in its middle and at its end: the cost must not depend on
// where the page lies.
#include <string>

#include "bench/grid/figures.h"
#include "desktop/common/grid/grid_view.h"
#include "platform/controls/graphics/canvas.h"

namespace velmora::bench {
namespace {

constexpr int kRows = 10'000'000;
constexpr int kColumns = 8;
constexpr TSize kPage{1024, 768};
constexpr int kRuns = 31;
constexpr Seconds kTarget{0.008};

}  // namespace

void MeasurePlainGrid(Report& report) {
    const auto grid = NewOwned<TGridView>();
    grid->SetSize(kPage);
    grid->Columns().BeginUpdate();
    for (int i = 0; i < kColumns; ++i) grid->Columns().Add().SetCaption("Column " + std::to_string(i));
    grid->Columns().EndUpdate();
    grid->Fixed().SetCount(1);
    grid->Rows().SetCount(kRows);
    grid->OnGetCellText = [](TObject&, TGridCell cell, std::string& value) {
        value = std::to_string(cell.Row) + '.' + std::to_string(cell.Col);
    };
    TBitmap page{kPage.width, kPage.height};
    const auto paintAt = [&](int row) {
        grid->SetRow(row);
        return MedianTime(kRuns, [&] {
            TBitmapCanvas canvas{page};
            grid->PaintTo(canvas);
        });
    };
    report.AtMost("a page of 10,000,000 rows at the top", paintAt(0), kTarget);
    report.AtMost("a page of 10,000,000 rows in the middle", paintAt(kRows / 2), kTarget);
    report.AtMost("a page of 10,000,000 rows at the end", paintAt(kRows - 1), kTarget);
}

}  // namespace velmora::bench
