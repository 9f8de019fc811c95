// A scheme shown as a dialog blocks the main window behind it, whatever pop-ups were opened and closed before, and a
// closed pop-up is released; a minimised dialog comes back with the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include "desktop/operatorview/main_window.h"
#include "desktop/operatorview/scheme_container.h"
#include "desktop/operatorview/scheme_frame.h"
#include "desktop/operatorview/scheme_window.h"
#include "desktop/operatorview/tests/fake_station.h"
#include "platform/ui/testing/ui_test_bed.h"

using namespace velmora;

namespace {

constexpr std::int32_t kMainScheme = 101;
constexpr std::int32_t kDetailScheme = 102;

// Qt tells a window when a modal one starts or stops blocking it.
class BlockWatch : public QObject {
public:
    explicit BlockWatch(QWidget& window) { window.installEventFilter(this); }
    bool blocked = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowBlocked) blocked = true;
        if (event->type() == QEvent::WindowUnblocked) blocked = false;
        return QObject::eventFilter(watched, event);
    }
};

class SchemeDialogs : public testing::Test, public UiTestBed {
protected:
    SchemeDialogs() {
        Station().container = container.Get();
        constexpr std::string_view kEmpty =
            "object Empty: TScheme\r\n  Left = 0\r\n  Top = 0\r\n  Width = 0\r\n  Height = 0\r\nend\r\n";
        for (const auto& [id, type] :
             {std::pair{kMainScheme, SchemeWindowType::Main}, std::pair{kDetailScheme, SchemeWindowType::Popup}}) {
            SchemeRecord row{};
            row.schemeNo = id - 100;
            row.schemeId = id;
            row.schemeName = "S" + std::to_string(id);
            row.windowType = type;
            container->UpdateSchemeFrame(row, kEmpty, true);
        }
        main = new TMsMainForm;
        main->ShowFrame(container->FindSchemeFrame(kMainScheme));
        Show(*main);
    }
    ~SchemeDialogs() override {
        for (TMsTemplateForm* const window : std::vector{TMsTemplateForm::All()}) delete window;
        ProcessEvents();
        Station().container = nullptr;
    }

    TMsTemplateForm* Popup() {
        return container->ShowScheme(main, kDetailScheme, {}, {}, {}, 10, 10, kPopupWindowKind);
    }

    // Shows the detail scheme as a dialog and tells whether the main window was blocked while it ran.
    bool DialogBlocksTheMainWindow() {
        BlockWatch watch{*main};
        bool blocked = false;
        bool ran = false;
        QTimer::singleShot(10, [&] {
            auto* const dialog = dynamic_cast<TMsDialogForm*>(QApplication::activeModalWidget());
            ran = dialog != nullptr;
            blocked = watch.blocked && dialog != nullptr && dialog->isVisible();
            if (dialog != nullptr) dialog->close();
        });
        // As from a button of the scheme: inside an event, which keeps the closed dialog until its loop has ended.
        bool returned = false;
        QTimer::singleShot(0, [&] {
            container->ShowScheme(main, kDetailScheme, {}, {}, {}, 10, 10, kDialogWindowKind);
            returned = true;
        });
        EXPECT_TRUE(ProcessEventsUntil([&] { return returned; }));
        EXPECT_TRUE(ran);
        EXPECT_FALSE(watch.blocked) << "the main window stays blocked after the dialog";
        return blocked;
    }

    test::FakeStation station;
    Owned<TMsContainer> container = NewOwned<TMsContainer>();
    TMsMainForm* main = nullptr;
};

TEST_F(SchemeDialogs, ADialogBlocksTheMainWindowWhateverWasOpenedAndClosedBefore) {
    EXPECT_TRUE(DialogBlocksTheMainWindow()) << "first";

    TMsTemplateForm* const open = Popup();
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(DialogBlocksTheMainWindow()) << "beside an open pop-up";

    QPointer<TMsTemplateForm> closed = open;
    closed->close();
    ProcessEvents();
    EXPECT_TRUE(closed.isNull()) << "a closed pop-up is released";
    EXPECT_TRUE(DialogBlocksTheMainWindow()) << "after a pop-up closed";
    EXPECT_TRUE(DialogBlocksTheMainWindow()) << "twice";
}

// Minimising the dialog minimises the whole station. The blocked main window, restored from outside as the taskbar
// does, is never activated: the dialog must come back with it, or the station would answer no click.
TEST_F(SchemeDialogs, AMinimisedDialogComesBackWithTheMainWindow) {
    bool minimised = false;
    bool restored = false;
    QTimer::singleShot(10, [&] {
        auto* const dialog = dynamic_cast<TMsDialogForm*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        dialog->showMinimized();
        minimised = main->isMinimized();
        main->setWindowState(Qt::WindowNoState);
        restored = !dialog->isMinimized() && dialog->isVisible();
        dialog->close();
    });
    bool returned = false;
    QTimer::singleShot(0, [&] {
        container->ShowScheme(main, kDetailScheme, {}, {}, {}, 10, 10, kDialogWindowKind);
        returned = true;
    });
    EXPECT_TRUE(ProcessEventsUntil([&] { return returned; }));
    EXPECT_TRUE(minimised);
    EXPECT_TRUE(restored);
}

}  // namespace
