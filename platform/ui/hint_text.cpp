#include "platform/ui/hint_text.h"

#include <QToolTip>
#include <utility>

#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

THintWindowClass& Installed() {
    static THintWindowClass installed;
    return installed;
}

// Qt would take a text with "<" in it for mark-up, and wrap it.
QString AsPlainHint(std::string_view text) {
    return "<p style='white-space:pre'>" + ToQt(text).remove('\r').toHtmlEscaped() + "</p>";
}

}  // namespace

void ShowHintText(QPoint at, std::string_view text, QWidget& widget, QRect cursorRect, int msecs) {
    if (Installed().show) return Installed().show(at, text, widget, cursorRect, msecs);
    QToolTip::showText(at, AsPlainHint(text), &widget, cursorRect, msecs);
}

void HideHintText() {
    if (Installed().hide) return Installed().hide();
    QToolTip::hideText();
}

THintWindowClass SetHintWindowClass(THintWindowClass hintWindow) {
    return std::exchange(Installed(), std::move(hintWindow));
}

}  // namespace velmora
