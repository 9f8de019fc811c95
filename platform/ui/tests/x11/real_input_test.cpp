// The same input as the other tests, but from an X server: xdotool moves the pointer and presses keys on an Xvfb of
// the test's own, and the controls see what Qt makes of it. Skipped where either program is missing.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QWindow>
#include <optional>
#include <string>

#include "platform/ui/actions.h"
#include "platform/ui/modal_raise.h"
#include "platform/ui/tests/probes.h"
#include "tests/support/x_server.h"

namespace velmora {
namespace {

// Counts the presses that the X server repeats for a held key, before the controls see them.
class RepeatCounter : public QObject {
public:
    int repeats = 0;

protected:
    bool eventFilter(QObject* /*receiver*/, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->isAutoRepeat()) ++repeats;
        return false;
    }
};

// Tells when the release of a key reaches the application.
class ReleaseWatch : public QObject {
public:
    explicit ReleaseWatch(int key) : key_{key} {}
    bool seen = false;

protected:
    bool eventFilter(QObject* /*receiver*/, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == key_) seen = true;
        return false;
    }

private:
    int key_;
};

class RealInput : public UiTest {
public:
    // The server outlives the application, which stays for the rest of the process.
    static void SetUpTestSuite() { skipReason = XServer::Start(); }

protected:
    void SetUp() override {
        if (!skipReason.empty()) GTEST_SKIP() << skipReason;
        if (QApplication::platformName() != "xcb") GTEST_SKIP() << "the application was made on another platform";
    }

    // Runs xdotool to its end, then lets Qt take what the server sent until the condition holds.
    static std::vector<std::string> XdotoolCommand(const std::vector<std::string>& words) {
        std::vector<std::string> command{"xdotool"};
        command.insert(command.end(), words.begin(), words.end());
        return command;
    }
    static void Xdotool(const std::vector<std::string>& words) {
        const ProgramResult result = RunProgram(XdotoolCommand(words));
        ASSERT_EQ(result.exitCode, 0) << result.errors;
    }
    // The words that move the pointer onto that point of the control, once it is there.
    static std::vector<std::string> MoveTo(const TControl& control, TPoint point) {
        const TPoint screen = control.ClientToScreen(point);
        return {"mousemove", "--sync", std::to_string(screen.x), std::to_string(screen.y)};
    }
    static std::vector<std::string> Then(std::vector<std::string> words, std::initializer_list<std::string> more) {
        words.insert(words.end(), more);
        return words;
    }
    static void ClickAt(TControl& control, TPoint point) { Xdotool(Then(MoveTo(control, point), {"click", "1"})); }

    static inline std::string skipReason;
};

TEST_F(RealInput, AClickGoesThroughAHollowShapeToTheElementBelow) {
    auto* const below = Add<Shape>({0, 0, 100, 100});
    below->onPaint = [](TCanvas& canvas) { canvas.FillRect({0, 0, 100, 100}, clYellow); };
    auto* const frame = Add<Shape>({10, 10, 60, 60});
    frame->hollow = true;
    frame->onPaint = [](TCanvas& canvas) {
        canvas.FillRect({0, 0, 50, 50}, clNavy);
        canvas.FillRect({4, 4, 46, 46}, clYellow);
    };
    QWidget& window = Show(*root);
    const TBitmap shown = Screenshot(window);
    SavePicture(shown, "real_input_hollow_frame");
    EXPECT_EQ(shown.ColorAt(12, 12), clNavy);
    EXPECT_EQ(shown.ColorAt(30, 30), clYellow);
    ClickAt(*root, {30, 30});
    ASSERT_TRUE(ProcessEventsUntil([&] { return below->log == "Down Up "; })) << below->log;
    ClickAt(*root, {11, 11});
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame->log == "Down Up "; })) << frame->log;
    EXPECT_EQ(below->log, "Down Up ");
}

// Qt gives a window that a modal dialog blocks no mouse events, so without help such a click does nothing at all.
TEST_F(RealInput, APressOnAWindowThatADialogBlocksBringsTheDialogBack) {
    RaiseModalOnBlockedPress();
    QWidget blocked;
    blocked.setGeometry(0, 0, 200, 200);
    blocked.show();
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setGeometry(300, 0, 100, 100);
    dialog.show();
    // Shown on the server, not only to Qt: a dialog mapped after its minimizing comes up minimized once more.
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return blocked.windowHandle()->isExposed() && dialog.windowHandle()->isExposed(); }));
    dialog.setWindowState(Qt::WindowMinimized);
    ProcessEvents();
    const QPoint inside = blocked.mapToGlobal(QPoint{100, 100});
    Xdotool({"mousemove", "--sync", std::to_string(inside.x()), std::to_string(inside.y()), "click", "1"});
    EXPECT_TRUE(ProcessEventsUntil([&] { return !(dialog.windowState() & Qt::WindowMinimized); }));
}

