// The example gallery as the operator station shows it, painted by Qt at two zooms, with and without smoothing.
// Set VELMORA_TEST_PICTURES to a folder to look at the pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "core/time/date_time.h"
#include "desktop/events/list/event_list.h"
#include "desktop/mimic/controls/control_classes.h"
#include "desktop/mimic/indicators/arrow_indicator.h"
#include "desktop/mimic/indicators/indicator_classes.h"
#include "desktop/mimic/indicators/value_view.h"
#include "desktop/mimic/ranges/range_classes.h"
#include "desktop/mimic/ranges/track_bar.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/mimic/shapes/shape_classes.h"
#include "desktop/mimic/tanks/tank_classes.h"
#include "desktop/mimic/views/view_classes.h"
#include "desktop/trends/servers/trend_server.h"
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

constexpr double kSecond = 1.0 / kSecondsPerDay;

// The station's event source, naming points and users as the station would.
class GalleryEvents : public TEventServer {
public:
    std::string GetPointName(std::int32_t point) const override { return "P-10" + std::to_string(point); }
    std::string GetUserName(std::int32_t user) const override { return user == 0 ? "" : "operator"; }
    std::string GetStatusText(std::uint32_t /*status*/) const override { return "НОРМ"_cp; }
};

struct SampleEvent {
    int minutesAgo;
    std::int32_t severity;
    std::uint32_t state;
    std::int32_t cookie;
    std::int32_t ackUser;
    std::int32_t point;
    double value;
    std::string_view text;
};

// A morning on the plant, oldest first.
constexpr SampleEvent kSampleEvents[] = {
    {95, 1002, 1, 0, 1, 4, 2150, "Pump P-103 started by the operator"},
    {72, 1, 1, 0, 0, 3, 46, "Feed flow restored"},
    {41, 400, 3, 11, 1, 2, 87.5, "Temperature high"},
    {26, 400, 3, 12, 0, 7, 128, "Bearing temperature high"},
    {14, 800, 3, 13, 0, 6, 72, "Discharge pressure high high"},
    {6, 800, 3, 14, 0, 1, 62, "Tank T-20 level high"},
};

// The history of a process value: a slow swing around its level with a faster ripple.
double ProcessValue(int channel, double seconds) {
    const double base[] = {62, 46, 72};
    return base[channel % 3] + 9 * std::sin(seconds / 420 + channel) + 2.5 * std::sin(seconds / 37 + 2 * channel);
}

class Gallery : public testing::Test, public UiTestBed {
protected:
    Gallery() {
        RegisterIndicatorClasses();
        RegisterControlClasses();
        RegisterShapeClasses();
        RegisterTankClasses();
        RegisterRangeClasses();
        RegisterViewClasses();
        trends->OnGetChannelParams = [this](TObject&, TTrendServerChannel& channel) { Describe(channel); };
        const double values[] = {62, 87.5, 46, 2150, 37, 72, 128, 61, 0x2A0F};
        for (int id = 1; id <= 9; ++id) {
            host.AddPoint({.id = id,
                           .type = id == 9 ? TBasicType::Dint : TBasicType::Lreal,
                           .value = values[id - 1],
                           .status = id == 2 ? 0x1U : 0U,
                           .name = "P-10" + std::to_string(id)});
        }
    }

    void Describe(TTrendServerChannel& channel) {
        const TTestPoint* const point = host.FindPoint(channel.PointId());
        channel.SetPointName(point != nullptr ? point->name : std::string{});
        const std::map<std::int32_t, std::pair<std::string_view, std::string_view>> described{
            {1, {"Tank T-20 level", "%"}}, {3, {"Feed flow", "m3/h"}}, {6, {"Discharge pressure", "MPa"}}};
        if (const auto found = described.find(channel.PointId()); found != described.end()) {
            channel.SetDescription(found->second.first);
            channel.SetEuUnits(found->second.second);
        }
        channel.SetEuFormat("0.0");
        channel.SetEuMin(0);
        channel.SetEuMax(100);
    }

    void Attach(TScheme& scheme) {
        scheme.SetTrendServer(trends.Get());
        scheme.SetEventServer(events.Get());
    }

    // What the station's sources and the archive would have given the trends and grids by now.
    void FeedSamples(TScheme& scheme) {
        // Whole seconds, as the station's clock stamps them.
        const double now = std::floor(DtGetUtcTime() / kSecond) * kSecond;
        const double from = now - 1800 * kSecond;
        for (int c = 0; c < trends->ChannelCount(); ++c) {
            TTrendServerChannel& channel = trends->GetChannel(c);
            for (double time = from; time <= now; time += 2 * kSecond) {
                channel.AddSample(0, kSampleFeed, time, ProcessValue(c, (time - from) / kSecond));
            }
        }
        trends->SetCurrentTime(now);
        // The archive grid owns its source.
        TEventServer* archive = nullptr;
        for (TComponent* const part : scheme.FindComponent("AlarmHistory")->Components()) {
            if (auto* const server = dynamic_cast<TEventServer*>(part)) archive = server;
        }
        ASSERT_NE(archive, nullptr);
        for (const bool live : {true, false}) {
            TEventList& list = live ? events->Events() : archive->Events();
            for (const SampleEvent& sample : kSampleEvents) {
                TEventRecord record{};
                record.time = now - sample.minutesAgo * 60 * kSecond;
                // A record of an event that is not active is listed with its change of condition.
                record.changeMask = FlagSet<EventChangeMask>{EventChangeMask::Active | EventChangeMask::Condition};
                record.state = FlagSet<EventState>{sample.state};
                record.severity = sample.severity;
                record.text = sample.text;
                record.pointNo = sample.point;
                record.pointValue = sample.value;
                record.valueType = TBasicType::Lreal;
                record.ackCookie = sample.cookie;
                record.ackUserNo = sample.ackUser;
                list.Add(0, live ? sample.cookie + 100 : 0, record);
            }
        }
    }

    MimicHost host;
    Owned<TCustomTrendServer> trends = NewOwned<TCustomTrendServer>();
    Owned<GalleryEvents> events = NewOwned<GalleryEvents>();
};

}  // namespace

TEST_F(Gallery, LoadsSavesUnchangedAndShowsItsValuesAtEveryZoom) {
    const std::string text = GalleryText();
    ASSERT_FALSE(text.empty());
    TScheme& scheme = host.Load(text);
    EXPECT_EQ(SchemeToText(scheme), text);
    scheme.SetShowGrid(false);
    Attach(scheme);
    host.Prepare();
    FeedSamples(scheme);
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
            const int height = static_cast<int>(1710 * scale);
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
