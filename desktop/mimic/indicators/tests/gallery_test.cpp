// The example gallery as the operator station shows it, painted by Qt at two zooms, with and without smoothing.
// Set VELMORA_TEST_PICTURES to a folder to look at the pictures.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "desktop/mimic/controls/control_classes.h"
#include "desktop/mimic/indicators/arrow_indicator.h"
#include "desktop/mimic/indicators/indicator_classes.h"
#include "desktop/mimic/indicators/value_view.h"
#include "desktop/mimic/ranges/range_classes.h"
#include "desktop/mimic/ranges/track_bar.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/mimic/shapes/shape_classes.h"
#include "desktop/mimic/tanks/tank_classes.h"
#include "platform/os/cp1251.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;

namespace {

std::string GalleryText() {
    std::ifstream file{VELMORA_GALLERY_SCHEME, std::ios::binary};
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class Gallery : public testing::Test, public UiTestBed {
protected:
    Gallery() {
        RegisterIndicatorClasses();
        RegisterControlClasses();
        RegisterShapeClasses();
        RegisterTankClasses();
        RegisterRangeClasses();
        const double values[] = {62, 87.5, 46, 2150, 37, 72, 128, 61, 0x2A0F};
        for (int id = 1; id <= 9; ++id) {
            host.AddPoint({.id = id,
                           .type = id == 9 ? TBasicType::Dint : TBasicType::Lreal,
                           .value = values[id - 1],
                           .status = id == 2 ? 0x1U : 0U,
                           .name = "P-10" + std::to_string(id)});
        }
    }

    MimicHost host;
};

}  // namespace

TEST_F(Gallery, LoadsSavesUnchangedAndShowsItsValuesAtEveryZoom) {
    const std::string text = GalleryText();
    ASSERT_FALSE(text.empty());
    TScheme& scheme = host.Load(text);
    EXPECT_EQ(SchemeToText(scheme), text);
    scheme.SetShowGrid(false);
    host.Prepare();
    scheme.Refresh();
    auto* const flow = dynamic_cast<TMsViewValue*>(scheme.FindComponent("FlowValue"));
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->Text(), "Q, m3/h:  46.0");
    auto* const setpoint = dynamic_cast<TMsTrackBar*>(scheme.FindComponent("FeedSetpoint"));
    ASSERT_NE(setpoint, nullptr);
    EXPECT_EQ(setpoint->Position().AsFloat64(), 37);
    for (const double scale : {1.0, 1.5}) {
        for (const bool smooth : {false, true}) {
            scheme.SetScale(scale);
            scheme.SetSmoothEdges(smooth);
            const int width = static_cast<int>(1420 * scale);
            const int height = static_cast<int>(1290 * scale);
            scheme.SetBounds({0, 0, width, height});
            const TBitmap picture = RenderControl(scheme);
            SavePicture(picture, std::string{"gallery_"} + (scale == 1 ? "1" : "1.5") + (smooth ? "_smooth" : ""));
            EXPECT_EQ(picture.Width(), width);
        }
    }
    // A new value moves only the pointer: the dial's face stays as it was drawn.
    scheme.SetScale(1);
    auto* const pressure = dynamic_cast<TMsArrowCircleIndicator*>(scheme.FindComponent("Pressure"));
    ASSERT_NE(pressure, nullptr);
    const TBitmap before = RenderControl(*pressure);
    host.FindPoint(6)->value = 12;
    scheme.Refresh();
    EXPECT_DOUBLE_EQ(pressure->Position(), 12);
    const TBitmap after = RenderControl(*pressure);
    int changed = 0;
    for (int y = 0; y < before.Height(); ++y) {
        for (int x = 0; x < before.Width(); ++x) changed += before.ColorAt(x, y) != after.ColorAt(x, y);
    }
    EXPECT_GT(changed, 50);
    EXPECT_LT(changed, before.Width() * before.Height() / 4);
}
