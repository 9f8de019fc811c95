// Where the program's tips appear: one window for every tip of every widget. Until a program installs its own hint
// window, the platform's tool tip shows them.
#pragma once

#include <QPoint>
#include <QRect>
#include <functional>
#include <string_view>

class QWidget;

namespace velmora {

struct THintWindowClass {
    // The plain text at the point where the platform's tool tip would be asked for it, for the widget; it goes when
    // the mouse leaves the cursor rectangle of the widget (the whole widget when empty) or after msecs (-1: the
    // platform's time for a text of that length).
    std::function<void(QPoint at, std::string_view text, QWidget& widget, QRect cursorRect, int msecs)> show;
    std::function<void()> hide;
};

void ShowHintText(QPoint at, std::string_view text, QWidget& widget, QRect cursorRect = {}, int msecs = -1);
void HideHintText();
// Returns the one it replaces; an empty class stands for the platform's tool tip.
THintWindowClass SetHintWindowClass(THintWindowClass hintWindow);

}  // namespace velmora