TEST_F(RealInput, AHeldKeyIsOnePress) {
    auto* const button = Add<Window>({0, 0, 50, 50});
    button->OnKeyDown = [&](TObject&, TKeyEvent& event) { button->log += event.repeat ? "" : "Press "; };
    button->OnKeyUp = [&](TObject&, TKeyEvent&) { button->log += "Release "; };
    Show(*root);
    button->SetFocus();
    RepeatCounter counter;
    qApp->installEventFilter(&counter);
    Xdotool({"keydown", "space"});
    // The server repeats a held key after a while: hold it until it has, twice.
    const bool repeated = ProcessEventsUntil([&] { return counter.repeats >= 2; });
    Xdotool({"keyup", "space"});
    EXPECT_TRUE(ProcessEventsUntil([&] { return button->log.ends_with("Release "); })) << button->log;
    qApp->removeEventFilter(&counter);
    EXPECT_TRUE(repeated) << "the server never repeated the key";
    EXPECT_EQ(button->log, "Press Release ");
}

// The list closes on the key's shortcut question, and the press that follows must not choose the item once more:
// a choice that opens a dialog opened it again after the dialog closed.
TEST_F(RealInput, EnterInADroppedDownListChoosesTheItemOnce) {
    QComboBox list;
    list.addItems({"3", "4", "other"});
    list.setGeometry(0, 0, 120, 30);
    int chosen = 0;
    QObject::connect(&list, &QComboBox::activated, [&](int) { ++chosen; });
    list.show();
    ASSERT_TRUE(ProcessEventsUntil([&] { return list.isVisible(); }));
    list.showPopup();
    ASSERT_TRUE(ProcessEventsUntil([&] { return QApplication::activePopupWidget() != nullptr; }));
    ReleaseWatch released{Qt::Key_Return};
    qApp->installEventFilter(&released);
    Xdotool({"key", "End", "Return"});
    // The press, with whatever it chose, is over when its release comes.
    const bool over = ProcessEventsUntil([&] { return released.seen; });
    qApp->removeEventFilter(&released);
    ASSERT_TRUE(over);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(list.currentIndex(), 2);
}

// A key that reaches a completer's list after it has hidden (a file dialog's does so as the folder's names come)
// is passed on to the edit like any other.
TEST_F(RealInput, ACompletersHiddenListStillPassesOnWhatIsTyped) {
    QLineEdit edit;
    auto* const completer = new QCompleter{QStringList{"xdg-open", "xdg-mime"}, &edit};
    edit.setCompleter(completer);
    edit.show();
    ASSERT_TRUE(ProcessEventsUntil([&] { return edit.isVisible(); }));
    edit.setFocus();
    completer->complete();
    ASSERT_TRUE(ProcessEventsUntil([&] { return completer->popup()->isVisible(); }));
    completer->popup()->hide();
    QKeyEvent press{QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"};
    QCoreApplication::sendEvent(completer->popup(), &press);
    EXPECT_EQ(edit.text(), "x");
}

TEST_F(RealInput, AnExceptionInAHandlerShowsOneBoxAndTheProgramGoesOn) {
    auto* const faulty = Add<Shape>({0, 0, 50, 50});
    faulty->OnMouseDown = [](TObject&, const TMouseEvent&) { throw Exception{"press"}; };
    auto* const next = Add<Shape>({50, 0, 100, 50});
    Show(*root);
    ClickAt(*faulty, {5, 5});
    ASSERT_TRUE(ProcessEventsUntil([&] { return faulty->log == "Down Lost "; })) << faulty->log;
    ClickAt(*next, {5, 5});
    ASSERT_TRUE(ProcessEventsUntil([&] { return next->log == "Down Up "; })) << next->log;
    ASSERT_EQ(messageBoxes.size(), 1U);
    EXPECT_EQ(messageBoxes[0].text, "press");
}

TEST_F(RealInput, AControlMayFreeItselfInItsOwnHandler) {
    const Ref<Shape> shape = Add<Shape>({0, 0, 50, 50});
    shape->OnClick = [&](TObject&) { shape->Free(); };
    auto* const next = Add<Shape>({50, 0, 100, 50});
    Show(*root);
    ClickAt(*shape, {5, 5});
    ASSERT_TRUE(ProcessEventsUntil([&] { return root->ControlCount() == 1; }));
    ClickAt(*next, {5, 5});
    EXPECT_TRUE(ProcessEventsUntil([&] { return next->log == "Down Up "; })) << next->log;
}

TEST_F(RealInput, APressedControlKeepsTheMouseUntilTheReleaseOutsideIt) {
    auto* const pressed = Add<Shape>({0, 0, 50, 50});
    TPoint lastMove{-1, -1};
    pressed->OnMouseMove = [&](TObject&, const TMouseEvent& event) { lastMove = event.position; };
    auto* const other = Add<Shape>({100, 0, 150, 50});
    Show(*root);
    Xdotool(Then(MoveTo(*pressed, {25, 25}), {"mousedown", "1"}));
    ASSERT_TRUE(ProcessEventsUntil([&] { return pressed->log == "Down "; })) << pressed->log;
    Xdotool(Then(MoveTo(*other, {25, 25}), {"mouseup", "1"}));
    ASSERT_TRUE(ProcessEventsUntil([&] { return pressed->log == "Down Up "; })) << pressed->log;
    EXPECT_EQ(lastMove, (TPoint{125, 25}));
    EXPECT_EQ(other->log, "");
}

TEST_F(RealInput, ADragCarriesItsObjectToTheControlThatTakesIt) {
    auto* const source = Add<Shape>({0, 0, 50, 50});
    source->SetDragMode(TDragMode::dmAutomatic);
    auto* const target = Add<Shape>({100, 0, 150, 50});
    target->OnDragOver = [](TObject&, TObject&, TPoint) { return true; };
    TObject* dropped = nullptr;
    TPoint dropPoint;
    target->OnDragDrop = [&](TObject&, TObject& dragged, TPoint position) {
        dropped = &dragged;
        dropPoint = position;
    };
    std::optional<ChildProcess> rest;
    std::optional<bool> ended;
    // The drag runs a loop of its own: the rest of the gesture must come while it does.
    source->OnStartDrag = [&](TObject&) {
        rest.emplace(XdotoolCommand(Then(MoveTo(*target, {20, 30}), {"mouseup", "1"})));
    };
    source->OnEndDrag = [&](TObject&, bool wasDropped) { ended = wasDropped; };
    Show(*root);
    Xdotool(Then(MoveTo(*source, {25, 25}), {"mousedown", "1"}));
    ASSERT_TRUE(ProcessEventsUntil([&] { return source->log == "Down "; })) << source->log;
    Xdotool(MoveTo(*source, {40, 25}));  // beyond the few pixels that a click may wander
    ASSERT_TRUE(ProcessEventsUntil([&] { return ended.has_value(); }));
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->Wait(), 0) << rest->Errors();
    EXPECT_TRUE(*ended);
    EXPECT_EQ(dropped, source);
    EXPECT_EQ(dropPoint, (TPoint{20, 30}));
}

