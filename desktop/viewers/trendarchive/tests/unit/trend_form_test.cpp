#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageLogContext>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QToolBar>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/time/date_time.h"
#include "desktop/trends/dialogs/trend_channels_dialog.h"
#include "desktop/trends/views/chart_elements.h"
#include "desktop/trends/views/trend_legend.h"
#include "desktop/viewers/trendarchive/trend_form.h"
#include "platform/base/string_list.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

constexpr double kHour = 1.0 / 24;
constexpr int kSamples = 61;  // a minute apart

// A trend window on no archive, with one channel whose samples fill the last hour of its day.
class TrendWindow : public testing::Test, public UiTestBed {
protected:
    TrendWindow() {
        TStringList fields;
        form.AddPointChannel(1, "level", fields);
        // Open on an archive that no server holds: the views show, and the samples below are all there is.
        ArchiveSource source;
        source.archiveGuid = "{archive}";
        form.SetSource(source);
        Show(form);
        EXPECT_TRUE(ProcessEventsUntil([&] { return form.IsOpen(); }));
        TTrendServerChannel& channel = form.Server().GetChannel(0);
        // The reader has given up on the archive, and leaves the channel alone from now on.
        EXPECT_TRUE(ProcessEventsUntil([&] { return channel.LoadState() == TrendLoadState::Failed; }));
        const double start = form.Server().StartTime();
        channel.SetCapacity(kSamples);
        for (int minute = 0; minute < kSamples; ++minute) {
            channel.AddSample(0, kSampleFeed, start + 23 * kHour + minute / 1440.0, minute);
        }
        ProcessEvents();
    }

    // The visible span in hours from the start of the day.
    std::pair<double, double> Visible() {
        TLineTrendField& field = *form.TrendView().TrendField();
        const double start = form.Server().StartTime();
        return {(field.VisibleStart() / kSecondsPerDay - start) / kHour,
                (field.VisibleEnd() / kSecondsPerDay - start) / kHour};
    }

    TTrendForm form;
};

// The window's zoom, by its action and by its slider, keeps the centre of the visible span, even where the data lie
// off it in the day's last hour; "В конец архива" shows the last value clear of the edge.
TEST_F(TrendWindow, ZoomingKeepsTheCentreAndPagingShowsTheData) {
    THistLineTrendView& view = form.TrendView();
    const auto centre = [&] {
        const auto [start, end] = Visible();
        return (start + end) / 2;
    };
    const auto [dayStart, dayEnd] = Visible();
    RequestActionUpdate();
    ProcessEvents();
    for (int step = 0; step < 3; ++step) {
        for (QAction* item : form.findChildren<QAction*>())
            if (item->text().startsWith(ToQt("У&величить масштаб"_cp))) item->trigger();
    }
    ProcessEvents();
    const auto [start, end] = Visible();
    EXPECT_GT(start, dayStart);
    EXPECT_LT(end, dayEnd);
    EXPECT_NEAR(centre(), (dayStart + dayEnd) / 2, 0.1) << "the centre stays where it was";
    auto* const slider = form.findChild<QSlider*>();
    ASSERT_NE(slider, nullptr);
    const double before = centre();
    slider->setValue(slider->value() + TLineTrendView::kZoomStep);
    ProcessEvents();
    EXPECT_EQ(view.Zoom(), slider->value());
    EXPECT_NEAR(centre(), before, 0.1);
    view.SetZoom(view.ZoomMax());
    view.ShowTime(form.Server().StartTime() + 23 * kHour, true);
    const auto [first, last] = Visible();
    EXPECT_LT(first, 23.0);
    EXPECT_GT(last, 23.0);
}

