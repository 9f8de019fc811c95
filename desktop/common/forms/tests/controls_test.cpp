#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolTip>

#include "desktop/common/forms/control_message_box.h"
#include "desktop/common/forms/controls/recent_file_list.h"
#include "desktop/common/forms/controls/small_controls.h"
#include "desktop/common/forms/menu_merge.h"
#include "desktop/common/forms/text_editors.h"
#include "platform/base/ini_file.h"
#include "platform/base/scope_exit.h"
#include "platform/os/cp1251.h"
#include "platform/os/settings_store.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/sandbox.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"

namespace velmora {
namespace {

class Controls : public testing::Test, public UiTestBed {};

QStringList Captions(const QMenu& menu) {
    QStringList captions;
    for (const QAction* const item : menu.actions()) captions << (item->isSeparator() ? "-" : item->text());
    return captions;
}

TEST_F(Controls, RecentFilesKeepTheLatestOnTopAndFillTheMenu) {
    QMenu menu;
    QAction* const open = menu.addAction("Open");
    menu.addAction("Exit");
    TRecentFileList recent;
    recent.AutoSave = false;
    recent.SetMenuPosition(TRecentMenuPosition::mpBelow);
    recent.SetMenuItem(&menu, open);
    for (const char* file : {"/a", "/b", "/a", "/c", "/d", "/e", "/f"}) recent.Add(file);
    ASSERT_EQ(recent.GetCount(), 5);
    EXPECT_EQ(recent.GetFile(0), "/f");
    EXPECT_EQ(recent.IndexOf("/A"), 4);  // the second /a took the first one's place, and /b fell out
    EXPECT_EQ(Captions(menu), (QStringList{"Open", "-", "&1 /f", "&2 /e", "&3 /d", "&4 /c", "&5 /a", "-", "Exit"}));
    std::string chosen;
    recent.OnSelectFile = [&](const std::string& file) { chosen = file; };
    recent.MenuItems()[1]->trigger();
    EXPECT_EQ(chosen, "/e");
    recent.Clear();
    EXPECT_EQ(Captions(menu), (QStringList{"Open", "Exit"}));
}

TEST_F(Controls, TheTenthEntryIsLetteredAndLoadingStopsAtTheMaximum) {
    QMenu menu;
    QAction* const anchor = menu.addAction("Files");
    TRecentFileList recent;
    recent.AutoSave = false;
    recent.SetMaxFiles(12);
    recent.SetMaxMenuItems(12);
    recent.SetMenuItem(&menu, anchor);
    for (int i = 1; i <= 10; ++i) recent.Add("/f" + std::to_string(i));
    EXPECT_EQ(recent.MenuItems()[9]->text(), "&A /f1");

    TMemIniFile stored;
    stored.WriteInteger("S", "RecentFileCount", 9);
    for (int i = 1; i <= 9; ++i) stored.WriteString("S", "RecentFile" + std::to_string(i), i == 2 ? "" : "/x");
    TRecentFileList small;
    small.AutoSave = false;
    small.LoadFromIni(stored, "S");
    EXPECT_EQ(small.GetCount(), 4);  // five read, one of them empty
}

TEST_F(Controls, RecentFilesThatCannotBeSavedAreLostQuietly) {
    const ScopedHome home;
    std::filesystem::create_directories(SettingsStoreFile(SettingsRoot::User));  // a folder where the store goes
    {
        TRecentFileList recent;
        recent.FilesKey = "Software\\Quendal\\Velmora\\4.0\\Test";
        recent.Add("/a");
    }
    TRecentFileList again;
    again.AutoSave = false;
    again.FilesKey = "Software\\Quendal\\Velmora\\4.0\\Test";
    again.Load();
    EXPECT_EQ(again.GetCount(), 0);
}

TEST_F(Controls, FavouritesKeepTheOrderOfAddition) {
    TRecentFileList favourites;
    favourites.AutoSave = false;
    favourites.SetMenuStyle(TRecentMenuStyle::msFavorites);
    for (const char* file : {"/a", "/b", "/a"}) favourites.Add(file);
    EXPECT_EQ(favourites.GetCount(), 2);
    EXPECT_EQ(favourites.GetFile(1), "/b");
    TRecentFileList copy;
    copy.AutoSave = false;
    copy.SetMaxFiles(1);
    copy.Assign(favourites);
    EXPECT_EQ(copy.GetCount(), 1);  // cut to its own maximum
    EXPECT_EQ(copy.GetFile(0), "/a");
}

TEST_F(Controls, AMemoKeepsCrLfAndRefusesWhatCp1251Lacks) {
    TExMemo memo;
    memo.SetText("one\r\ntwo\nthree");
    EXPECT_EQ(memo.Text(), "one\r\ntwo\r\nthree");
    EXPECT_EQ(KeepCp1251(QString::fromUtf8("a\u4e2d\u0416")), QString::fromUtf8("a\u0416"));
    TExEdit edit;
    edit.insert(QString::fromUtf8("x\u4e2dy"));
    EXPECT_EQ(edit.Text(), "xy");
}

TEST_F(Controls, AChildMenuReplacesTheItemsOfItsGroup) {
    QMenuBar bar;
    QAction* const file = bar.addAction("File");
    QAction* const edit = bar.addAction("Edit");
    QAction* const help = bar.addAction("Help");
    SetGroupIndex(*file, 0);
    SetGroupIndex(*edit, 1);
    SetGroupIndex(*help, 9);
    QAction view{"View"};
    QAction tools{"Tools"};  // a second menu of the child in one group
    QAction childEdit{"Edit2"};
    SetGroupIndex(view, 5);
    SetGroupIndex(tools, 5);
    SetGroupIndex(childEdit, 1);
    TMenuMerger merger{bar};
    merger.Merge({&childEdit, &view, &tools});
    QStringList shown;
    for (const QAction* const item : bar.actions()) {
        if (item->isVisible()) shown << item->text();
    }
    EXPECT_EQ(shown, (QStringList{"File", "Edit2", "View", "Tools", "Help"}));
    merger.Unmerge();
    EXPECT_EQ(bar.actions().size(), 3);
    EXPECT_TRUE(edit->isVisible());
}

TEST_F(Controls, AHintStaysOnItsMonitor) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect placed = TExHintWindow::PlaceOnMonitor(QRect{area.right() - 10, area.top() + 5, 200, 40});
    EXPECT_EQ(placed.right(), area.right());
    EXPECT_EQ(placed.width(), 200);
}

// The info colour alone would run into a light scheme or a trend under the tip.
TEST_F(Controls, AHintHasAnEdgeOnEverySideAroundItsInfoColour) {
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
    TExHintWindow hint;
    hint.ActivateHint(QGuiApplication::primaryScreen()->availableGeometry().center(), "Подсказка"_cp);
    const QImage shown = hint.grab().toImage();
    const int right = shown.width() - 1;
    const int bottom = shown.height() - 1;
    const QColor fill = hint.palette().color(QPalette::ToolTipBase);
    EXPECT_EQ(shown.pixelColor(1, 1), fill);
    EXPECT_EQ(shown.pixelColor(right - 1, bottom - 1), fill);
    for (const QPoint edge : {QPoint{0, 1}, QPoint{1, 0}, QPoint{right, 1}, QPoint{1, bottom}}) {
        EXPECT_NE(shown.pixelColor(edge), fill) << edge.x() << "," << edge.y();
    }
}

// The text keeps at least as far from the right edge as from the left.
TEST_F(Controls, AHintsTextIsNoNearerItsRightEdgeThanItsLeft) {
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
    TExHintWindow hint;
    hint.ActivateHint(QGuiApplication::primaryScreen()->availableGeometry().center(), "HHHH");
    const QImage shown = hint.grab().toImage();
    const QColor ink = hint.palette().color(QPalette::ToolTipText);
    const auto inked = [&](int x) {
        for (int y = 1; y < shown.height() - 1; ++y) {
            if (shown.pixelColor(x, y) == ink) return true;
        }
        return false;
    };
    // Inside the one-pixel edge, which is drawn in the text's colour.
    int first = 1;
    while (first < shown.width() - 1 && !inked(first)) ++first;
    int last = shown.width() - 2;
    while (last > first && !inked(last)) --last;
    ASSERT_LT(first, last) << "no text drawn";
    EXPECT_GE(shown.width() - 1 - last, first)
        << "left of the text " << first << ", right of it " << shown.width() - 1 - last;
}

// A tip with a line wider than the window may be, such as a long description, is wrapped where the window wraps it,
// and is tall enough for all of its lines, whatever width its last line takes.
TEST_F(Controls, AHintWithALineWiderThanItMayBeShowsEveryLine) {
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
    TExHintWindow hint;
    std::string description = "Description:";
    while (hint.fontMetrics().horizontalAdvance(ToQt(description)) < 2 * hint.maximumWidth()) {
        description += " word";
        hint.ActivateHint(QGuiApplication::primaryScreen()->availableGeometry().topLeft(),
                          "Point: LEVEL\n" + description + "\nStatus: OK");
        ASSERT_LE(hint.width(), hint.maximumWidth());
        ASSERT_GE(hint.height(), hint.heightForWidth(hint.width())) << description.size();
    }
}

TEST_F(Controls, AnAnimatedHintFadesOrSlidesInAndEndsWhole) {
    struct Case {
        bool fade;
        QPoint at;  // the pointer lies at the middle of the primary screen
    };
    const QPoint middle = QGuiApplication::primaryScreen()->availableGeometry().center();
    QCursor::setPos(middle);
    for (const Case& test :
         {Case{true, middle}, Case{false, middle + QPoint{0, 20}}, Case{false, middle - QPoint{0, 80}}}) {
        QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, true);
        QApplication::setEffectEnabled(Qt::UI_FadeTooltip, test.fade);
        TExHintWindow hint;
        hint.ActivateHint(test.at, "Подсказка"_cp);
        if (test.fade) {
            EXPECT_LT(hint.windowOpacity(), 1.0);
        } else {
            ASSERT_FALSE(hint.mask().isEmpty());
            EXPECT_LT(hint.mask().boundingRect().height(), hint.height());
            // Below the pointer it unrolls downward from its top, above it upward from its bottom.
            EXPECT_EQ(hint.mask().boundingRect().top() == 0, test.at.y() >= middle.y());
        }
        EXPECT_TRUE(WaitUntil([&] {
            QCoreApplication::processEvents();
            return hint.windowOpacity() == 1.0 && hint.mask().isEmpty();
        }));
    }
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
    TExHintWindow still;
    still.ActivateHint(middle, "Подсказка"_cp);
    EXPECT_EQ(still.windowOpacity(), 1.0);
    EXPECT_TRUE(still.mask().isEmpty());
}

