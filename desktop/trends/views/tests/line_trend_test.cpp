#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <random>

#include "core/time/date_time.h"
#include "desktop/trends/views/line_trends.h"
#include "desktop/trends/views/trend_legend.h"
#include "platform/components/component_text.h"
#include "platform/controls/surface.h"
#include "platform/ui/testing/ui_test_bed.h"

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
    // A minute later the window has moved on with the data, and the field shows what came.
    const double start = view->StartTime();
    FeedRamp(60, now + 60 * kSecond);
    EXPECT_NEAR(view->StartTime() - start, 60 * kSecond, 1.5 * kSecond);
    EXPECT_NE(Picture("live_ramp_a_minute_later"), picture);
}

// The rows of one colour in each column of the data band, as drawn.
std::map<int, std::pair<int, int>> ColumnsOf(const TBitmap& picture, const TLineTrendField& field, TColor color) {
    std::map<int, std::pair<int, int>> columns;
    const TPoint origin = field.ClientOrigin() - field.View()->ClientOrigin();
    const TRect data = field.DataRect();
    for (int x = data.left; x < data.right; ++x) {
        for (int y = data.top; y < data.bottom; ++y) {
            if (picture.ColorAt(x + origin.x, y + origin.y) != color) continue;
            auto [place, added] = columns.try_emplace(x, y, y);
            place->second.first = std::min(place->second.first, y);
            place->second.second = std::max(place->second.second, y);
        }
    }
    return columns;
}

TEST_F(LineTrend, TheColumnDrawingCoversWhatAPlainStepCurveDoes) {
    AddChannels(1);
    TTrendViewChannel& channel = view->Channels()[0];
    channel.SetMarkerType(TChannelMarkerType::mtNone);
    view->Grid().SetMajorLineStyle(TPenStyle::psClear);
    view->Grid().SetMinorLineStyle(TPenStyle::psClear);
    std::mt19937 random{20};
    std::uniform_real_distribution<double> noise{20, 60};
    const double now = server->CurrentTime();
    TTrendServerChannel* const data = channel.ServerChannel();
    for (int s = 1200; s > 0; --s) {
        const bool spike = random() % 97 == 0;
        data->AddSample(0, kSampleFeed, now - s * 0.7 * kSecond, spike ? 99.0 : noise(random));
    }
    window = &Show(*view);
    const TBitmap picture = Picture("column_drawing");

    // The plain curve: every step from sample to sample, and the last value held until now.
    const TLineTrendField& field = *view->TrendField();
    const double start = field.VisibleStart();
    std::map<int, std::pair<int, int>> expected;
    const auto cover = [&](int x, int y0, int y1) {
        if (x < field.DataRect().left || x >= field.DataRect().right) return;
        auto [place, added] = expected.try_emplace(x, std::min(y0, y1), std::max(y0, y1));
        place->second.first = std::min({place->second.first, y0, y1});
        place->second.second = std::max({place->second.second, y0, y1});
    };
    TPoint last{-1, -1};
    for (int i = 0; i < data->Count(); ++i) {
        const TPoint point{field.TimeToPixel(start, data->GetSample(i).Time),
                           channel.ValueToPixel(data->GetSample(i).Value)};
        if (last.x >= 0) {
            for (int x = last.x; x < point.x; ++x) cover(x, last.y, last.y);
            cover(point.x, last.y, point.y);
        }
        cover(point.x, point.y, point.y);
        last = point;
    }
    for (int x = last.x; x <= field.TimeToPixel(start, view->CurrentTime()); ++x) cover(x, last.y, last.y);
    EXPECT_EQ(ColumnsOf(picture, field, channel.Color()), expected);
}