// Sliding the pointer along a menu bar gives it the keys between one menu and the next, and no focus change is told
// then: the control that had them stays the window's active one as each menu opens, for its commands are meant for it.
TEST_F(RealInput, TheControlWithTheKeysStaysActiveAsThePointerSlidesAlongTheMenuBar) {
    QWidget window;
    window.setGeometry(0, 0, 300, 120);
    auto* const layout = new QVBoxLayout{&window};
    auto* const bar = new QMenuBar{&window};
    layout->setMenuBar(bar);
    auto* const edit = new QLineEdit{&window};
    layout->addWidget(edit);
    std::vector<QMenu*> menus;
    std::string seen;
    for (const char* const caption : {"One", "Two", "Three"}) {
        QMenu* const menu = bar->addMenu(QString::fromLatin1(caption));
        menu->addAction(QStringLiteral("Entry"));
        QObject::connect(menu, &QMenu::aboutToShow, [&, caption] {
            seen += std::string{caption} + (ActiveControlOf(window) == edit ? " " : "(not the edit's) ");
        });
        menus.push_back(menu);
    }
    window.show();
    ASSERT_TRUE(ProcessEventsUntil([&] { return window.windowHandle()->isExposed(); }));
    window.activateWindow();
    edit->setFocus();
    ASSERT_TRUE(ProcessEventsUntil([&] { return edit->hasFocus(); }));
    const auto title = [&](const QMenu* menu) {
        const QPoint point = bar->mapToGlobal(bar->actionGeometry(menu->menuAction()).center());
        return std::vector<std::string>{"mousemove", "--sync", std::to_string(point.x()), std::to_string(point.y())};
    };
    Xdotool(Then(title(menus[0]), {"click", "1"}));
    ASSERT_TRUE(ProcessEventsUntil([&] { return menus[0]->isVisible(); })) << seen;
    for (const std::size_t next : {1, 2, 1, 0}) {
        Xdotool(title(menus[next]));
        ASSERT_TRUE(ProcessEventsUntil([&] { return menus[next]->isVisible(); })) << seen;
    }
    Xdotool({"key", "Escape", "Escape"});
    EXPECT_TRUE(ProcessEventsUntil([&] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_EQ(seen, "One Two Three Two One ");
}

}  // namespace
}  // namespace velmora