// The program's tips, a widget's own and those its controls ask for, show in its hint window, whole lines wrapped
// only when very long; the tip goes with a key, or when the mouse leaves where it belongs.
TEST_F(Controls, TheProgramsTipsShowInItsHintWindow) {
    const THintWindowClass previous = InstallExHintWindow();
    const ScopeExit restore{[&] { RemoveExHintWindow(previous); }};
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
    TExHintWindow& hint = *ProgramHintWindow();
    QWidget window;
    window.resize(300, 200);
    auto* const button = new QPushButton{"OK", &window};
    button->setToolTip(ToQt("Насос <1>"_cp));
    Show(window);
    const QPoint inside = button->mapToGlobal(QPoint{4, 4});
    QHelpEvent asked{QEvent::ToolTip, {4, 4}, inside};
    QApplication::sendEvent(button, &asked);
    ASSERT_TRUE(hint.isVisible());
    EXPECT_EQ(FromQt(hint.text()), "Насос <1>"_cp) << "as plain text";
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_EQ(hint.grab().toImage().pixelColor(1, 1), QApplication::palette().color(QPalette::ToolTipBase))
        << "on the system's info colour";
    EXPECT_EQ(hint.pos(), TExHintWindow::PlaceOnMonitor(QRect{inside + QPoint{2, 16}, hint.size()}).topLeft());
    QKeyEvent key{QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"};
    QApplication::sendEvent(button, &key);
    EXPECT_FALSE(hint.isVisible());

    // An action's tip names its shortcut after a tab.
    for (const char* const text : {"Open\tCtrl+O", "Open project\tCtrl+Shift+O", "a\tb\tc"}) {
        ShowHintText(inside, text, window);
        EXPECT_EQ(hint.heightForWidth(hint.width()), hint.height()) << text << ": the window cuts the lines it draws";
    }
    const std::string line(60, 'x');
    ShowHintText(inside, line + "\r\n" + line, window, QRect{0, 0, 50, 50});
    ASSERT_TRUE(hint.isVisible());
    const int lineHeight = hint.fontMetrics().height();
    EXPECT_GE(hint.height(), 2 * lineHeight);
    EXPECT_LT(hint.height(), 3 * lineHeight) << "each line whole";
    const QPoint away = window.mapToGlobal(QPoint{120, 120});
    QMouseEvent moved{QEvent::MouseMove, window.mapFromGlobal(away), away, Qt::NoButton, {}, Qt::NoModifier};
    QApplication::sendEvent(&window, &moved);
    EXPECT_FALSE(hint.isVisible()) << "the mouse left the cell the tip belongs to";
}

// On a real display, with real pointer input: a tip that lies over the widget it belongs to goes when the mouse
// reaches it, and the click there is the widget's.
class HintOnADisplay : public testing::Test, public UiTestBed {
protected:
    // The server outlives the application, which stays for the rest of the process.
    static void SetUpTestSuite() { skip_ = XServer::Start(); }

    void SetUp() override {
        if (!skip_.empty()) GTEST_SKIP() << skip_;
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "the application is not on the display";
    }

    inline static std::string skip_;
};

TEST_F(HintOnADisplay, AClickOnATipReachesTheWidgetUnderIt) {
    const THintWindowClass previous = InstallExHintWindow();
    const ScopeExit restore{[&] { RemoveExHintWindow(previous); }};
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
    TExHintWindow& hint = *ProgramHintWindow();
    QPushButton button{"OK"};
    button.setToolTip("Pump");
    button.setToolTipDuration(10 * 60 * 1000);  // longer than any wait of the test
    button.setGeometry(100, 100, 300, 200);
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    button.show();
    ASSERT_TRUE(WaitUntil([&] {
        QCoreApplication::processEvents();
        return button.isVisible() && QApplication::widgetAt(button.mapToGlobal(QPoint{150, 100})) == &button;
    }));
    const QPoint at = button.mapToGlobal(QPoint{20, 20});
    XServer::Xdotool({"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y())});
    QHelpEvent asked{QEvent::ToolTip, {20, 20}, at};
    QApplication::sendEvent(&button, &asked);
    ASSERT_TRUE(hint.isVisible());
    const QPoint onTip = hint.geometry().center();
    ASSERT_TRUE(button.geometry().contains(onTip));
    XServer::Xdotool({"mousemove", "--sync", std::to_string(onTip.x()), std::to_string(onTip.y())});
    ASSERT_TRUE(WaitUntil([&] {
        QCoreApplication::processEvents();
        return !hint.isVisible();
    })) << "the tip stays under the mouse";
    XServer::Xdotool({"click", "1"});
    EXPECT_TRUE(WaitUntil([&] {
        QCoreApplication::processEvents();
        return clicks == 1;
    })) << "the tip took the click";

    // In the monitor's bottom-right corner the tip moves up and left over the pointer, and is not taken away for that.
    const QRect screen = button.screen()->availableGeometry();
    button.move(screen.right() - button.width() + 1, screen.bottom() - button.height() + 1);
    ASSERT_TRUE(WaitUntil([&] {
        QCoreApplication::processEvents();
        return QApplication::widgetAt(screen.bottomRight() - QPoint{10, 2}) == &button;
    }));
    const QPoint low = screen.bottomRight() - QPoint{10, 2};
    XServer::Xdotool({"mousemove", "--sync", std::to_string(low.x()), std::to_string(low.y())});
    QHelpEvent lowAsked{QEvent::ToolTip, button.mapFromGlobal(low), low};
    QApplication::sendEvent(&button, &lowAsked);
    ASSERT_TRUE(hint.geometry().contains(low));
    XServer::Xdotool({"mousemove", "--sync", std::to_string(low.x() + 1), std::to_string(low.y())});
    EXPECT_FALSE(WaitUntil(
        [&] {
            QCoreApplication::processEvents();
            return !hint.isVisible();
        },
        std::chrono::seconds{1}))
        << "the tip went as soon as it showed";
}

TEST_F(Controls, ADateTimePickerReportsEveryChangeOnceAndKeepsItsValue) {
    TExDateTimePicker picker;
    picker.UseDateWithTime = true;
    int corrections = 0;
    picker.OnDateTimeCorrect = [&] { ++corrections; };
    const QDateTime changed{QDate{2026, 3, 14}, QTime{15, 9, 26}};
    picker.setDateTime(changed);
    EXPECT_EQ(picker.dateTime(), changed);
    EXPECT_EQ(corrections, 1);
    picker.UseDateWithTime = false;
    picker.setDateTime(changed.addDays(1));
    EXPECT_EQ(corrections, 1);
}

TEST_F(Controls, TheRightButtonSelectsInATreeOnlyWhenAskedTo) {
    TExtTreeView tree;
    tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const char* name : {"A", "B", "C"}) tree.addTopLevelItem(new QTreeWidgetItem{QStringList{name}});
    Show(tree);
    const auto rightClick = [&](int row) {
        const QPoint at = tree.visualItemRect(tree.topLevelItem(row)).center();
        QMouseEvent press{QEvent::MouseButtonPress,
                          at,
                          tree.viewport()->mapToGlobal(at),
                          Qt::RightButton,
                          Qt::RightButton,
                          Qt::NoModifier};
        QApplication::sendEvent(tree.viewport(), &press);
    };
    tree.setCurrentItem(tree.topLevelItem(0));
    tree.RightClickSelect = false;
    rightClick(1);
    EXPECT_EQ(tree.currentItem(), tree.topLevelItem(0));
    EXPECT_FALSE(tree.topLevelItem(1)->isSelected());

    tree.RightClickSelect = true;
    tree.topLevelItem(2)->setSelected(true);
    rightClick(2);
    EXPECT_EQ(tree.currentItem(), tree.topLevelItem(2));
    EXPECT_TRUE(tree.topLevelItem(0)->isSelected());
    rightClick(1);
    EXPECT_EQ(tree.selectedItems(), QList<QTreeWidgetItem*>{tree.topLevelItem(1)});
}

// Showing a control on a hidden page brings forward its page, the notebook around that page and the tab around it.
TEST_F(Controls, ShowingAControlShowsEveryPageAroundIt) {
    QTabWidget tabs;
    tabs.addTab(new QWidget, "first");
    auto* const outer = new QStackedWidget;
    tabs.addTab(outer, "second");
    outer->addWidget(new QWidget);
    auto* const page = new QWidget;
    outer->addWidget(page);
    auto* const inner = new QStackedWidget{page};
    inner->addWidget(new QWidget);
    auto* const holder = new QWidget;
    inner->addWidget(holder);
    auto* const field = new QLineEdit{holder};
    ASSERT_EQ(tabs.currentIndex(), 0);

    BringIntoView(*field);
    EXPECT_EQ(inner->currentWidget(), holder);
    EXPECT_EQ(outer->currentWidget(), page);
    EXPECT_EQ(tabs.currentWidget(), outer);
    EXPECT_EQ(tabs.tabBar()->currentIndex(), 1) << "the tab follows its page";
}

TEST_F(Controls, TaskbarProgressKeepsItsState) {
    TTaskbarButton& button = TTaskbarButton::Instance();
    button.SetPosition(40);
    EXPECT_EQ(button.Position(), 40);
    EXPECT_EQ(button.State(), TTaskbarButton::ProgressState::Normal);
}

}  // namespace
}  // namespace velmora
