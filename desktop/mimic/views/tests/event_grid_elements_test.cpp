// The live event grid on a scheme over an event list with generated events: alarm pictures and their blinking,
// the alarm sound, two-step acknowledgement through the host, the cursor's place, scaling, its tool bar, its
// stored form and the operator's settings.
#include "desktop/mimic/views/event_grid_elements.h"

#include <gmock/gmock.h>

#include "desktop/mimic/media/sound_store.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/mimic/views/event_grid_toolbars.h"
#include "desktop/mimic/views/view_classes.h"
#include "platform/base/ini_file.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;
using testing::ElementsAre;

namespace {

class TCountingStore : public TSoundStore {
    VELMORA_CLASS(TCountingStore, TSoundStore)

    std::vector<std::pair<std::int32_t, std::int32_t>> played;
    void PlaySounds(std::int32_t a, std::int32_t b, int /*priority*/) override { played.emplace_back(a, b); }
};
VELMORA_DESCRIBE(TCountingStore) {}

struct Generated {
    std::int32_t eventNo = 1;
    std::int32_t severity = 500;
    std::uint32_t state = 3;  // enabled and active
    std::int32_t cookie = 0;
    std::int32_t ackUser = 0;
};

class LiveEventGrid : public testing::Test, public UiTestBed {
protected:
    LiveEventGrid() {
        RegisterViewClasses();
        TScheme& scheme = host.Scheme();
        scheme.SetUnitName("Unit1");
        scheme.SetEventServer(server.Get());
        scheme.SetSoundStore(&store);
        scheme.SetBounds({0, 0, 760, 400});
        grid.SetName("EventGrid1");
        grid.SetParent(&scheme);
        grid.SetOrigRect({10, 10, 730, 310});
        const auto hostAnswer = scheme.OnRuntimeRequest;
        scheme.OnRuntimeRequest = [this, hostAnswer](TCustomScheme& sender, TRuntimeRequest& request) {
            switch (request.code) {
                case TRuntimeRequestCode::RT_ACK_EVENT: {
                    const auto& ack = request.As<RtAckEvent>();
                    if (ackFails) throw Exception{"нет связи"_cp};
                    acks.emplace_back(ack.eventId, ack.cookie);
                    return true;
                }
                case TRuntimeRequestCode::RT_EVENT_SOUND: {
                    auto& sound = request.As<RtEventSound>();
                    soundAsks.push_back(sound.eventId);
                    const auto found = eventSounds.find(sound.eventId);
                    if (found == eventSounds.end()) return false;
                    sound.firstSound = found->second;
                    return true;
                }
                case TRuntimeRequestCode::RT_SEVERITY_SOUND: {
                    auto& sound = request.As<RtSeveritySound>();
                    sound.sound = sound.severity * 10;
                    return true;
                }
                default: return hostAnswer(sender, request);
            }
        };
    }
    ~LiveEventGrid() override { host.Scheme().SetSoundStore(nullptr); }

    void Add(const Generated& event) {
        TEventRecord record{};
        record.time = 46006.5 + server->Events().Count() / 1440.0;
        // A record of an alarm going is listed only with its acknowledgement.
        const bool active = (event.state & 2) != 0;
        record.changeMask = FlagSet<EventChangeMask>{active ? EventChangeMask::Active : EventChangeMask::Acknowledged};
        record.state = FlagSet<EventState>{event.state};
        record.severity = event.severity;
        record.text = "Уровень "_cp + std::to_string(server->Events().Count());
        record.conditionNo = 4;
        record.ackCookie = event.cookie;
        record.ackUserNo = event.ackUser;
        server->Events().Add(1, event.eventNo, record);
    }

    TMsEventColumn& ColumnOf(int field) {
        for (int i = 0; i < grid.Columns().Count(); ++i) {
            if (grid.Column(i).FieldNo() == field) return grid.Column(i);
        }
        throw Exception{"no column"};
    }

    int ImageOfRow(int row) {
        int overlay = 0;
        return grid.GetCellImage(MakeCell(0, row), overlay);
    }

    MimicHost host;
    Owned<TEventServer> server = NewOwned<TEventServer>();
    TCountingStore& store = *New<TCountingStore>(nullptr);
    Owned<TCountingStore> ownedStore{&store};
    TMsEventGrid& grid = *New<TMsEventGrid>(&host.Scheme());
    std::vector<std::pair<std::int32_t, std::int32_t>> acks;
    std::vector<std::int32_t> soundAsks;
    std::map<std::int32_t, std::int32_t> eventSounds;
    bool ackFails = false;
};

}  // namespace

