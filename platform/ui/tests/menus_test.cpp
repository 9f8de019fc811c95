#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include "platform/ui/menus.h"
#include "platform/ui/tests/probes.h"

namespace velmora {
namespace {

using Menus = UiTest;

// Opens the entries as a menu, types the text into it and answers the index of the entry chosen, or -1.
int ChooseByTyping(std::initializer_list<const char*> captions, const std::string& typed) {
    int chosen = -1;
    TMenuItems items;
    for (const char* caption : captions) {
        const int index = static_cast<int>(items.size());
        items.push_back({.caption = caption, .onClick = [&chosen, index] { chosen = index; }});
    }
    std::function<void()> choice;
    QMenu menu;
    FillMenu(menu, items, choice);
    QTimer::singleShot(0, &menu, [&menu, typed] {
        for (const char character : typed) {
            QKeyEvent key{QEvent::KeyPress, 0, Qt::NoModifier, QString{QChar{character}}};
            QApplication::sendEvent(&menu, &key);
        }
        QKeyEvent enter{QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier};
        QApplication::sendEvent(&menu, &enter);
        menu.close();
    });
    menu.exec(QPoint{0, 0});
    if (choice) choice();
    return chosen;
}

TEST_F(Menus, TypingTheStartOfAnEntrySelectsItWhereNoEntryHasAnAccelerator) {
    EXPECT_EQ(ChooseByTyping({"BOOL", "DINT", "INT", "REAL"}, "in"), 2);
    EXPECT_EQ(ChooseByTyping({"BOOL", "DINT", "INT", "REAL"}, "d"), 1);
    // An accelerator is still typed as one.
    EXPECT_EQ(ChooseByTyping({"&Copy", "Pa&ste"}, "s"), 1);
}

}  // namespace
}  // namespace velmora
