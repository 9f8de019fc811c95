#include <gmock/gmock.h>

#include <cmath>
#include <random>

#include "desktop/trends/views/line_trends.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "runtime/core/time/date_time.h"

namespace velmora {
namespace {

constexpr double kSecond = 1.0 / kSecondsPerDay;

class LineTrend : public testing::Test, public UiTestBed {
protected:
    LineTrend() {
        server->OnGetChannelParams = [](TObject&, TTrendServerChannel& channel) {
            channel.SetPointName("P" + std::to_string(channel.PointId()));
            channel.SetEuUnits("m");
            channel.SetEuMin(0);
            channel.SetEuMax(100);
        };
        view->SetTrendServer(server.Get());
    }

    void AddChannels(int count) {
        view->Channels().SetChannelCount(count);
        for (int i = 0; i < count; ++i) view->Channels()[i].SetPoint(i + 1);
    }

    // A ramp per channel up to the server's current time, one sample a second.
    void FeedRamp(int seconds, double until) {
        for (int i = 0; i < view->Channels().Count(); ++i) {
            TTrendServerChannel* const channel = view->Channels()[i].ServerChannel();
            for (int s = seconds; s > 0; --s) {
                const double time = until - s * kSecond;
                channel->AddSample(0, kSampleFeed, time, std::fmod((seconds - s) * 0.5 + i * 15, 100));
            }
        }
        server->SetCurrentTime(until);
    }

    TBitmap Picture(std::string_view name) {
        ProcessEvents();
        TBitmap picture = Screenshot(*window);
        SavePicture(picture, name);
        return picture;
    }

    Owned<TCustomTrendServer> server = NewOwned<TCustomTrendServer>();
    Owned<TLineTrendView> view = NewOwned<TLineTrendView>();
    QWidget* window = nullptr;
};

TEST_F(LineTrend, ALiveRampIsDrawnUpToNow) {
    AddChannels(3);
    const double now = server->CurrentTime();
    FeedRamp(900, now);
    window = &Show(*view);
    const TBitmap picture = Picture("live_ramp");
    EXPECT_EQ(view->Width(), 720);
    ASSERT_NE(view->TrendField(), nullptr);
    EXPECT_GT(view->TrendField()->DataRect().Width(), 500);
}

}  // namespace
}  // namespace velmora
