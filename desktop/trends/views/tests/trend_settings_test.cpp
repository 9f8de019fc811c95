#include <gmock/gmock.h>

#include "platform/os/cp1251.h"

#include "desktop/trends/views/line_trends.h"
#include "desktop/trends/views/trend_legend.h"
#include "desktop/trends/views/trend_settings.h"
#include "platform/components/component_text.h"

namespace velmora {
namespace {

class TrendSettings : public testing::Test {
protected:
    TrendSettings() {
        server->OnGetChannelParams = [](TObject&, TTrendServerChannel& channel) {
            channel.SetPointName("P" + std::to_string(channel.PointId()));
        };
        view->SetTrendServer(server.Get());
    }

    Owned<TCustomTrendServer> server = NewOwned<TCustomTrendServer>();
    Owned<TLineTrendView> view = NewOwned<TLineTrendView>();
    TMemIniFile ini;
};

TEST_F(TrendSettings, ChannelsAndLayoutSurviveSavingAndLoading) {
    view->Channels().SetChannelCount(3);
    view->Channels()[0].SetPoint(11);
    view->Channels()[1].SetVarName("level");
    view->Channels()[1].ValueSource().SetKind(TTrendValueKind::tsVar);
    view->Channels()[2].SetPoint(12);
    view->Channels()[2].SetColor(TColor{0x123456});
    view->Channels()[2].SetLineWidth(4);
    view->Channels()[2].SetMarkerType(TChannelMarkerType::mtDiamond);
    view->Channels()[2].SetUserMax(250.5);
    view->Channels()[2].SetInterpolation(TChannelInterpolation::ciLine);
    view->Channels()[2].SetValueFormat("0.0");
    server->FindChannel(11)->SetEuFormat("0.00");
    server->FindChannel(12)->SetEuUnits("kPa");
    view->SetScaleMode(TTrendScaleMode::tsmAuto);
    view->Legend()->Columns()[1].SetVisible(false);
    for (int i = 0; i < 5; ++i) ini.WriteString("T\\Channels\\" + std::to_string(i), "PointId", "99");

    SaveTrendChannels(ini, *view, "T");
    SaveTrendViewSettings(ini, *view, "T");
    EXPECT_THAT(ini.ReadSubSections("T\\Channels"), testing::UnorderedElementsAre("0", "2"));
    EXPECT_EQ(ini.ReadString("T", "LegendLayout"), "100,-360,80,80,160,120,100");

    const Owned<TCustomTrendServer> otherServer = NewOwned<TCustomTrendServer>();
    const Owned<TLineTrendView> other = NewOwned<TLineTrendView>();
    other->SetTrendServer(otherServer.Get());
    other->Channels().SetChannelCount(1);
    LoadTrendChannels(ini, *other, "T");
    LoadTrendViewSettings(ini, *other, "T");
    ASSERT_EQ(other->Channels().Count(), 2);
    const TTrendViewChannel& loaded = other->Channels()[1];
    EXPECT_EQ(loaded.GetPointId(), 12);
    EXPECT_EQ(loaded.ServerChannel(), otherServer->FindChannel(12));
    EXPECT_EQ(loaded.ServerChannel()->RefCount(), 1);
    EXPECT_EQ(loaded.ServerChannel()->PointName(), "P12");
    EXPECT_EQ(loaded.ServerChannel()->EuUnits(), "kPa");  // the stored parameters win
    EXPECT_EQ(loaded.Color(), TColor{0x123456});
    EXPECT_EQ(loaded.LineWidth(), 4);
    EXPECT_EQ(loaded.MarkerType(), TChannelMarkerType::mtDiamond);
    EXPECT_EQ(loaded.UserMax(), 250.5);
    EXPECT_EQ(loaded.ScaleMode(), TTrendScaleMode::tsmUser);
    EXPECT_EQ(loaded.Interpolation(), TChannelInterpolation::ciLine);
    EXPECT_EQ(loaded.ValueFormat(), "0.0");
    EXPECT_EQ(other->Channels()[0].ValueFormat(), "0.00");  // no format of its own: the point's
    EXPECT_FALSE(ini.FindValue("T\\Channels\\0", "ValueFormat"));
    EXPECT_EQ(other->ScaleMode(), TTrendScaleMode::tsmAuto);
    EXPECT_FALSE(other->Legend()->Columns()[1].Visible());
}

TEST_F(TrendSettings, ASectionWithoutANameIsNamedByItsPoint) {
    ini.WriteInteger("Channels\\7", "PointId", 12);
    ini.WriteInteger("Channels\\10", "PointId", 13);
    ini.WriteInteger("Channels\\x", "PointId", 14);
    LoadTrendChannels(ini, *view, "");
    ASSERT_EQ(view->Channels().Count(), 3);
    EXPECT_EQ(view->Channels()[0].GetPointId(), 14);  // a name that is no number counts as 0
    EXPECT_EQ(view->Channels()[1].GetPointName(), "12");
    EXPECT_EQ(view->Channels()[2].GetPointId(), 13);
}

TEST_F(TrendSettings, APositionAtMidnightIsStoredAsTheDateAlone) {
    view->SetPositionMode(true);
    ini.WriteString("T", "Position", "15.03.2024");
    LoadTrendViewSettings(ini, *view, "T");
    EXPECT_EQ(view->PositionTime(), 45366.0);
    ini.WriteString("T", "Position", "nonsense");
    LoadTrendViewSettings(ini, *view, "T");
    EXPECT_EQ(view->PositionTime(), view->GetPositionTime());
}

TEST_F(TrendSettings, ALegendStoresItsColumnsOnlyOnceTheyWereChanged) {
    TTrendLegend2& legend = *view->Legend();
    ASSERT_EQ(legend.Columns().Count(), 7);
    EXPECT_EQ(legend.Column(0).FieldNo(), kLegendName);
    EXPECT_EQ(legend.Column(6).Caption(), "Статус"_cp);
    EXPECT_THAT(ComponentToText(*view), testing::Not(testing::HasSubstr("Columns = <")));
    legend.Column(1).SetOrigWidth(200);
    EXPECT_FALSE(legend.DefaultLayout());
    EXPECT_THAT(ComponentToText(*view), testing::HasSubstr("OrigWidth = 200"));
    TTrendLegendColumn2& column = static_cast<TTrendLegendColumn2&>(legend.Columns().Add());
    column.SetFieldNo(12);
    EXPECT_EQ(column.Caption(), "Начальное значение"_cp);
    EXPECT_EQ(column.Width(), 64);
    column.SetFieldNo(51);
    EXPECT_EQ(column.Caption(), "");
}

TEST(TrendLists, IndexesAndValues) {
    EXPECT_EQ(IndexOfMarkerSize(6), -1);
    EXPECT_EQ(MarkerSizeOfIndex(7), 1);
    EXPECT_EQ(MarkerSizeOfIndex(4), 11);
    EXPECT_EQ(LineWidthOfIndex(2), 3);
    EXPECT_EQ(IndexOfLineWidth(7), -1);
    EXPECT_EQ(MarkerTypeOfIndex(9), TChannelMarkerType::mtNone);
    TStringList types;
    EXPECT_EQ(FillMarkerTypes(types, false), 6);
    EXPECT_EQ(types[0], "1");
    EXPECT_EQ(SectionName("", "Channels"), "Channels");
    EXPECT_EQ(SectionName("T", "Channels"), "T\\Channels");
}

}  // namespace
}  // namespace velmora
