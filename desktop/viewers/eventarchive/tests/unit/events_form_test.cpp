#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace velmora
