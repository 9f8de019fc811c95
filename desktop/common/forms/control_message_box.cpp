#include "desktop/common/forms/control_message_box.h"

#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBox>

#include "platform/ui/qt_values.h"

namespace velmora {

void BringIntoView(QWidget& control) {
    QWidget* child = &control;
    for (QWidget* parent = control.parentWidget(); parent != nullptr && !child->isWindow();
         child = parent, parent = parent->parentWidget()) {
        if (auto* const stack = qobject_cast<QStackedWidget*>(parent); stack && stack->indexOf(child) >= 0) {
            if (auto* const tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) {
                tabs->setCurrentWidget(child);
            } else {
                stack->setCurrentWidget(child);
            }
        }
        if (auto* const box = qobject_cast<QToolBox*>(parent); box && box->indexOf(child) >= 0) {
            box->setCurrentWidget(child);
        }
    }
    control.setVisible(true);
}

TModalResult ControlMessageBox(QWidget& control, std::string_view text, std::string_view caption, TMessageIcon icon,
                               TButtons buttons, TModalResult defaultButton) {
    BringIntoView(control);
    std::string title{caption};
    if (title.empty() && control.window() != nullptr) title = FromQt(control.window()->windowTitle());
    const TModalResult result = AppMessageBox(text, title, icon, std::move(buttons), defaultButton);
    control.setFocus(Qt::OtherFocusReason);
    return result;
}

void ShowControlError(QWidget& control, std::string_view text, bool fullStop) {
    ControlMessageBox(control, fullStop ? WithFullStop(text) : std::string{text}, {}, TMessageIcon::Error,
                      {TModalResult::mrOk});
}

}  // namespace velmora
