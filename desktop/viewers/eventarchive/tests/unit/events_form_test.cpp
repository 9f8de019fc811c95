#include <gtest/gtest.h>

#include <string>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

#include "desktop/viewers/eventarchive/events_form.h"
#include "platform/base/ini_file.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

class EventsWindowSettings : public testing::Test, public UiTestBed {};

// A window keeps its filter in the sub-key "Filter" of its own key, and takes it from there when it is reopened.
TEST_F(EventsWindowSettings, TheFilterIsKeptInTheFilterKeyOfTheWindow) {
    TEventsForm saved;
    saved.EventGrid().Filter().SetKeyWords("alarm");
    saved.EventGrid().Filter().SetEnabled(true);
    TMemIniFile settings;
    saved.SaveSettings(settings);
    EXPECT_TRUE(settings.ReadBool("Filter", "Enabled", false)) << settings.Text();
    EXPECT_EQ(settings.ReadString("Filter", "KeyWords"), "alarm");
    EXPECT_FALSE(settings.SectionExists("Filter\\Filter")) << settings.Text();

    TMemIniFile written{"[Filter]\r\nEnabled=1\r\nPoints=level\r\n"};
    TEventsForm reopened;
    reopened.LoadSettings(written);
    EXPECT_TRUE(reopened.EventGrid().Filter().Enabled());
    EXPECT_EQ(reopened.EventGrid().Filter().Points(), "level");
}

// The filter panel of the status bar opens the filter, also before an archive is open.
TEST_F(EventsWindowSettings, ADoubleClickOnTheFilterPanelEditsTheFilter) {
    TEventsForm window;
    int edits = 0;
    TEventGrid::InstallFilterEditor([&](TEventFilter&) { return ++edits > 0; });
    QLabel* panel = nullptr;
    for (QLabel* label : window.findChildren<QLabel*>())
        if (label->minimumWidth() == 150 && label->maximumWidth() == 150) panel = label;
    ASSERT_NE(panel, nullptr);
    QMouseEvent click{
        QEvent::MouseButtonDblClick, QPointF{5, 5}, QPointF{5, 5}, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier};
    QApplication::sendEvent(panel, &click);
    TEventGrid::InstallFilterEditor({});
    EXPECT_EQ(edits, 1);
    EXPECT_TRUE(window.EventGrid().Filter().Enabled());
}

}  // namespace
}  // namespace velmora
