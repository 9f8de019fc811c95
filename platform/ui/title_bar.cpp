#include "platform/ui/title_bar.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace velmora {
namespace {

// The window's icon, its three buttons and the title's margins.
constexpr int kTitleBarRoom = 140;

}  // namespace

int CaptionFittingWidth(const QWidget& window) {
    return window.fontMetrics().horizontalAdvance(window.windowTitle()) + kTitleBarRoom;
}

void FitCaption(QMessageBox& box) {
    // The box fixes its size from its layout's minimum when it is shown: a strut across the bottom row sets that.
    auto* const grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) return;
    grid->addItem(new QSpacerItem{CaptionFittingWidth(box), 0, QSizePolicy::Fixed, QSizePolicy::Minimum},
                  grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace velmora