// The status bar's minimum and maximum are those of the range: a sample the channel holds beside it is none of them,
// and a range with no value of its own says so.
TEST_F(TrendWindow, TheRangesMinimumAndMaximumLeaveOutSamplesBesideTheRange) {
    const auto rangeText = [&] {
        RequestActionUpdate();
        ProcessEvents();
        for (QLabel* const label : form.findChildren<QLabel*>()) {
            if (label->text().startsWith(ToQt("Мин:"_cp))) return FromQt(label->text());
        }
        return std::string{};
    };
    form.TrendView().Legend()->SetCursorCell({0, 0});
    EXPECT_EQ(rangeText(), "Мин: 0, Макс: 60"_cp);
    TTrendServerChannel& channel = form.Server().GetChannel(0);
    channel.ClearData();
    channel.AddSample(0, kSampleFeed, form.Server().StartTime() - kHour, 57.9);
    EXPECT_EQ(rangeText(), "Мин: ?, Макс: ?"_cp);
}

// A channel added, deleted or reordered rebuilds the rows at once: a column never shows another channel's values.
TEST_F(TrendWindow, TheTableFollowsTheChannels) {
    TStringList fields;
    ASSERT_TRUE(form.AddPointChannel(2, "flow", fields));
    const TTrendGridSource& table = form.TableSource();
    ASSERT_EQ(table.RowCount(), kSamples);
    EXPECT_EQ(table.Sample(kSamples - 1, 0)->Value, kSamples - 1);
    EXPECT_EQ(table.Sample(0, 1), nullptr);
}

// Columns left over after a deletion go from the first channel column on: the first channel deleted, the next keeps
// the width of its own column.
TEST_F(TrendWindow, SurplusColumnsGoFromTheFirstChannelColumnOn) {
    TStringList fields;
    ASSERT_TRUE(form.AddPointChannel(2, "flow", fields));
    TGridColumns& columns = form.Grid().Columns();
    ASSERT_EQ(columns.Count(), 3);
    columns[1].SetWidth(200);
    const int flowWidth = columns[2].Width();
    ASSERT_NE(flowWidth, 200);
    form.TrendView().Legend()->SetCursorCell({0, 0});
    RequestActionUpdate();
    ProcessEvents();
    answers.push_back(TModalResult::mrYes);
    for (QAction* item : form.findChildren<QAction*>())
        if (item->text().startsWith(ToQt("&Удалить канал\t"_cp))) item->trigger();
    ProcessEvents();
    ASSERT_EQ(form.TrendView().Channels().Count(), 1);
    ASSERT_EQ(columns.Count(), 2);
    EXPECT_EQ(columns[1].Width(), flowWidth);
}

// The point chooser gives a text field as the comma text of its lines; the channel shows the lines themselves.
TEST_F(TrendWindow, AChosenPointsTextsComeWithoutTheQuotesOfTheirCommaText) {
    TStringList fields;
    fields.SetValue("DESCRIPTION", R"("Boiler temperature, C",second)");
    fields.SetValue("EU_UNITS", R"("deg C")");
    fields.SetValue("EU_FORMAT", "%.1f");
    ASSERT_TRUE(form.AddPointChannel(2, "flow", fields));
    const TTrendServerChannel* const channel = form.TrendView().Channels()[1].ServerChannel();
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->Description(), "Boiler temperature, C\r\nsecond");
    EXPECT_EQ(channel->EuUnits(), "deg C");
    EXPECT_EQ(channel->EuFormat(), "%.1f");
}

// The channel lists tick the selected channel's value, none for a value outside them; the zoom bar follows the view.
TEST_F(TrendWindow, TheChannelListsAndTheZoomBarFollowTheView) {
    TTrendViewChannel& channel = form.TrendView().Channels()[0];
    form.TrendView().Legend()->SetCursorCell({0, 0});
    const auto checked = [&](const char* text) {
        for (QAction* item : form.findChildren<QAction*>())
            if (item->text() == text && item->isCheckable()) return item->isChecked();
        ADD_FAILURE() << text;
        return false;
    };
    channel.SetLineWidth(3);
    RequestActionUpdate();
    ProcessEvents();
    EXPECT_TRUE(checked("3"));
    channel.SetLineWidth(7);
    channel.SetMarkerSize(9);
    RequestActionUpdate();
    ProcessEvents();
    EXPECT_FALSE(checked("3"));
    EXPECT_TRUE(checked("9"));
    // The oblique cross is the one drawn by the diagonals, the upright cross the other.
    const auto choose = [&](const char* text) {
        for (QAction* item : form.findChildren<QAction*>())
            if (item->text() == ToQt(text)) return item->trigger();
        ADD_FAILURE() << text;
    };
    choose("Косой крест"_cp);
    EXPECT_EQ(channel.MarkerType(), TChannelMarkerType::mtCross1);
    choose("Крест"_cp);
    EXPECT_EQ(channel.MarkerType(), TChannelMarkerType::mtCross2);
    THistLineTrendView& view = form.TrendView();
    view.SetZoom(view.Zoom() + TLineTrendView::kZoomStep);
    RequestActionUpdate();
    ProcessEvents();
    const auto* slider = form.findChild<QSlider*>();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value(), view.Zoom());
    EXPECT_TRUE(slider->isEnabled());
}

