#include "platform/ui/title_bar.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
#include <algorithm>

namespace velmora {
namespace {

// The window's icon, its three buttons and the title's margins.
constexpr int kTitleBarRoom = 100;
// Window managers draw captions bold and in faces of their own, which run up to a fifth wider than ours in bold
// (openbox's default sans, by measure).
constexpr double kWiderFaces = 1.25;

}  // namespace

int CaptionFittingWidth(const QWidget& window) {
    QFont title = window.font();
    title.setBold(true);
    const int caption = QFontMetrics{title}.horizontalAdvance(window.windowTitle());
    const int width = static_cast<int>(caption * kWiderFaces) + kTitleBarRoom;
    // Never wider than the screen, where a long caption would push the window's buttons out of reach.
    const QScreen* const screen = window.screen();
    return screen != nullptr ? std::min(width, screen->availableGeometry().width()) : width;
}

void FitCaption(QMessageBox& box) {
    // The box fixes its size from its layout's minimum when it is shown: a strut across the bottom row sets that.
    auto* const grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) return;
    grid->addItem(new QSpacerItem{CaptionFittingWidth(box), 0, QSizePolicy::Fixed, QSizePolicy::Minimum},
                  grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace velmora
