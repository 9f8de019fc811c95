// The event grid over a plain event source: columns, texts, colours, filtering and its stored form.
#include "desktop/events/views/event_grid.h"
#include "desktop/events/views/event_grid_toolbar.h"

#include "core/points/display_defaults.h"
#include "platform/components/component_text.h"
#include "platform/os/cp1251.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

// Names its nodes Узел1, Узел2 and so on.
class NamedServer : public TEventServer {
public:
    std::string GetNodeName(std::int32_t node) const override { return "Узел"_cp + std::to_string(node); }
};

class EventGrid : public testing::Test, public UiTestBed {
protected:
    EventGrid() { grid->SetEventServer(server.Get()); }

    void Add(std::int32_t node, std::int32_t severity, std::string_view text, std::uint32_t change = 1,
             std::uint32_t state = 3) {
        TEventRecord record{};
        record.time = 46006.5 + server->Events().Count() / 1440.0;
        record.changeMask = FlagSet<EventChangeMask>{change};
        record.state = FlagSet<EventState>{state};
        record.severity = severity;
        record.text = text;
        record.pointNo = 7;
        server->Events().Add(node, 0, record);
    }

    Owned<NamedServer> server = NewOwned<NamedServer>();
    Owned<TEventGrid> grid = NewOwned<TEventGrid>();
};

TEST_F(EventGrid, ANewGridShowsTheDefaultColumns) {
    ASSERT_EQ(grid->Columns().Count(), 16);
    std::vector<std::pair<int, int>> shown;
    for (int i = 0; i < grid->Columns().Count(); ++i) {
        if (grid->Column(i).Visible()) shown.emplace_back(grid->Column(i).FieldNo(), grid->Column(i).Width());
    }
    EXPECT_EQ(shown,
              (std::vector<std::pair<int, int>>{{19, 170}, {23, 500}, {25, 120}, {27, 100}, {26, 130}, {31, 150}}));
    EXPECT_TRUE(grid->DefaultLayout());
    ASSERT_NE(grid->Images(), nullptr);
    EXPECT_EQ(grid->Images()->Count(), 3);

    TEventColumn& column = grid->Column(0);
    column.SetFieldNo(kFieldDuration);
    EXPECT_EQ(column.Caption(), "Длительность"_cp);
    EXPECT_EQ(column.DefWidth(), 120);
    EXPECT_FALSE(column.Visible());
    EXPECT_EQ(column.MinWidth(), 64);
    // The header follows its columns whole, so it stores no sections of its own.
    EXPECT_EQ(grid->Header().Sections()[0].Caption(), "Длительность"_cp);
    EXPECT_THAT(ComponentToText(*grid), testing::Not(testing::HasSubstr("Sections")));
    column.SetFieldNo(kFieldAlarm);
    EXPECT_EQ(column.DefWidth(), 22);
    EXPECT_TRUE(column.FixedSize());
    EXPECT_FALSE(column.StoresFixedSize());
}

TEST_F(EventGrid, ChangedColumnsAreStoredAndTheDefaultLayoutBringsThemBack) {
    EXPECT_THAT(ComponentToText(*grid), testing::Not(testing::HasSubstr("Columns = <")));
    grid->Column(4).SetVisible(true);
    EXPECT_FALSE(grid->DefaultLayout());
    EXPECT_FALSE(grid->Column(4).DefaultColumn());
    EXPECT_THAT(ComponentToText(*grid), testing::HasSubstr("Columns = <"));
    grid->SetDefaultLayout(true);
    EXPECT_FALSE(grid->Column(4).Visible());
}

TEST_F(EventGrid, TheFilterTravelsInTheStoredText) {
    grid->Filter().SetSeverities("1-399,800");
    grid->Filter().SetKeyWords("\"Авария насоса\""_cp);
    grid->Filter().SetEnabled(true);
    const std::string text = ComponentToText(*grid);
    const Owned<TEventGrid> loaded = NewOwned<TEventGrid>();
    TextToComponent(text, *loaded);
    EXPECT_TRUE(loaded->Filter().Enabled());
    EXPECT_EQ(loaded->Filter().Severities(), "1-399,800");
    EXPECT_EQ(loaded->Filter().KeyWords(), grid->Filter().KeyWords());
    EXPECT_TRUE(loaded->DefaultLayout());
}

TEST_F(EventGrid, RowsFollowTheListNewestFirstAndTheFilterOfNodes) {
    Add(1, 800, "Авария насоса"_cp);
    Add(2, 400, "Уровень высокий"_cp);
    Add(12, 100, "Пуск"_cp);
    ASSERT_EQ(grid->Rows().Count(), 3);
    EXPECT_EQ(grid->Entry(0)->SequenceNo, 3);
    grid->Filter().SetNodes("Узел1"_cp);
    grid->Filter().SetEnabled(true);
    EXPECT_EQ(grid->Rows().Count(), 2);  // Узел1 and Узел12
    Add(2, 900, "Авария котла"_cp);
    Add(1, 900, "Авария котла"_cp);
    EXPECT_EQ(grid->Rows().Count(), 3);
    EXPECT_EQ(grid->Entry(0)->SequenceNo, 5);
}