// Hiding the legend or the value scale hides its splitter too, and showing it brings the splitter back.
TEST_F(TrendWindow, TheSplittersFollowTheLegendAndTheValueScale) {
    THistLineTrendView& view = form.TrendView();
    view.Legend()->SetVisible(false);
    view.LineValueScale()->SetVisible(false);
    RequestActionUpdate();
    ProcessEvents();
    EXPECT_FALSE(view.LegendSplitter()->Visible());
    EXPECT_FALSE(view.ValueSplitter()->Visible());
    view.Legend()->SetVisible(true);
    RequestActionUpdate();
    ProcessEvents();
    EXPECT_TRUE(view.LegendSplitter()->Visible());
}

// A duplicate keeps the legend's height and the value scale's width with the rest of the view.
TEST_F(TrendWindow, ADuplicateKeepsTheViewsLayout) {
    THistLineTrendView& view = form.TrendView();
    view.Legend()->SetHeight(123);
    view.LineValueScale()->SetWidth(91);
    view.Realign();
    const int height = view.Legend()->Height();
    const int width = view.LineValueScale()->Width();
    std::unique_ptr<TTrendForm> copy{static_cast<TTrendForm*>(form.Duplicate())};
    EXPECT_EQ(copy->TrendView().Legend()->Height(), height);
    EXPECT_EQ(copy->TrendView().LineValueScale()->Width(), width);
    EXPECT_EQ(copy->TrendView().Channels().Count(), 1);
}

// The channel settings close with OK on the channels' own points, also after their field was entered and left, and
// refuse a point name typed in their place.
TEST_F(TrendWindow, TheChannelSettingsTakeTheTrendsOwnPoints) {
    for (const bool renamed : {false, true}) {
        SCOPED_TRACE(renamed ? "a name typed" : "the trend's own point");
        messageBoxes.clear();
        bool closedByOk = false;
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* const dialog = dynamic_cast<TfmCommonTrendDlg*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            answer.stop();
            // The point's field is entered, and left for OK.
            dialog->findChild<QListWidget*>()->setCurrentRow(0);
            for (auto* const edit : dialog->findChildren<QLineEdit*>()) {
                if (edit->text() != "level") continue;
                edit->setFocus();
                if (!renamed) continue;
                edit->setText("nosuch");
                emit edit->textEdited(edit->text());
            }
            for (auto* const button : dialog->findChildren<QPushButton*>()) {
                if (button->text() != "OK") continue;
                button->setFocus();
                button->click();
            }
            closedByOk = !dialog->isVisible();
            if (!closedByOk) dialog->reject();
        });
        answer.start();
        for (QAction* const item : form.findChildren<QAction*>())
            if (item->text() == ToQt("&Параметры каналов..."_cp)) item->trigger();
        EXPECT_EQ(closedByOk, !renamed);
        EXPECT_EQ(messageBoxes.size(), renamed ? 1u : 0u);
        ASSERT_EQ(form.TrendView().Channels().Count(), 1);
        EXPECT_EQ(form.TrendView().Channels()[0].GetPointId(), 1);
    }
}

