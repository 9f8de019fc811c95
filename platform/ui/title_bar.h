// Room for a window's caption in the title bar that the window manager draws beside the window's icon and buttons.
#pragma once

class QMessageBox;
class QWidget;

namespace velmora {

// The width at which the window's caption shows whole.
int CaptionFittingWidth(const QWidget& window);

// A message box takes the width of its text, however long its caption: this widens it to the caption too. Call it
// once the box has its texts and buttons.
void FitCaption(QMessageBox& box);

}  // namespace velmora