TEST_F(EventGrid, CellsShowTheFieldsAndRowsTheSeverityColours) {
    Add(1, 800, "Авария насоса"_cp, 4, 0);
    EXPECT_EQ(grid->GetCellText({3, 0}), "Авария насоса ОТКЛЮЧЕНО"_cp);
    TBitmap picture{10, 10};
    TBitmapCanvas canvas{picture};
    grid->GetCellColors({3, 0}, canvas);
    std::int32_t text = 0;
    // A disabled event is a system event; its range gives the row's colours.
    EXPECT_EQ(canvas.brush.color, TColor{ShmGetSeverityColor(kSeveritySystemEvent, {}, &text)});

    grid->SetEventServer(nullptr);
    EXPECT_EQ(grid->Rows().Count(), 0);
    EXPECT_EQ(grid->GetCellText({3, 0}), "");
}

TEST_F(EventGrid, ForgetsAServerThatIsFreed) {
    Add(1, 800, "Авария"_cp);
    server.Reset();
    EXPECT_EQ(grid->EventServer(), nullptr);
    EXPECT_EQ(grid->Rows().Count(), 0);
}

TEST_F(EventGrid, LooksRightOnScreen) {
    const std::string_view texts[] = {"Авария насоса"_cp, "Уровень выше нормы"_cp, "Пуск двигателя"_cp,
                                      "Останов по команде"_cp};
    for (int i = 0; i < 12; ++i) Add(1 + i % 3, i % 3 == 0 ? 800 : i % 3 == 1 ? 400 : 1, texts[i % 4]);
    grid->SetBounds({0, 0, 900, 300});
    SavePicture(Screenshot(Show(*grid)), "event_grid");
    SUCCEED();
}

TEST_F(EventGrid, AnAlarmAndItsAcknowledgementInEveryViewModeWhileNewOnesArrive) {
    const auto live = [&](std::int32_t event, std::int32_t severity, std::string_view text, std::int32_t cookie,
                          std::uint32_t change = 1, std::uint32_t state = 3, std::int32_t user = 0) {
        TEventRecord record{};
        record.time = 46006.5 + server->Events().Count() / 1440.0;
        record.changeMask = FlagSet<EventChangeMask>{change};
        record.state = FlagSet<EventState>{state};
        record.severity = severity;
        record.text = text;
        record.pointNo = 7;
        record.ackCookie = cookie;
        record.ackUserNo = user;
        server->Events().Add(1, event, record);
    };
    live(5, 800, "Авария насоса"_cp, 7);
    live(6, 400, "Уровень выше нормы"_cp, 8);
    live(9, 1, "Пуск двигателя"_cp, 0);
    live(5, 800, "Авария насоса"_cp, 7, 2, 7, 3);
    grid->SetBounds({0, 0, 900, 160});
    QWidget& window = Show(*grid);
    const auto rows = [&](std::string_view picture) {
        grid->Invalidate();
        ProcessEvents();
        SavePicture(Screenshot(window), picture);
        std::vector<std::string> texts;
        for (int row = 0; row < grid->Rows().Count(); ++row) texts.push_back(grid->GetCellText({3, row}));
        return texts;
    };
    using Texts = std::vector<std::string>;
    EXPECT_EQ(rows("event_grid_journal"), (Texts{"Авария насоса КВИТИРОВАНО"_cp, "Пуск двигателя"_cp,
                                                 "Уровень выше нормы"_cp, "Авария насоса"_cp}));
    // The acknowledged activation stands for its event, with who acknowledged it and when.
    grid->Index().SetViewMode(EventViewMode::Current);
    EXPECT_EQ(rows("event_grid_current"), (Texts{"Уровень выше нормы"_cp, "Авария насоса"_cp}));
    EXPECT_EQ(grid->GetCellText({10, 1}), "3");
    EXPECT_EQ(EventFieldText(*server, *grid->Entry(1), kFieldAckTime),
              EventFieldText(*server, server->Events().Items(3), kFieldTime));
    grid->Index().SetViewMode(EventViewMode::Unacknowledged);
    EXPECT_EQ(rows("event_grid_unacknowledged"), (Texts{"Уровень выше нормы"_cp}));

    grid->Index().SetViewMode(EventViewMode::Journal);
    grid->Filter().SetKeyWords("Авария"_cp);
    grid->Filter().SetEnabled(true);
    live(11, 900, "Авария котла"_cp, 9);
    live(12, 1, "Останов по команде"_cp, 0);
    EXPECT_EQ(rows("event_grid_filtered"),
              (Texts{"Авария котла"_cp, "Авария насоса КВИТИРОВАНО"_cp, "Авария насоса"_cp}));
}

TEST_F(EventGrid, TheToolBarShowsWhileTheGridHasTheFocusAndTheCellsStartBelowIt) {
    Add(1, 800, "Авария"_cp);
    grid->SetBounds({0, 0, 600, 200});
    auto* const toolbar = New<TEventGridToolbar>(grid.Get());
    toolbar->SetParent(grid.Get());
    for (const int picture : {kEventAllPicture, kEventAlarmsPicture, kEventUnackedPicture, kEventAckPicture,
                              kEventFilterPicture, kEventDatePicture, kEventStartPicture, kEventBackPicture,
                              kEventForwardPicture, kEventEndPicture, kEventRefreshPicture}) {
        toolbar->Add({.state = {.imageIndex = picture}});
    }
    QWidget& window = Show(*grid);
    grid->SetFocus();
    ProcessEvents();
    toolbar->UpdateActions();
    ASSERT_TRUE(toolbar->Visible());
    EXPECT_GT(toolbar->Height(), 0);
    EXPECT_GE(grid->GetCellsArea().top, toolbar->Height());
    grid->Invalidate();
    ProcessEvents();
    SavePicture(Screenshot(window), "event_grid_toolbar");
}

}  // namespace
}  // namespace velmora
