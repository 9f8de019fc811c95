// Message boxes that point at a field: the field is brought into view first (the tab page or stacked page that holds
// it is selected), and it has the focus when the box has gone.
#pragma once

#include <string_view>

#include "desktop/common/messages/message_boxes.h"

class QWidget;

namespace velmora {

// Shows a field that may lie on a page not shown: each container between it and its window shows the page that
// leads to it, so a page shown shows its notebook in turn.
void BringIntoView(QWidget& control);

// The caption, else the caption of the field's window, else the default caption.
TModalResult ControlMessageBox(QWidget& control, std::string_view text, std::string_view caption, TMessageIcon icon,
                               TButtons buttons, TModalResult defaultButton = TModalResult::mrNone);
void ShowControlError(QWidget& control, std::string_view text, bool fullStop = true);

template <class... Args>
void ShowControlErrorFmt(QWidget& control, std::string_view format, const Args&... args) {
    ShowControlError(control, Format(format, args...));
}

}  // namespace velmora