TEST_F(LineTrend, AClockStepIsDrawnBackwardsAndEndlessValuesLieOnTheEdge) {
    AddChannels(2);
    view->Channels()[1].SetMarkerType(TChannelMarkerType::mtNone);
    const double now = server->CurrentTime();
    TTrendServerChannel* const data = view->Channels()[0].ServerChannel();
    const double values[] = {20, 30, 40, 50, 60};
    for (int i = 0; i < 5; ++i) data->AddSample(0, kSampleFeed, now - (600 - i * 60) * kSecond, values[i]);
    data->AddSample(0, kSampleFeed, now - 500 * kSecond, 70);  // the clock went back 140 seconds
    data->AddSample(0, kSampleFeed, now - 400 * kSecond, 80);
    TTrendServerChannel* const wild = view->Channels()[1].ServerChannel();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double wildValues[] = {10, inf, 10, nan, 10, -inf, 10};
    for (int i = 0; i < 7; ++i) wild->AddSample(0, kSampleFeed, now - (300 - i * 40) * kSecond, wildValues[i]);
    view->SetScaleMode(TTrendScaleMode::tsmAuto);
    window = &Show(*view);
    const TBitmap picture = Picture("clock_step_and_endless_values");
    const TLineTrendField& field = *view->TrendField();
    EXPECT_FALSE(ColumnsOf(picture, field, field.BackwardColor()).empty());
    // The automatic range left the endless values out, and they were drawn on the edges.
    EXPECT_EQ(view->Channels()[1].AutoMin(), 10);
    EXPECT_EQ(view->Channels()[1].AutoMax(), 11);
    const auto wildColumns = ColumnsOf(picture, field, view->Channels()[1].Color());
    ASSERT_FALSE(wildColumns.empty());
    const auto top = std::ranges::min_element(wildColumns, {}, [](const auto& c) { return c.second.first; });
    const auto bottom = std::ranges::max_element(wildColumns, {}, [](const auto& c) { return c.second.second; });
    EXPECT_EQ(top->second.first, field.DataRect().top);
    EXPECT_EQ(bottom->second.second, field.DataRect().bottom - 1);
}

TEST_F(LineTrend, DraggingTheCursorLocksTheViewAndReadsTheSamplesUnderIt) {
    AddChannels(2);
    const double now = server->CurrentTime();
    FeedRamp(900, now);
    view->SetOrigRect({0, 0, 1100, 420});
    window = &Show(*view);
    ProcessEvents();
    TLineTrendField& field = *view->TrendField();
    TTrendLegend2& legend = *view->Legend();
    const auto valueText = [&](int row) { return legend.GetCellText({5, row}); };
    EXPECT_EQ(valueText(0), FormatTrendValue(3, "", view->Channels()[0].ServerChannel()->LastSample()->Value));
    const TPoint at{field.DataRect().left + field.DataRect().Width() / 2, field.DataRect().top + 20};
    int events = 0;
    view->OnCursor = [&](TObject&, int, int, int) { ++events; };
    MouseDown(field, at);
    EXPECT_EQ(view->LockState(), TTrendLock::Cursor);
    ASSERT_NE(view->SnapshotServer(), nullptr);
    EXPECT_TRUE(view->SnapshotServer()->CursorEnabled());
    MouseMove(field, {at.x + 30, at.y});
    const TTrendServerChannel* const frozen = view->Channels()[0].DataChannel();
    ASSERT_NE(frozen->CursorIndex(), -1);
    EXPECT_NEAR(frozen->GetSample(frozen->CursorIndex()).Time, field.TimeAt({at.x + 30, at.y}), 1.5 * kSecond);
    EXPECT_EQ(valueText(0), FormatTrendValue(3, "", frozen->GetSample(frozen->CursorIndex()).Value));
    // New data meanwhile do not move the frozen view.
    const double start = view->StartTime();
    FeedRamp(60, now + 60 * kSecond);
    EXPECT_EQ(view->StartTime(), start);
    Picture("cursor_drag");
    MouseUp(field, {at.x + 30, at.y});
    EXPECT_EQ(view->LockState(), TTrendLock::Live);
    EXPECT_EQ(view->SnapshotServer(), nullptr);
    EXPECT_EQ(events, 3);
}

TEST_F(LineTrend, ZoomStepsByFourWithinItsLimitsAndScrollsWhenTheDataNoLongerFit) {
    AddChannels(1);
    FeedRamp(900, server->CurrentTime());
    window = &Show(*view);
    TLineTrendField& field = *view->TrendField();
    EXPECT_EQ(field.ScrollBar().Max(), field.ScrollBar().Min());
    Wheel(field, field.DataRect().Center(), 4, TShiftState{TShift::ssCtrl});
    EXPECT_EQ(view->Zoom(), 16);
    EXPECT_GT(field.ScrollBar().Max(), 0);
    // The trailing edge stays: the newest data are in view.
    EXPECT_EQ(field.ScrollBar().Position(), field.ScrollBar().Max() - field.ScrollBar().PageSize());
    // The wheel alone scrolls three lines: up goes back in time.
    const int position = field.ScrollBar().Position();
    Wheel(field, field.DataRect().Center(), 1);
    EXPECT_EQ(field.ScrollBar().Position(), position - 3 * field.ScrollBar().LineSize());
    EXPECT_EQ(view->Zoom(), 16);
    view->SetZoom(100);
    view->ZoomIn();
    EXPECT_EQ(view->Zoom(), 100);
    EXPECT_DOUBLE_EQ(view->TimeScale().PixelsPerSecond(), 1000);
    EXPECT_EQ(view->TimeScale().TimeFormat(), "hh:nn:ss.zzz");
    Picture("zoomed_in");
    view->SetZoom(-5);
    EXPECT_EQ(view->Zoom(), 0);
}

