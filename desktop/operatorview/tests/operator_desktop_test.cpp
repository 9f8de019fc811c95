// The operator desktop keeps as many main windows as the monitor count. A configuration that lowers the count can
// arrive while a dialog of a surplus window runs: that window goes away at once for everybody else, and is deleted
// only once the dialog has returned.
#include <gtest/gtest.h>

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include "desktop/operatorview/main_window.h"
#include "desktop/operatorview/operator_desktop.h"
#include "desktop/operatorview/scheme_container.h"
#include "desktop/operatorview/tests/fake_station.h"
#include "platform/controls/services/main_thread.h"
#include "platform/ui/testing/ui_test_bed.h"

using namespace velmora;

namespace {

class OperatorDesktop : public testing::Test, public UiTestBed {
protected:
    OperatorDesktop() {
        Station().container = container.Get();
        Station().desktop = desktop.Get();
    }
    ~OperatorDesktop() override {
        for (TMsTemplateForm* const window : std::vector{TMsTemplateForm::All()}) delete window;
        ProcessEvents();
        Station().desktop = nullptr;
        Station().container = nullptr;
    }

    static TMsMainForm& NewMainWindow() {
        auto* const window = new TMsMainForm;
        window->show();
        return *window;
    }

    static int MainWindowCount() {
        int count = 0;
        for (const TMsTemplateForm* const window : TMsTemplateForm::All()) count += window->IsMainWindow() ? 1 : 0;
        return count;
    }

    test::FakeStation station;
    Owned<TMsContainer> container = NewOwned<TMsContainer>();
    Owned<TMsDesktop> desktop = NewOwned<TMsDesktop>();
};

TEST_F(OperatorDesktop, ASurplusWindowWhoseDialogRunsIsGoneAtOnceAndDeletedWhenTheDialogReturns) {
    desktop->SetMonitorCount(1);
    QPointer<TMsMainForm> kept = &NewMainWindow();
    QPointer<TMsMainForm> surplus = &NewMainWindow();

    bool returned = false;
    int windowsInDialog = 0;
    PostCall([&] {
        QDialog dialog{surplus.data()};
        QTimer::singleShot(0, &dialog, [&] {
            // Two configurations, one after the other, while the dialog is open.
            desktop->SyncWindowsToMonitors();
            desktop->SyncWindowsToMonitors();
            windowsInDialog = MainWindowCount();
            dialog.accept();
        });
        dialog.exec();
        // The code that opened the dialog goes on with its window.
        returned = surplus != nullptr && surplus->isHidden() && surplus->Released();
    });
    ASSERT_TRUE(ProcessEventsUntil([&] { return returned; }));

    EXPECT_EQ(windowsInDialog, 1);
    ProcessEvents();
    EXPECT_TRUE(surplus.isNull());
    ASSERT_FALSE(kept.isNull());
    EXPECT_TRUE(kept->isVisible());
    EXPECT_EQ(TMsTemplateForm::All(), (std::vector<TMsTemplateForm*>{kept.data()}));
}

}  // namespace