TEST_F(LiveEventGrid, ANewGridShowsTheAlarmColumnFirstAndStoresOnlyWhatDiffers) {
    ASSERT_EQ(grid.Columns().Count(), 17);
    EXPECT_EQ(grid.Column(0).FieldNo(), kFieldAlarm);
    EXPECT_EQ(grid.Column(0).Width(), 22);
    EXPECT_TRUE(grid.Column(0).FixedSize());
    EXPECT_TRUE(grid.DefaultLayout());
    // The header follows the moved column with its caption.
    EXPECT_EQ(grid.Header().Sections()[0].Caption(), "Тревога"_cp);
    EXPECT_EQ(grid.Header().Sections()[1].Caption(), "Время события"_cp);
    EXPECT_EQ(grid.GetNamePath(), "Unit1.EventGrid1");
    grid.SetViewMode(static_cast<TMsEventViewMode>(5));
    EXPECT_EQ(grid.ViewMode(), TMsEventViewMode::vmAllEvents);
    grid.SetViewMode(TMsEventViewMode::vmUnackedAlarms);
    grid.SetAutoScroll(false);
    grid.Toolbar()->SetAutoHide(false);
    static_cast<TMsEventGridToolbar*>(grid.Toolbar())->SetButtons({TMsEventGridButton::tbFilter});

    const std::string text = SchemeToText(host.Scheme());
    EXPECT_THAT(text, testing::HasSubstr("object EventGrid1: TMsEventGrid"));
    EXPECT_THAT(text, testing::HasSubstr("ViewMode = vmUnackedAlarms"));
    EXPECT_THAT(text, testing::HasSubstr("Toolbar.Buttons = [tbFilter]"));
    EXPECT_THAT(text, testing::Not(testing::HasSubstr("Columns")));
    TScheme& loaded = host.Load(text);
    EXPECT_EQ(SchemeToText(loaded), text);
    auto* const copy = dynamic_cast<TMsEventGrid*>(loaded.FindComponent("EventGrid1"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ViewMode(), TMsEventViewMode::vmUnackedAlarms);
    EXPECT_FALSE(copy->AutoScroll());
    EXPECT_EQ(copy->OrigSize().OrigRect(), (TRect{10, 10, 730, 310}));
    EXPECT_EQ(copy->Columns().Count(), 17);

    // A column the engineer widened is stored with the layout, by its unscaled width.
    copy->Column(3).SetOrigWidth(260);
    const std::string widened = SchemeToText(loaded);
    EXPECT_THAT(widened, testing::HasSubstr("OrigWidth = 260"));
    EXPECT_EQ(SchemeToText(host.Load(widened)), widened);
}

TEST_F(LiveEventGrid, AlarmsAwaitingAcknowledgementBlinkAlsoWhileEventsKeepArriving) {
    host.Prepare();
    Add({.eventNo = 1, .severity = 500, .cookie = 7});                // a warning to acknowledge
    Add({.eventNo = 2, .severity = 500, .cookie = 8, .ackUser = 3});  // acknowledged, still active
    Add({.eventNo = 3, .severity = 900, .cookie = 9});                // an alarm to acknowledge
    Add({.eventNo = 4, .severity = 900, .state = 1});                 // gone and acknowledged
    ASSERT_EQ(grid.Rows().Count(), 4);
    // Newest first.
    EXPECT_EQ(ImageOfRow(0), -1);
    const auto pictures = [&] { return std::vector{ImageOfRow(1), ImageOfRow(2), ImageOfRow(3)}; };
    const int phase = grid.BlinkPhase();
    AdvanceTime(TMsEventGrid::kBlinkPeriod);
    EXPECT_NE(grid.BlinkPhase(), phase);
    const std::vector<int> first = pictures();
    AdvanceTime(TMsEventGrid::kBlinkPeriod);
    const std::vector<int> second = pictures();
    EXPECT_THAT(std::vector({first, second}),
                testing::UnorderedElementsAre(ElementsAre(2, 1, 1), ElementsAre(0, 1, 0)));
    SavePicture(RenderControl(grid), "live_event_grid");

    // An event every 100 ms would restart a timer of 500 ms before it ticks.
    int changes = 0;
    for (int i = 0; i < 30; ++i) {
        const int before = grid.BlinkPhase();
        Add({.eventNo = 10 + i, .severity = 100, .state = 1});
        AdvanceTime(std::chrono::milliseconds{100});
        changes += grid.BlinkPhase() != before;
    }
    EXPECT_GE(changes, 5);
}

TEST_F(LiveEventGrid, AsksForTheSoundOfTheMostSevereCurrentAlarmOnly) {
    Show(host.Scheme());
    host.Prepare();
    Add({.eventNo = 1, .severity = 800, .cookie = 5});
    Add({.eventNo = 2, .severity = 900, .cookie = 6});
    eventSounds = {{1, 11}, {2, 22}};
    host.Scheme().Refresh();
    EXPECT_THAT(store.played, ElementsAre(std::pair{22, 0}));
    EXPECT_THAT(soundAsks, ElementsAre(2));

    // Without an own sound the 900 alarm plays its severity's; the lower one is not asked.
    eventSounds.erase(2);
    store.played.clear();
    soundAsks.clear();
    host.Scheme().Refresh();
    EXPECT_THAT(soundAsks, ElementsAre(2, 2));
    EXPECT_THAT(store.played, ElementsAre(std::pair{9000, 0}));

    // Silent when switched off.
    grid.SetPlaySound(false);
    store.played.clear();
    host.Scheme().Refresh();
    EXPECT_TRUE(store.played.empty());
}

TEST_F(LiveEventGrid, TheFirstEnterMarksAnAlarmAndTheSecondAcknowledgesIt) {
    host.Prepare();
    Add({.eventNo = 7, .severity = 800, .cookie = 70});
    Add({.eventNo = 8, .severity = 400});
    Show(host.Scheme());
    grid.SetFocus();
    grid.MoveCursor(MakeCell(1, 1), true, true);
    PressKey(TKey::Return);
    EXPECT_EQ(grid.MarkedEntry().EventNo, 7);
    EXPECT_TRUE(acks.empty());
    PressKey(TKey::Return);
    EXPECT_THAT(acks, ElementsAre(std::pair{7, 70}));
    EXPECT_EQ(grid.MarkedEntry().EventNo, 0);

    // An event without an acknowledgement code clears the mark and sends nothing.
    grid.MoveCursor(MakeCell(1, 1), true, true);
    PressKey(TKey::Return);
    grid.MoveCursor(MakeCell(1, 0), true, true);
    PressKey(TKey::Return);
    EXPECT_EQ(grid.MarkedEntry().EventNo, 0);
    EXPECT_EQ(acks.size(), 1u);

    // A failing host is journalled and stops the acknowledgement of many.
    ackFails = true;
    Add({.eventNo = 9, .severity = 800, .cookie = 90});
    EXPECT_FALSE(grid.AcknowledgeAll());
    EXPECT_TRUE(host.Journalled("Ошибка квитирования события, событие 9. нет связи"_cp));
}

TEST_F(LiveEventGrid, KeepsTheCursorsEntryOnItsScreenRowWhileNewEventsArrive) {
    host.Prepare();
    for (int i = 0; i < 40; ++i) Add({.eventNo = i + 1, .severity = 100, .state = 1});
    grid.SetAutoScroll(false);
    Show(host.Scheme());
    grid.SetTopRow(3);
    grid.MoveCursor(MakeCell(1, 6), true, true);
    ProcessEvents();
    ASSERT_EQ(grid.TopRow(), 3);
    const std::int32_t focused = grid.FocusedEntry()->SequenceNo;
    for (int i = 0; i < 5; ++i) {
        Add({.eventNo = 100 + i, .severity = 100, .state = 1});
        ProcessEvents();
    }
    EXPECT_EQ(grid.FocusedEntry()->SequenceNo, focused);
    EXPECT_EQ(grid.Row() - grid.TopRow(), 3);
    EXPECT_TRUE(grid.CursorSelected());

    // Scrolling along, the newest entry takes the cursor.
    grid.SetAutoScroll(true);
    Add({.eventNo = 200, .severity = 100, .state = 1});
    EXPECT_EQ(grid.Row(), 0);
}

TEST_F(LiveEventGrid, ColumnsAndRowsFollowTheScaleAndADraggedWidthIsKeptUnscaled) {
    grid.SetScale(1.5);
    EXPECT_EQ(grid.Column(0).Width(), 33);
    EXPECT_EQ(grid.Rows().Height(), 24);
    EXPECT_EQ(grid.Width(), 1080);
    EXPECT_TRUE(grid.DefaultLayout());
    TMsEventColumn& message = ColumnOf(kFieldMessage);
    message.SetWidth(300);
    EXPECT_EQ(message.OrigWidth(), 200);
    EXPECT_FALSE(grid.DefaultLayout());
    grid.SetScale(1);
    EXPECT_EQ(message.Width(), 200);
}

TEST_F(LiveEventGrid, TheOperatorsLayoutModeAndFilterSurviveReopening) {
    ColumnOf(kFieldMessage).SetWidth(333);
    ColumnOf(kFieldPoint).SetVisible(false);
    grid.SetViewMode(TMsEventViewMode::vmActiveAlarms);
    grid.Filter().SetEnabled(true);
    grid.Filter().SetSeverities("800-1000");
    TMemIniFile state;
    grid.SaveState(state, "EventGrid1");
    EXPECT_EQ(state.ReadInteger("EventGrid1", "ViewMode", -1), 1);

    MimicHost again;
    TMsEventGrid& reopened = *New<TMsEventGrid>(&again.Scheme());
    reopened.LoadState(state, "EventGrid1");
    const auto reopenedColumn = [&](int field) -> TMsEventColumn& {
        for (int i = 0; i < reopened.Columns().Count(); ++i) {
            if (reopened.Column(i).FieldNo() == field) return reopened.Column(i);
        }
        throw Exception{"no column"};
    };
    EXPECT_EQ(reopenedColumn(kFieldMessage).Width(), 333);
    EXPECT_FALSE(reopenedColumn(kFieldPoint).Visible());
    EXPECT_EQ(reopened.ViewMode(), TMsEventViewMode::vmActiveAlarms);
    EXPECT_TRUE(reopened.Filter().Enabled());
    EXPECT_EQ(reopened.Filter().Severities(), "800-1000");
}

TEST_F(LiveEventGrid, TheToolbarShowsItsGroupsAndOffersOnlyDueAcknowledgements) {
    host.Prepare();
    auto& toolbar = *static_cast<TMsEventGridToolbar*>(grid.Toolbar());
    const auto shown = [&] {
        int count = 0;
        for (int i = 0; i < toolbar.ItemCount(); ++i) count += !toolbar.ItemRect(i).Empty();
        return count;
    };
    toolbar.SetAutoHide(false);
    Show(host.Scheme());
    const int all = shown();
    toolbar.SetButtons({TMsEventGridButton::tbFilter});
    ProcessEvents();
    EXPECT_EQ(shown(), 1);
    EXPECT_GT(all, 5);

    Add({.eventNo = 1, .severity = 800, .cookie = 10, .ackUser = 2});  // acknowledged
    Add({.eventNo = 2, .severity = 800, .cookie = 20});
    Add({.eventNo = 2, .severity = 800, .cookie = 20});  // supersedes the one before
    Add({.eventNo = 3, .severity = 800, .cookie = 30});
    const auto ackEnabled = [&](int row) {
        grid.MoveCursor(MakeCell(1, row), true, true);
        return toolbar.AckMenu().front().enabled;
    };
    EXPECT_FALSE(ackEnabled(2));
    EXPECT_FALSE(ackEnabled(3));
    EXPECT_TRUE(ackEnabled(0));
    EXPECT_TRUE(ackEnabled(1));
    toolbar.AckMenu().front().onClick();
    EXPECT_THAT(acks, ElementsAre(std::pair{2, 20}));
}

TEST_F(LiveEventGrid, ZeroAndOddSizesPaintWithoutHarm) {
    host.Prepare();
    for (int i = 0; i < 50; ++i) Add({.eventNo = i + 1, .severity = 800, .cookie = i + 1});
    for (const TRect rect : {TRect{10, 10, 10, 10}, TRect{10, 10, 14, 300}, TRect{10, 10, 10000, 30}}) {
        grid.SetOrigRect(rect);
        for (const double scale : {0.0, 0.25, 4.0}) {
            grid.SetScale(scale);
            static_cast<void>(RenderControl(grid));
        }
    }
    grid.SetScale(1);
    grid.SetOrigRect({10, 10, 730, 310});
    EXPECT_EQ(grid.Width(), 720);
    EXPECT_TRUE(grid.AcknowledgeVisible());
}
