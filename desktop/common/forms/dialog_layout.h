// The layout that the small dialogs share: a prompt above a body that takes the spare height, and the right-aligned
// row of OK and Cancel below.
#pragma once

#include <functional>
#include <initializer_list>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace velmora {

class TExtendedForm;

// OK becomes the default button and closes the form with mrOk, or runs onOk when given, which decides itself; Esc
// presses Cancel, which closes the form with mrCancel.
void ConnectOkCancel(TExtendedForm& form, QPushButton& ok, QPushButton& cancel, std::function<void()> onOk = {});
// The buttons in a row, pushed to its right end.
QHBoxLayout* RightButtonRow(std::initializer_list<QPushButton*> buttons);
// Lays the form out as prompt, body and the OK and Cancel row, and connects the two buttons.
QVBoxLayout* LayOutPromptDialog(TExtendedForm& form, QWidget& prompt, QWidget& body, QPushButton& ok,
                                QPushButton& cancel);

}  // namespace velmora
