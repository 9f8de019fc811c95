// The cell editors of a declaration list, which also draws the lines between its cells, as a grid does.
#pragma once

#include "desktop/designer/inspector/tree_edit.h"

namespace velmora {

class TGridLinesDelegate : public TTreeEditDelegate {
public:
    using TTreeEditDelegate::TTreeEditDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace velmora
