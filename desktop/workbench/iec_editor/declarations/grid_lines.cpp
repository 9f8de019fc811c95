#include "desktop/workbench/iec_editor/declarations/grid_lines.h"

#include <QPainter>

namespace velmora {

// Each cell draws its right and bottom edges, so that neighbours never draw one line twice.
void TGridLinesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    TTreeEditDelegate::paint(painter, option, index);
    painter->save();
    painter->setPen(option.palette.color(QPalette::Midlight));
    const QRect& cell = option.rect;
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    painter->drawLine(cell.topRight(), cell.bottomRight());
    painter->restore();
}

}  // namespace velmora
