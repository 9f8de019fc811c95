#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolTip>
#include <QVBoxLayout>

#include "platform/controls/stock/scroll_bar.h"
#include "platform/controls/stock/splitter.h"
#include "platform/controls/stock/tool_bar.h"
#include "platform/os/cp1251.h"
#include "platform/ui/actions.h"
#include "platform/ui/control_host.h"
#include "platform/ui/tests/probes.h"

namespace velmora {
namespace {

using Input = UiTest;
using testing::ElementsAre;

TEST_F(Input, AClickGoesThroughAHollowShapeButNotThroughADisabledWindow) {
    auto* const below = Add<Shape>({0, 0, 100, 100});
    auto* const frame = Add<Shape>({10, 10, 60, 60});
    frame->hollow = true;
    Add<Window>({70, 70, 90, 90})->SetEnabled(false);
    Show(*root);
    Click(*root, {30, 30});
    Click(*root, {80, 80});
    DoubleClick(*root, {11, 11});
    EXPECT_EQ(below->log, "Down Up ");
    EXPECT_EQ(frame->log, "Down Up Down2 Up2 ");
}

TEST_F(Input, AHeldKeyIsOnePressAndAcceleratorsMayBeCyrillic) {
    auto* const button = Add<Window>({0, 0, 50, 50});
    button->OnKeyDown = [&](TObject&, TKeyEvent& event) { button->log += event.repeat ? "" : "Press "; };
    button->OnKeyUp = [&](TObject&, TKeyEvent&) { button->log += "Release "; };
    Show(*root);
    button->SetFocus();
    PressKey(TKey::Space, {}, 5);
    EXPECT_EQ(std::exchange(button->log, {}), "Press Release ");
    TypeText("ж"_cp, {TShift::ssAlt});
    EXPECT_EQ(button->log, std::string{"Press жRelease "_cp});
}

TEST_F(Input, AnExceptionShowsOneBoxAndTheProgramGoesOn) {
    auto* const faulty = Add<Shape>({0, 0, 50, 50});
    faulty->OnMouseDown = [](TObject&, const TMouseEvent&) { throw Exception{"press"}; };
    auto* const silent = Add<Shape>({50, 0, 100, 50});
    silent->OnClick = [](TObject&) { Abort(); };
    Show(*root);
    Click(*faulty, {5, 5});
    Click(*silent, {5, 5});
    faulty->onPaint = [](TCanvas&) { throw Exception{"paint"}; };
    for (int i = 0; i < 2; ++i) {
        faulty->Invalidate();
        ProcessEvents();
    }
    EXPECT_THAT(messageBoxes,
                ElementsAre(testing::Field(&TMessageBox::text, "press"), testing::Field(&TMessageBox::text, "paint")));
    EXPECT_EQ(faulty->log, "Down Lost ");
    EXPECT_EQ(silent->log, "Down Up ");
}

TEST_F(Input, AControlMayFreeItselfOrItsParentInItsHandler) {
    const Ref<Shape> shape = Add<Shape>({0, 0, 50, 50});
    shape->OnClick = [&](TObject&) { shape->Free(); };
    const Ref<Window> page = Add<Window>({100, 0, 250, 50});
    auto* const edit = Add<TCustomEdit>({0, 0, 100, 21}, page);
    edit->OnKeyDown = [&](TObject&, TKeyEvent&) { page->Free(); };
    Show(*root);
    Click(*shape, {5, 5});
    Click(*edit, {5, 5});
    PressKey(TKey::Return);
    EXPECT_EQ(root->ControlCount(), 0);
    EXPECT_EQ(root->Surface()->ActiveControl(), nullptr);
}

TEST_F(Input, TheWheelGoesUpToTheParentWhenTheControlBelowLeavesIt) {
    auto* const inner = Add<Shape>({0, 0, 50, 50});
    std::vector<int> turned;
    root->OnMouseWheel = [&](TObject&, const TWheelEvent& event) { return turned.push_back(event.notches), true; };
    Show(*root);
    Wheel(*inner, {5, 5}, 2);
    inner->OnMouseWheel = [&](TObject&, const TWheelEvent& event) { return event.notches < 0; };
    Wheel(*inner, {5, 5}, -1);
    Wheel(*inner, {5, 5}, 3);
    EXPECT_THAT(turned, ElementsAre(2, 3));
}

TEST_F(Input, HintsAreAskedWhenWantedKeepTheirLinesAndCanBeSwitchedOff) {
    auto* const pump = Add<Shape>({0, 0, 50, 50});
    pump->SetShowHint(true);
    pump->SetHint("Насос\r\nвторой|Подаёт воду в бак"_cp);
    QWidget& window = Show(*root);
    const auto askAt = [&](QPoint point) {
        QHelpEvent request{QEvent::ToolTip, point, window.mapToGlobal(point)};
        QApplication::sendEvent(&window, &request);
        ProcessEvents();
    };
    // A tip fades out after a while.
    const auto hidden = [] { return ProcessEventsUntil([] { return !QToolTip::isVisible(); }); };
    askAt({10, 10});
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().contains(u"Насос\nвторой")) << QToolTip::text().toStdString();
    EXPECT_FALSE(QToolTip::text().contains(u"Подаёт"));
    askAt({100, 100});
    EXPECT_TRUE(hidden()) << "nothing there has a hint";
    SetHintsEnabled(false);
    askAt({10, 10});
    EXPECT_FALSE(QToolTip::isVisible());
    SetHintsEnabled(true);
}

TEST_F(Input, AContextMenuGoesToTheParentAndOpensOnlyOnce) {
    auto* const plain = Add<Shape>({0, 0, 50, 50});
    auto* const eager = Add<Shape>({50, 0, 100, 50});
    eager->OnMouseDown = [](TObject&, const TMouseEvent&) { ShowPopupMenu({{.caption = "own"}}, {}); };
    root->SetPopupMenu(New<TPopupMenu>(root.Get()));
    root->PopupMenu()->items = {{.caption = "parent"}};
    Show(*root);
    Click(*eager, {5, 5}, TMouseButton::mbRight);
    Click(*plain, {5, 5}, TMouseButton::mbRight);
    ASSERT_EQ(menus.size(), 2U);
    EXPECT_EQ(menus[0][0].caption + menus[1][0].caption, "ownparent");
}

TEST_F(Input, TabMovesBetweenEditsAndAKeyHookMayChangeACharacter) {
    auto* const line = Add<TCustomEdit>({0, 0, 100, 21});
    line->SetText("old");
    line->OnKeyPress = [](TObject&, char& character) { character = character == ',' ? '.' : character; };
    auto* const lines = Add<TCustomEdit>({0, 30, 100, 90});
    lines->SetMultiLine(true);
    Show(*root);
    line->SetFocus();
    TypeText("1,5");
    PressKey(TKey::Tab);
    TypeText("да"_cp);
    PressKey(TKey::Return);
    EXPECT_EQ(line->Text(), "1.5");
    EXPECT_EQ(lines->Text(), std::string{"да\r\n"_cp});
    EXPECT_EQ(lines->Selection().start, 4);
    PressKey(TKey::Tab);
    EXPECT_TRUE(line->Focused());
}

TEST_F(Input, AToolBarEditMayRefuseAValueAndGivesTheFocusBack) {
    auto* const view = Add<Window>({0, 50, 100, 100});
    auto* const bar = Add<TToolBar>({});
    const int edit =
        bar->Add({.kind = TToolItem::Kind::Edit, .onAccept = [](std::string_view text) { return text == "7"; }});
    Show(*root);
    view->SetFocus();
    Click(*bar, bar->ItemRect(edit).Center());
    TypeText("x");
    PressKey(TKey::Return);
    EXPECT_FALSE(view->Focused());
    TypeText("7");
    PressKey(TKey::Return);
    EXPECT_EQ(bar->State(edit).caption, "7");
    EXPECT_TRUE(view->Focused());
}

TEST_F(Input, AScrollBarReportsWhatWasDoneOverA32BitRange) {
    using enum TScrollCode;
    auto* const bar = Add<TScrollBar>({0, 0, 200, 16});
    bar->SetRange({.min = INT32_MIN, .max = INT32_MAX, .page = 10});
    bar->SetPosition(INT32_MIN);
    std::vector<TScrollCode> codes;
    bar->OnScroll = [&](TObject&, TScrollCode code, int&) { codes.push_back(code); };
    Show(*root);
    Click(*bar, {100, 8});
    Drag(*bar, bar->ThumbRect().Center(), {400, 8});
    EXPECT_EQ(bar->Position(), INT32_MAX - 9);
    EXPECT_THAT(codes, ElementsAre(scPageDown, scEndScroll, scTrack, scPosition, scEndScroll));
}

TEST_F(Input, ASplitterClosesAndReopensItsNeighbour) {
    auto* const pane = Add<Window>({200, 0, 300, 10});
    pane->SetAlign(TAlign::alRight);
    auto* const splitter = Add<TSplitter>({150, 0, 153, 10});
    splitter->SetAlign(TAlign::alRight);
    Show(*root);
    Drag(*splitter, {1, 50}, {90, 50});
    EXPECT_EQ(pane->Width(), 0);
    Drag(*splitter, {1, 50}, {-59, 50});
    EXPECT_EQ(pane->BoundsRect(), (TRect{239, 1, 299, 199}));
}

// The menu bar worked by the keyboard takes the keys only on loan: the control that gave them stays the active one,
// for the commands of the menus, until they go on to another widget.
TEST_F(Input, TheMenuBarWorkedByTheKeyboardHoldsTheKeysOnLoan) {
    auto* const view = Add<Window>({0, 0, 100, 50});
    QWidget window;
    auto* const layout = new QVBoxLayout{&window};
    auto* const bar = new QMenuBar{&window};
    bar->addMenu(QStringLiteral("File"));
    layout->setMenuBar(bar);
    auto* const host = new ControlHost{*root, &window};
    auto* const other = new QLineEdit{&window};
    layout->addWidget(host);
    layout->addWidget(other);
    Show(window);
    view->SetFocus();
    ProcessEvents();
    ASSERT_TRUE(view->Focused());

    bar->setFocus(Qt::MenuBarFocusReason);
    ProcessEvents();
    ASSERT_TRUE(bar->hasFocus());
    EXPECT_TRUE(view->Focused());
    EXPECT_TRUE(host->isAncestorOf(ActiveControlOf(window)) || ActiveControlOf(window) == host);
    other->setFocus();
    ProcessEvents();
    EXPECT_FALSE(view->Focused());
    EXPECT_EQ(ActiveControlOf(window), other);
}

// F10 opens the window's first menu that can open, and the keys then work it; the control that had them stays the
// window's active one. Shift+F10 is the context menu's key and opens none.
TEST_F(Input, F10OpensTheFirstMenuOfTheWindowsMenuBar) {
    QWidget window;
    auto* const layout = new QVBoxLayout{&window};
    auto* const bar = new QMenuBar{&window};
    bar->addMenu(QStringLiteral("Hidden"))->menuAction()->setVisible(false);
    QMenu* const file = bar->addMenu(QStringLiteral("File"));
    file->addAction(QStringLiteral("Open"));
    QAction* const close = file->addAction(QStringLiteral("Close"));
    bar->addMenu(QStringLiteral("Edit"));
    layout->setMenuBar(bar);
    auto* const edit = new QLineEdit{&window};
    layout->addWidget(edit);
    Show(window);
    edit->setFocus();
    ProcessEvents();

    PressKey(TKey::F10, {TShift::ssShift});
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    PressKey(TKey::F10);
    ASSERT_TRUE(ProcessEventsUntil([&] { return QApplication::activePopupWidget() == file; }));
    for (int i = 0; i < 2; ++i) {  // where the display server sends the keys while a menu is open
        QKeyEvent down{QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier};
        QApplication::sendEvent(QApplication::activePopupWidget(), &down);
    }
    EXPECT_EQ(file->activeAction(), close);
    EXPECT_EQ(edit->text(), QString{});
    EXPECT_EQ(ActiveControlOf(window), edit);
    file->close();
    ProcessEvents();
}

TEST_F(Input, AnActionPrefersTheFocusedTargetAndLetsItsKeyThroughWhenDisabled) {
    auto* const first = Add<Window>({0, 0, 50, 50});
    auto* const second = Add<Window>({50, 0, 100, 50});
    second->OnKeyDown = [&](TObject&, TKeyEvent&) { second->log += "Key "; };
    InterfaceAction<Window> action{nullptr,
                                   "Run",
                                   {},
                                   [](Window& target) { target.log += "Run "; },
                                   [](Window& target) { return target.log.empty(); }};
    action.SetShortCuts({TextToShortCut("F9"), TextToShortCut("Ctrl+C"), TextToShortCut("Alt+Backspace")});
    EXPECT_EQ(action.ShortCuts().size(), 2u);  // the text that names no key is not a shortcut of Alt alone
    Show(*root);
    PressKey(TKey::F9);
    EXPECT_FALSE(action.isEnabled());
    second->SetFocus();
    TypeText("с"_cp, {TShift::ssCtrl});  // the Cyrillic letter on the C key
    PressKey(TKey::F9);
    PressKey(TKey::None);  // a modifier alone, as AltGr gives
    EXPECT_EQ(first->log, "Run ");
    EXPECT_EQ(second->log, "Run Key Key ");
}

// Every action of a round is offered what was collected at its start; one that closes a widget or frees a control on
// its update must not leave it to the actions after it.
TEST_F(Input, AnActionUpdateMayFreeATargetOfTheSameRound) {
    struct Witness : Action {
        using Action::Action;
        bool HandlesTarget(const ActionTarget& target) override {
            seen.push_back(target.widget != nullptr ? static_cast<const void*>(target.widget) : target.control);
            touched += target.widget != nullptr ? target.widget->isWindow() : target.control->IsShown();
            return false;
        }
        std::vector<const void*> seen;
        int touched = 0;
    };
    QWidget window;
    auto* const layout = new QVBoxLayout{&window};
    auto* const host = new ControlHost{*root, &window};
    auto* doomed = new QLineEdit{&window};
    layout->addWidget(host);
    layout->addWidget(doomed);
    Ref<Window> page = Add<Window>({0, 0, 100, 50});
    SetMainForm(&window);
    Show(window);
    doomed->setFocus();
    ProcessEvents();
    const void* const freedWidget = doomed;
    const void* const freedControl = page.Get();

    Action closer{nullptr, "Close"};
    closer.OnExecute = [] {};
    closer.OnUpdate = [&](Action&) {
        delete std::exchange(doomed, nullptr);
        if (page) page->Free();
    };
    Witness witness{nullptr, "Look"};
    UpdateAllActions();
    SetMainForm(nullptr);

    ASSERT_EQ(page.Get(), nullptr);
    EXPECT_FALSE(witness.isEnabled());
    EXPECT_THAT(witness.seen, testing::Contains(host));
    EXPECT_THAT(witness.seen, testing::Not(testing::Contains(freedWidget)));
    EXPECT_THAT(witness.seen, testing::Not(testing::Contains(freedControl)));
}

}  // namespace
}  // namespace velmora
