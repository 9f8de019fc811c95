// Repainting the field of a line trend of 20 channels, each holding a day's or a shift's worth of samples that all
// lie in the visible window; and filtering a month of archived events.
#include <cmath>

#include "bench/support/report.h"
#include "core/time/date_time.h"
#include "desktop/events/list/event_fields.h"
#include "desktop/trends/views/line_trends.h"
#include "platform/os/cp1251.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

constexpr int kChannels = 20;
constexpr int kRuns = 21;
constexpr double kSecond = 1.0 / kSecondsPerDay;

bench::Seconds TimePaint(int samples, std::chrono::milliseconds target, bench::Report& report, std::string_view name) {
    UiTestBed bed;
    const Owned<TCustomTrendServer> server = NewOwned<TCustomTrendServer>();
    server->SetDefMaxDataCount(samples);
    server->OnGetChannelParams = [](TObject&, TTrendServerChannel& channel) { channel.SetEuMax(100); };
    const double end = server->CurrentTime();
    server->SetStartTime(end - samples * kSecond);
    server->SetDuration(samples * kSecond);
    const Owned<TLineTrendView> view = NewOwned<TLineTrendView>();
    view->SetTrendServer(server.Get());
    view->Channels().SetChannelCount(kChannels);
    for (int i = 0; i < kChannels; ++i) {
        TTrendViewChannel& channel = view->Channels()[i];
        channel.SetPoint(i + 1);
        TTrendServerChannel* const data = channel.ServerChannel();
        for (int s = 0; s < samples; ++s) {
            // A noisy wave with a spike now and then, so that columns hold different extremes.
            const double value = 50 + 40 * std::sin(s * 0.01 + i) + (s % 997 == 0 ? 45 : (s * 7919 % 13) - 6);
            data->AddSample(0, kSampleFeed, end - (samples - s) * kSecond, value);
        }
    }
    bed.Show(*view);
    UiTestBed::ProcessEvents();
    TLineTrendField* const field = view->TrendField();
    const bench::Seconds time = bench::MedianTime(kRuns, [&] {
        field->Invalidate();
        UiTestBed::ProcessEvents();
    });
    SavePicture(UiTestBed::Screenshot(bed.Show(*view)), "trends_bench_" + std::to_string(samples));
    report.AtMost(name, time, target);
    return time;
}

// A million archived records of a few nodes, as a month's load leaves them, filtered by severity, node and message.
void TimeEventFilter(bench::Report& report) {
    constexpr int kEvents = 1'000'000;
    constexpr int kNodes = 8;
    const Owned<TEventServer> server = NewOwned<TEventServer>();
    TEventList& events = server->Events();
    const std::string_view texts[] = {"Авария насоса"_cp, "Уровень выше нормы"_cp, "Пуск двигателя"_cp,
                                      "Останов по команде"_cp};
    events.BeginUpdate();
    for (int i = 0; i < kEvents; ++i) {
        TEventRecord record{};
        record.time = 45000 + i * kSecond;
        record.changeMask = FlagSet<EventChangeMask>{EventChangeMask::Active};
        record.state = EventState::Enabled | EventState::Active;
        record.severity = 1 + (i % 1000) * 7919 % 1000;
        record.text = texts[i % 4];
        record.pointNo = 1 + i % 500;
        events.Add(1 + i % kNodes, 0, record);
    }
    events.EndUpdate();
    TEventIndex index;
    index.OnMatch = [&](TEventFilter& filter, const EventListEntry& entry, bool& accept) {
        accept = MatchEventFields(filter, server.Get(), entry);
    };
    index.SetList(&events);
    TEventFilter& filter = index.Filter();
    filter.SetSeverities("400-1000");
    filter.SetNodes("3 5");
    filter.SetKeyWords("Авария Уровень"_cp);
    filter.SetEnabled(true);
    const bench::Seconds time = bench::MedianTime(5, [&] { index.Rebuild(); });
    report.AtMost("filtering 1,000,000 archived events", time, std::chrono::seconds{1});
}

int Run() {
    bench::Report report;
    TimePaint(2400, std::chrono::milliseconds{16}, report, "20 channels of 2,400 samples, one paint");
    TimePaint(86400, std::chrono::milliseconds{60}, report, "20 channels of 86,400 samples, one paint");
    TimeEventFilter(report);
    return report.ExitCode();
}

}  // namespace
}  // namespace velmora

int main() {
    return velmora::Run();
}
