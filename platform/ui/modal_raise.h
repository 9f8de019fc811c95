// While a modal dialog is open, the windows it blocks get no mouse events at all, so a click on one of them (the
// notification-area icon above all) would do nothing. A press on such a window brings the dialog to the front.
#pragma once

#include <QWidget>

namespace velmora {

// Restores the dialog when it is minimised, raises it and gives it the focus; nothing for none.
void BringToFront(QWidget* dialog);

// A modal window opened while another window of the program stays on top would open beneath that one, its buttons
// out of reach of the mouse: it stays on top as well. Called before the window is shown.
bool AnotherWindowStaysOnTop(const QWidget& modal);
void KeepModalOnTop(QWidget& modal);

// Once per application, which owns it; a second call does nothing. Only on X11: elsewhere the events are not blocked.
void RaiseModalOnBlockedPress();

}  // namespace velmora