TEST_F(LineTrend, AVerticalTrendThatFitsShowsItsWholeRangeFromTheBottomAndKeepsItsScaleDepth) {
    AddChannels(3);
    view->SetTrendKind(TTrendKind::tkVertLine);
    FeedRamp(900, server->CurrentTime());
    window = &Show(*view);
    Picture("vertical");
    TLineTrendField& field = *view->TrendField();
    TLineTrendValueScale& scale = *view->LineValueScale();
    EXPECT_EQ(scale.Align(), TAlign::alBottom);
    EXPECT_EQ(scale.OrigSizeValue(), 50);
    EXPECT_EQ(scale.Height(), 50);
    EXPECT_EQ(field.VisibleStart(), static_cast<double>(field.StartSeconds()));
    // The oldest time lies on the bottom row of the band.
    EXPECT_EQ(field.TimeToPixel(field.VisibleStart(), view->StartTime()), field.DataRect().bottom - 1);
}

TEST_F(LineTrend, TheMajorValueLineNextToTheTimeAxisIsLeftToTheAxis) {
    view->SetTrendKind(TTrendKind::tkVertLine);
    view->Grid().SetMinorLineStyle(TPenStyle::psClear);
    view->Grid().SetMajorLineColor(clRed);
    FeedRamp(900, server->CurrentTime());
    window = &Show(*view);
    const TLineTrendField& field = *view->TrendField();
    // The red rows of the data band's left column, above the oldest time's line.
    const auto redAtTheLeftEdge = [&] {
        const TBitmap picture = Picture("vertical_grid");
        const TPoint origin = field.ClientOrigin() - view->ClientOrigin();
        int red = 0;
        for (int y = field.DataRect().bottom - 20; y < field.DataRect().bottom - 3; ++y) {
            red += picture.ColorAt(field.DataRect().left + origin.x, y + origin.y) == clRed ? 1 : 0;
        }
        return red;
    };
    // The time axis on the left: the line there is its own (a time line may cross the rows).
    EXPECT_LE(redAtTheLeftEdge(), 1);
    // The time axis on the right: the left edge is the far end of the value band and carries its line.
    view->TimeScale().SetAnotherSide(true);
    EXPECT_EQ(redAtTheLeftEdge(), 17);
}

TEST_F(LineTrend, SmoothEdgesDrawSlantedLinesAntiAliased) {
    AddChannels(1);
    TTrendViewChannel& channel = view->Channels()[0];
    channel.SetInterpolation(TChannelInterpolation::ciLine);
    channel.SetMarkerType(TChannelMarkerType::mtCircle);
    view->Grid().SetMajorLineStyle(TPenStyle::psClear);
    view->Grid().SetMinorLineStyle(TPenStyle::psClear);
    const double now = server->CurrentTime();
    for (int s = 900; s > 0; s -= 90) {
        channel.ServerChannel()->AddSample(0, kSampleFeed, now - s * kSecond, s % 180 == 0 ? 10 : 90);
    }
    // The parts follow the view's smoothing from the start.
    TLineTrendField& field = *view->TrendField();
    EXPECT_TRUE(view->SmoothEdges());
    EXPECT_TRUE(field.SmoothEdges());
    EXPECT_TRUE(view->ValueScale()->SmoothEdges());
    view->SetSmoothEdges(false);
    EXPECT_FALSE(field.SmoothEdges());
    window = &Show(*view);
    // The pixels of the band that are neither the field's nor the curve's: the blended edges.
    const auto blended = [&](std::string_view name) {
        const TBitmap picture = Picture(name);
        const TPoint origin = field.ClientOrigin() - view->ClientOrigin();
        int count = 0;
        for (int y = field.DataRect().top; y < field.DataRect().bottom; ++y) {
            for (int x = field.DataRect().left; x < field.DataRect().right; ++x) {
                const TColor color = picture.ColorAt(x + origin.x, y + origin.y);
                count += color != field.FieldColor() && color != channel.Color() && color != channel.MarkerFillColor();
            }
        }
        return count;
    };
    EXPECT_EQ(blended("jagged_lines"), 0);
    view->SetSmoothEdges(true);
    EXPECT_TRUE(field.SmoothEdges());
    EXPECT_GT(blended("smooth_lines"), 100);
}