// The user range typed in the channel settings is the channel's; the value scale shows it once the view's scale is
// the user range, and the engineering range before.
TEST_F(TrendWindow, TheChannelSettingsUserRangeReachesTheScaleOfAUserRangeView) {
    const TTrendViewChannel& channel = form.TrendView().Channels()[0];
    const std::pair<double, double> engineering{channel.DisplayMin(), channel.DisplayMax()};
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* const dialog = dynamic_cast<TfmCommonTrendDlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        answer.stop();
        dialog->findChild<QListWidget*>()->setCurrentRow(0);
        for (auto* const group : dialog->findChildren<QGroupBox*>()) {
            if (group->title() != ToQt("Пользовательский диапазон"_cp)) continue;
            const QList<QLineEdit*> edits = group->findChildren<QLineEdit*>();
            ASSERT_EQ(edits.size(), 2);
            for (int i = 0; i < 2; ++i) {
                ASSERT_TRUE(edits[i]->isEnabled());
                edits[i]->setText(i == 0 ? "10" : "90");
                emit edits[i]->editingFinished();
            }
        }
        for (auto* const button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == "OK") button->click();
        }
        if (dialog->isVisible()) dialog->reject();
    });
    answer.start();
    for (QAction* const item : form.findChildren<QAction*>())
        if (item->text() == ToQt("&Параметры каналов..."_cp)) item->trigger();
    EXPECT_TRUE(messageBoxes.empty());
    EXPECT_EQ(channel.UserMin(), 10);
    EXPECT_EQ(channel.UserMax(), 90);
    EXPECT_EQ(form.TrendView().ScaleMode(), TTrendScaleMode::tsmTE);
    EXPECT_EQ(std::pair(channel.DisplayMin(), channel.DisplayMax()), engineering);

    for (QAction* const item : form.findChildren<QAction*>())
        if (item->text() == ToQt("&Пользовательский диапазон"_cp)) item->trigger();
    EXPECT_EQ(std::pair(channel.DisplayMin(), channel.DisplayMax()), std::pair(10.0, 90.0));
}

// The pictures of the channel menus are painted with the painter's state given back: Qt warns of nothing.
class TrendWindowPictures : public testing::Test, public UiTestBed {};

std::vector<std::string>* qtWarnings = nullptr;

TEST_F(TrendWindowPictures, AreDrawnWithoutUnbalancedPainterStates) {
    std::vector<std::string> warnings;
    qtWarnings = &warnings;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (text.contains("Painter") || text.contains("save/restore")) qtWarnings->push_back(text.toStdString());
        });
    { const TTrendForm form; }
    qInstallMessageHandler(previous);
    qtWarnings = nullptr;
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// A new window is as wide as the channel tool bar needs, within the screen: the user-range edits at its end have no
// place in the bar's overflow menu.
TEST_F(TrendWindow, ANewWindowMakesRoomForTheUserRangeEdits) {
    const QToolBar* channelBar = nullptr;
    for (const QToolBar* bar : form.findChildren<QToolBar*>())
        if (FromQt(bar->windowTitle()) == "Параметры канала"_cp) channelBar = bar;
    ASSERT_NE(channelBar, nullptr);
    const int room = form.screen()->availableGeometry().width();
    EXPECT_GE(form.width(), std::min(channelBar->sizeHint().width(), room));
    if (channelBar->sizeHint().width() > room) return;
    int shown = 0;
    for (const QLineEdit* edit : channelBar->findChildren<QLineEdit*>()) shown += edit->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 2);
}

// The width is taken before any channel is selected: the bar is as wide without one as with one.
TEST_F(TrendWindow, TheChannelBarKeepsItsWidthWithoutASelectedChannel) {
    const auto channelBar = [](const TTrendForm& window) {
        for (QToolBar* bar : window.findChildren<QToolBar*>())
            if (FromQt(bar->windowTitle()) == "Параметры канала"_cp) return bar;
        return static_cast<QToolBar*>(nullptr);
    };
    const TTrendForm fresh;
    EXPECT_EQ(channelBar(fresh)->sizeHint().width(), channelBar(form)->sizeHint().width());
}

}  // namespace
}  // namespace velmora
