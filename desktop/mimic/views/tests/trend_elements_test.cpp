// The live trend on a scheme: its channels of points and variables bound at run time against a trend server fed
// with a ramp, the scheme's notices, its stored form and the operator's settings.
#include "desktop/mimic/views/trend_elements.h"
#include "desktop/mimic/views/hist_trend.h"

#include <gmock/gmock.h>

#include <cmath>

#include "core/time/date_time.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/mimic/views/view_classes.h"
#include "desktop/trends/views/trend_legend.h"
#include "platform/base/ini_file.h"
#include "platform/base/string_list.h"
#include "platform/os/cp1251.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;
using testing::ElementsAre;

namespace {

constexpr double kSecond = 1.0 / kSecondsPerDay;

class LiveTrend : public testing::Test, public UiTestBed {
protected:
    LiveTrend() {
        RegisterViewClasses();
        host.AddPoint({.id = 17, .value = 1, .name = "LEVEL"});
        host.AddPoint({.id = 18, .value = 2, .name = "FLOW"});
        server->OnGetChannelParams = [](TObject&, TTrendServerChannel& channel) {
            channel.SetPointName("P" + std::to_string(channel.PointId()));
            channel.SetEuMin(0);
            channel.SetEuMax(100);
        };
        TScheme& scheme = host.Scheme();
        scheme.SetUnitName("Unit1");
        AddVar("Flow", 18);
        AddVar("Pump", 0);
        trend.SetName("Trend1");
        trend.SetParent(&scheme);
        trend.SetOrigRect({8, 8, 728, 308});
    }

    void AddVar(std::string_view name, std::int32_t pointId) {
        TSchemeVar& var = *New<TSchemeVar>(&host.Scheme().GetLocalVars());
        var.SetVarName(name);
        var.SetPointId(pointId);
    }

    void AddChannel(std::int32_t pointId, std::string_view varName = {}) {
        const int index = trend.Channels().Count();
        trend.Channels().SetChannelCount(index + 1);
        TTrendViewChannel& channel = trend.Channels()[index];
        if (varName.empty()) {
            channel.SetPoint(pointId);
        } else {
            channel.ValueSource().SetKind(TTrendValueKind::tsVar);
            channel.SetVarName(varName);
        }
    }

    // A ramp of one sample a second into every channel the server has, up to `until`.
    void FeedRamp(int seconds, double until) {
        for (int c = 0; c < server->ChannelCount(); ++c) {
            TTrendServerChannel& channel = server->GetChannel(c);
            for (int s = seconds; s > 0; --s) {
                channel.AddSample(0, kSampleFeed, until - s * kSecond, std::fmod((seconds - s) * 0.2 + c * 30, 100));
            }
        }
        server->SetCurrentTime(until);
    }

    std::vector<std::string> ChannelLines() const {
        std::vector<std::string> lines;
        for (const std::string& line : host.JournalAt(5)) {
            if (line.starts_with("Канал"_cp)) lines.push_back(line);
        }
        return lines;
    }

    std::vector<std::int32_t> ShownPoints() const {
        std::vector<std::int32_t> points;
        for (int i = 0; i < trend.Channels().Count(); ++i) points.push_back(trend.Channels()[i].GetPointId());
        return points;
    }

    MimicHost host;
    Owned<TCustomTrendServer> server = NewOwned<TCustomTrendServer>();
    TMsTrend& trend = *New<TMsTrend>(&host.Scheme());
};

}  // namespace

TEST_F(LiveTrend, BindsVariablesToTheirPointsAndDropsWhatCannotBeShown) {
    AddChannel(17);
    AddChannel(0, "Flow");
    AddChannel(0, "Missing");
    AddChannel(0, "Pump");
    AddChannel(0, " ");
    const std::string stored = SchemeToText(host.Scheme());
    host.Scheme().SetTrendServer(server.Get());
    host.Prepare();
    EXPECT_THAT(ShownPoints(), ElementsAre(17, 18));
    EXPECT_EQ(trend.Channels()[1].GetValueKind(), TTrendValueKind::tsPoint);
    EXPECT_THAT(
        ChannelLines(),
        ElementsAre("Канал \"Unit1.Trend1.\" ОТКЛЮЧЕН. Не указана переменная источника данных"_cp,
                    "Канал \"Unit1.Trend1.\" ОТКЛЮЧЕН. Переменная источника данных не привязана к точке (Pump)"_cp,
                    "Канал \"Unit1.Trend1.\" ОТКЛЮЧЕН. Переменная источника данных не существует (Missing)"_cp));
    // The scheme as the engineer stored it keeps its variable channels.
    EXPECT_THAT(stored, testing::HasSubstr("VarName = 'Flow'"));

    FeedRamp(600, server->CurrentTime());
    ASSERT_NE(trend.Channels()[0].ServerChannel(), nullptr);
    EXPECT_EQ(trend.Channels()[0].ServerChannel()->Count(), 600);
    const TBitmap picture = RenderControl(trend);
    SavePicture(picture, "live_trend");
    EXPECT_EQ(picture.Width(), 720);
    ASSERT_NE(trend.TrendField(), nullptr);
    EXPECT_GT(trend.TrendField()->DataRect().Width(), 400);
    // A second preparation, after a configuration load, finds nothing more to drop.
    host.journal.clear();
    host.Prepare();
    EXPECT_THAT(ShownPoints(), ElementsAre(17, 18));
    EXPECT_THAT(ChannelLines(), testing::IsEmpty());
}