TEST_F(LineTrend, AFlatFrameSurroundsThePartsUnlessTheBevelIsNone) {
    view->SetBounds({0, 0, 400, 300});
    window = &Show(*view);
    EXPECT_EQ(view->BevelKind(), TBevelKind::bkFlat);
    const auto partsBox = [&] {
        ProcessEvents();
        return view->Legend()
            ->BoundsRect()
            .Union(view->TrendField()->BoundsRect())
            .Union(view->ValueScale()->BoundsRect());
    };
    EXPECT_EQ(partsBox(), (TRect{1, 1, 399, 299}));
    const TColor frame = Picture("flat_frame").ColorAt(0, 150);
    view->SetBevelKind(TBevelKind::bkNone);
    EXPECT_EQ(partsBox(), (TRect{0, 0, 400, 300}));
    EXPECT_NE(Picture("no_frame").ColorAt(0, 150), frame);
}

TEST_F(LineTrend, EscapeTakesTheFocusFromThePart) {
    window = &Show(*view);
    TLineTrendField& field = *view->TrendField();
    field.SetFocus();
    ProcessEvents();
    ASSERT_EQ(view->Surface()->ActiveControl(), &field);
    PressKey(TKey::Escape);
    ProcessEvents();
    EXPECT_EQ(view->Surface()->ActiveControl(), nullptr);
}

TEST_F(LineTrend, WritingTheValueScaleOrTheFieldCopiesTheirLook) {
    const Owned<TLineTrendView> other = NewOwned<TLineTrendView>();
    other->LineValueScale()->SetMajorTickCount(5);
    other->LineValueScale()->SetAnotherSide(true);
    other->TrendField()->SetFieldColor(clYellow);
    other->TrendField()->FieldMargins().SetLeft(7);
    view->SetValueScale(*other->LineValueScale());
    view->SetTrendField(*other->TrendField());
    EXPECT_EQ(view->LineValueScale()->MajorTickCount(), 5);
    EXPECT_EQ(view->LineValueScale()->Align(), TAlign::alRight);
    EXPECT_EQ(view->TrendField()->FieldColor(), clYellow);
    EXPECT_EQ(view->TrendField()->FieldMargins().Left(), 7);

    // A hidden value scale stays hidden in the stored view.
    view->LineValueScale()->SetVisible(false);
    const Owned<TLineTrendView> loaded = NewOwned<TLineTrendView>();
    TextToComponent(ComponentToText(*view), *loaded);
    EXPECT_FALSE(loaded->LineValueScale()->Visible());
}

TEST_F(LineTrend, AValueScaleOfNoWidthStillHasColumnsOfAPixel) {
    AddChannels(3);
    window = &Show(*view);
    TLineTrendValueScale& scale = *view->LineValueScale();
    scale.SetScaleSize(0);
    EXPECT_EQ(scale.ScaledColumnSize(), 1);
    int column = -1;
    EXPECT_TRUE(scale.ColumnAt({1, scale.AxisOffset() + 1}, column));
    EXPECT_EQ(column, 1);
    Picture("value_scale_of_no_width");
}

