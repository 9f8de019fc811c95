// The layout that the small dialogs share: a prompt above a body that takes the spare height, and the right-aligned
// row of OK and Cancel below.
#pragma once

#include <initializer_list>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace velmora {

class TExtendedForm;

// OK becomes the default button and closes the form with mrOk; Esc presses Cancel, which closes it with mrCancel.
void ConnectOkCancel(TExtendedForm& form, QPushButton& ok, QPushButton& cancel);
// The buttons in a row, pushed to its right end.
QHBoxLayout* RightButtonRow(std::initializer_list<QPushButton*> buttons);
// Lays the form out as prompt, body and the OK and Cancel row, and connects the two buttons.
QVBoxLayout* LayOutPromptDialog(TExtendedForm& form, QWidget& prompt, QWidget& body, QPushButton& ok,
                                QPushButton& cancel);

}  // namespace velmora