TEST_F(LiveTrend, LoadsAndSavesUnchangedAndTakesOnlyATrendServer) {
    AddChannel(17);
    AddChannel(0, "Flow");
    trend.Channels()[0].SetColor(TColor{0x008000});
    trend.Toolbar()->SetButtons({TLineTrendButton::tbZoom});
    trend.SetBevelKind(TBevelKind::bkNone);
    const std::string text = SchemeToText(host.Scheme());
    EXPECT_THAT(text, testing::HasSubstr("object Trend1: TMsTrend"));
    EXPECT_THAT(text, testing::HasSubstr("Toolbar.Buttons = [tbZoom]"));
    TScheme& loaded = host.Load(text);
    EXPECT_EQ(SchemeToText(loaded), text);
    auto* const copy = dynamic_cast<TMsTrend*>(loaded.FindComponent("Trend1"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Channels().Count(), 2);
    EXPECT_EQ(copy->Channels()[1].GetVarName(), "Flow");
    EXPECT_EQ(copy->Toolbar()->Buttons(), TLineTrendButtons{TLineTrendButton::tbZoom});

    copy->SetTrendServer(static_cast<TComponent*>(&host.Scheme()));
    EXPECT_EQ(copy->TrendServer(), nullptr);
    loaded.SetTrendServer(server.Get());
    EXPECT_EQ(copy->TrendServer(), server.Get());
    EXPECT_NE(copy->Channels()[0].ServerChannel(), nullptr);
}

// A trend that joins a scheme later (pasted, dropped, brought back by an undo) draws from the scheme's server at once.
TEST_F(LiveTrend, AJoiningTrendTakesTheSchemesTrendServer) {
    host.Scheme().SetTrendServer(server.Get());
    Owned<TMsTrend> pasted = NewOwned<TMsTrend>();
    pasted->Channels().SetChannelCount(1);
    pasted->Channels()[0].SetPoint(17);
    ASSERT_EQ(pasted->Channels()[0].ServerChannel(), nullptr);
    host.Scheme().InsertComponent(*pasted);
    TMsTrend& joined = *pasted.Detach();
    EXPECT_EQ(joined.TrendServer(), server.Get());
    ASSERT_NE(joined.Channels()[0].ServerChannel(), nullptr);
    EXPECT_EQ(joined.Channels()[0].ServerChannel()->EuMax(), 100);
}

// In the designer an archive trend names its points by the scheme's trend server, as a live trend does, whether its
// channels came before the server or after; it still draws from its own archive server.
TEST_F(LiveTrend, AnArchiveTrendInTheDesignerNamesItsPointsByTheSchemesServer) {
    SetSchemeMode(TSchemeMode::Design);
    auto& archived = *New<TMsHistTrend>(&host.Scheme());
    archived.Channels().SetChannelCount(1);
    archived.Channels()[0].SetPoint(17);
    host.Scheme().SetTrendServer(server.Get());
    archived.Channels().SetChannelCount(2);
    archived.Channels()[1].SetPoint(18);
    SetSchemeMode(TSchemeMode::Run);
    EXPECT_EQ(archived.Channels()[0].GetPointName(), "P17");
    EXPECT_EQ(archived.Channels()[1].GetPointName(), "P18");
    EXPECT_EQ(archived.TrendServer(), &archived.Server());
    EXPECT_EQ(server->FindChannel(17), nullptr) << "the scheme's server only names the points";
}

TEST_F(LiveTrend, FollowsRenamedDeletedAndRemappedSourcesOnce) {
    AddChannel(17);
    AddChannel(0, "Flow");
    AddChannel(0, "Pump");
    AddChannel(0);
    host.Scheme().NotifyVarRenamed("Flow", "Feed");
    EXPECT_EQ(trend.Channels()[1].GetVarName(), "Feed");
    trend.VarDeleted("Pump");
    EXPECT_EQ(trend.Channels()[2].GetVarName(), "");
    trend.Channels()[1].ValueSource().SetKind(TTrendValueKind::tsPoint);
    trend.Channels()[1].SetPointId(12);
    TStringList map;
    map.Add("12=40");
    host.Scheme().RemapPointIds(map);
    // 12 became 40 once; 17 is not in the map and shows no other point; no point stays no point.
    EXPECT_EQ(trend.Channels()[1].GetPointId(), 40);
    EXPECT_EQ(trend.Channels()[0].GetPointId(), -17);
    EXPECT_EQ(trend.Channels()[3].GetPointId(), 0);
    trend.SetTrendServer(server.Get());
    EXPECT_EQ(trend.Channels()[0].ServerChannel(), nullptr);
    EXPECT_EQ(server->FindChannel(17), nullptr);
}

TEST_F(LiveTrend, TellsStatusesAndHintsByWhereItLies) {
    std::string text;
    trend.GetStatusText(0x2A, text);
    EXPECT_NE(text, "0x0000002A");
    Owned<TMsTrend> alone = NewOwned<TMsTrend>();
    alone->GetStatusText(0x2A, text);
    EXPECT_EQ(text, "0x0000002A");

    TStringList lines;
    trend.AddHint(lines);
    EXPECT_TRUE(lines.Empty());  // at run time the hint is the station's
    SetSchemeMode(TSchemeMode::Design);
    trend.AddHint(lines);
    SetSchemeMode(TSchemeMode::Run);
    ASSERT_FALSE(lines.Empty());
    EXPECT_THAT(lines.Text(), testing::HasSubstr("Тренд оперативный"_cp));
    EXPECT_EQ(trend.GetParamKinds() & (param_kind::kFont | param_kind::kTrendChannels),
              param_kind::kFont | param_kind::kTrendChannels);
    EXPECT_EQ(trend.GetParamKinds2(), param_kind::kTrendChannels);

    AddChannel(0, "Flow");
    AddChannel(0, "Missing");
    EXPECT_TRUE(trend.ChannelVarExists(trend.Channels()[0]));
    EXPECT_FALSE(trend.ChannelVarExists(trend.Channels()[1]));
}

TEST_F(LiveTrend, TheOperatorsChannelsAndViewSurviveReopening) {
    AddChannel(17);
    AddChannel(18);
    host.Scheme().SetTrendServer(server.Get());
    host.Prepare();
    trend.Channels()[1].SetColor(TColor{0x800080});
    trend.Channels()[1].SetLineWidth(3);
    trend.SetScaleMode(TTrendScaleMode::tsmAuto);
    trend.SetZoom(40);
    TMemIniFile state;
    trend.SaveState(state, "Trend1");

    MimicHost again;
    Owned<TCustomTrendServer> server2 = NewOwned<TCustomTrendServer>();
    TMsTrend& reopened = *New<TMsTrend>(&again.Scheme());
    reopened.SetParent(&again.Scheme());
    again.Scheme().SetTrendServer(server2.Get());
    reopened.LoadState(state, "Trend1");
    ASSERT_EQ(reopened.Channels().Count(), 2);
    EXPECT_EQ(reopened.Channels()[1].GetPointId(), 18);
    EXPECT_EQ(reopened.Channels()[1].Color(), TColor{0x800080});
    EXPECT_EQ(reopened.Channels()[1].LineWidth(), 3);
    EXPECT_EQ(reopened.ScaleMode(), TTrendScaleMode::tsmAuto);
    EXPECT_EQ(reopened.Zoom(), 40);
}

TEST_F(LiveTrend, ZeroSizesAndSamplesWithoutNumbersPaintWithoutHarm) {
    AddChannel(17);
    host.Scheme().SetTrendServer(server.Get());
    host.Prepare();
    TTrendServerChannel& channel = *trend.Channels()[0].ServerChannel();
    const double now = server->CurrentTime();
    channel.AddSample(0, kSampleFeed, now - 20 * kSecond, std::nan(""));
    channel.AddSample(0, kSampleFeed, now - 10 * kSecond, 1e300);
    channel.AddSample(0, kSampleFeed, now - 5 * kSecond, -1e300);
    server->SetCurrentTime(now);
    for (const TRect rect : {TRect{8, 8, 8, 8}, TRect{8, 8, 30, 12}, TRect{8, 8, 728, 308}}) {
        trend.SetOrigRect(rect);
        for (const double scale : {0.0, 0.5, 3.0}) {
            trend.SetScale(scale);
            static_cast<void>(RenderControl(trend));
        }
    }
    trend.SetScale(1);
    EXPECT_EQ(trend.Width(), 720);
}

TEST(ArchiveTrend, ZoomsAboutTheMiddleOfWhatItShows) {
    RegisterViewClasses();
    Owned<TMsHistTrend> trend = NewOwned<TMsHistTrend>();
    trend->SetOrigRect({0, 0, 720, 300});
    trend->FitZoomRange();
    TLineTrendField& field = *trend->TrendField();
    field.ScrollToTime(trend->StartTime() + (trend->EndTime() - trend->StartTime()) / 3);
    trend->SetZoom(40);
    const double middle = (field.VisibleStart() + field.VisibleEnd()) / 2;
    trend->ZoomIn();
    EXPECT_NEAR((field.VisibleStart() + field.VisibleEnd()) / 2, middle, 60);
    EXPECT_LT(field.VisibleEnd() - field.VisibleStart(), trend->Duration() * kSecondsPerDay);
    EXPECT_TRUE(trend->PositionMode());
}