TEST_F(LineTrend, ATwentyMinuteWindowAtTenPixelsASecondScrollsInTwelveThousandUnits) {
    view->SetBounds({0, 0, 720, 400});
    window = &Show(*view);
    TLineTrendField& field = *view->TrendField();
    view->TimeScale().SetPixelsPerSecond(10);
    field.UpdateTimeExtent();
    field.UpdateScrollRange();
    EXPECT_EQ(field.TimeExtent(), 12000);
    EXPECT_EQ(field.ScrollBar().Max(), 12000);
    EXPECT_EQ(field.ScrollBar().PageSize(), field.DataRect().Width());
    EXPECT_EQ(field.ScrollBar().LineSize(), field.DataRect().Width() / 16);

    // Three thousand million pixels take coarser units.
    server->SetDuration(300'000'000.0 / kSecondsPerDay);
    view->TimeScale().SetPixelsPerSecond(10);
    field.UpdateTimeExtent();
    field.UpdateScrollRange();
    EXPECT_EQ(field.TimeExtent(), 3e9);
    EXPECT_EQ(field.UnitPixels(), 2);
    EXPECT_EQ(field.ScrollBar().Max(), 1'500'000'000);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

std::vector<std::string> HeaderCaptions(TTrendLegend2& legend) {
    std::vector<std::string> captions;
    for (int i = 0; i < legend.Header().Sections().Count(); ++i)
        captions.push_back(legend.Header().Sections()[i].Caption());
    return captions;
}

TEST_F(LineTrend, TheLegendsHeaderTakesTheCaptionsOfItsColumnsAlsoFromAStoredView) {
    TTrendLegend2& legend = *view->Legend();
    legend.Column(0).SetFieldNo(kLegendValue);
    EXPECT_EQ(HeaderCaptions(legend).front(), "Значение"_cp);

    legend.Columns().BeginUpdate();
    legend.Columns().Clear();
    for (const int field : {kLegendValue, kLegendName}) {
        static_cast<TTrendLegendColumn2&>(legend.Columns().Add()).SetFieldNo(field);
    }
    legend.Columns().EndUpdate();
    const Owned<TLineTrendView> loaded = NewOwned<TLineTrendView>();
    TextToComponent(ComponentToText(*view), *loaded);
    EXPECT_THAT(HeaderCaptions(*loaded->Legend()), testing::ElementsAre("Значение"_cp, "Канал"_cp));
}

TEST_F(LineTrend, TheLegendKeepsTheLookOfItsColumnsAndItsFrame) {
    TTrendLegend2& legend = *view->Legend();
    EXPECT_EQ(legend.BorderStyle(), TBorderStyle::bsNone);
    legend.Column(1).SetAlignment(TAlignment::taRightJustify);
    legend.Column(2).SetFixedSize(true);
    legend.SetBevelKind(TBevelKind::bkFlat);
    legend.SetVisible(false);
    const Owned<TLineTrendView> loaded = NewOwned<TLineTrendView>();
    TextToComponent(ComponentToText(*view), *loaded);
    TTrendLegend2& read = *loaded->Legend();
    EXPECT_EQ(read.Column(1).Alignment(), TAlignment::taRightJustify);
    EXPECT_FALSE(read.Column(1).FixedSize());
    EXPECT_TRUE(read.Column(2).FixedSize());
    EXPECT_EQ(read.BevelKind(), TBevelKind::bkFlat);
    EXPECT_FALSE(read.Visible());
}

TEST_F(LineTrend, GridLinesParentFontAndHeaderChangesOfTheLegendMarkTheViewChanged) {
    TTrendLegend2& legend = *view->Legend();
    const std::vector<std::pair<std::string, std::function<void()>>> changes{
        {"ShowGrid", [&] { legend.SetShowGrid(false); }},
        {"UseParentFont", [&] { legend.SetUseParentFont(false); }},
        {"header",
         [&] {
             legend.Header().SetAutoHeight(false);
             legend.Header().SetSectionHeight(legend.Header().SectionHeight() + 4);
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        view->SetChanged(false);
        change();
        EXPECT_TRUE(view->IsChanged());
    }
}

TEST_F(LineTrend, TheLegendsHeightLimitsLeaveRoomForItsHorizontalScrollBar) {
    AddChannels(3);
    view->SetOrigRect({0, 0, 400, 420});
    window = &Show(*view);
    ProcessEvents();
    TTrendLegend2& legend = *view->Legend();
    ASSERT_TRUE(legend.HorzBar().Visible());
    legend.UpdateHeightConstraints();
    const int least = legend.MinHeight();
    const int most = legend.MaxHeight();
    for (int i = 1; i < legend.Columns().Count(); ++i) legend.Column(i).SetVisible(false);
    ProcessEvents();
    ASSERT_FALSE(legend.HorzBar().Visible());
    legend.UpdateHeightConstraints();
    EXPECT_EQ(legend.MinHeight(), least - TScrollBar::kThickness);
    EXPECT_EQ(legend.MaxHeight(), most - TScrollBar::kThickness);
}

}  // namespace
}  // namespace velmora
