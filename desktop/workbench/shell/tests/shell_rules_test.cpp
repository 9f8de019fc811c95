#include <gtest/gtest.h>

#include "desktop/common/datagrid/db_grid.h"
#include "desktop/workbench/shell/debug_cycle_boxes.h"
#include "desktop/workbench/shell/desktop_profiles.h"
#include "desktop/workbench/shell/event_log_pane.h"
#include "desktop/workbench/shell/explorer_pages.h"
#include "platform/controls/services/message_box.h"
#include "platform/data/client_data_set.h"
#include "platform/data/provider/data_set_provider.h"
#include "platform/data/testing/memory_table.h"
#include "platform/os/cp1251.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

TEST(ExplorerPages, ItemKindsPickTheirGridPage) {
    using enum ExplorerItemKind;
    const struct {
        ExplorerItemInfo item;
        int page;
    } kCases[] = {
        {{.kind = Media, .mediaKind = 1}, kMedia1Page},
        {{.kind = MediaList, .mediaKind = 2}, kMedia2Page},
        {{.kind = SchemeList, .schemeKind = 1, .underNode = true}, kSchemes1Page},  // templates whatever the node
        {{.kind = SchemeList, .underNode = true}, kSchemes3Page},
        {{.kind = SchemeList}, kSchemes2Page},
        {{.kind = Program, .underNode = true}, kPrograms2Page},
        {{.kind = ProgramList}, kPrograms1Page},
        {{.kind = Device, .deviceLevel = 1}, kDevices1Page},
        {{.kind = DeviceList, .deviceLevel = 2}, kDevices2Page},
        {{.kind = Device, .deviceLevel = 3}, kExplorerListPage},
        {{.kind = NodeList}, kNodesPage},
        {{.kind = TaskList}, kTasksPage},
        {{.kind = PointsFolder}, kPointsPage},
        {{.kind = EventsFolder}, kEventsPage},
        {{.kind = Event}, kConditionsPage},
        {{.kind = Archive}, kArchivesPage},
        {{.kind = User}, kUsersPage},
        {{.kind = GroupList}, kGroupsPage},
        {{.kind = Aggr}, kAggrsPage},
        {{.kind = Other}, kExplorerListPage},  // a node shows its folders as a list
    };
    for (const auto& c : kCases) EXPECT_EQ(ExplorerPageOf(c.item), c.page) << static_cast<int>(c.item.kind);
}

TEST(DesktopProfiles, DefaultsFillOnlyMissingEntriesAndAbsentOnesReadHidden) {
    TDesktopProfiles profiles;
    profiles.Of(DesktopProfile::SchemeEditor).SetCommaText("InspectorPanel=0");
    profiles.AddDefaults();
    EXPECT_FALSE(profiles.IsVisible(DesktopProfile::SchemeEditor, "InspectorPanel"));  // the stored value stays
    EXPECT_TRUE(profiles.IsVisible(DesktopProfile::SchemeEditor, "LayoutToolbar"));
    EXPECT_TRUE(profiles.IsVisible(DesktopProfile::IecDebug, "DebugVarsPanel"));
    EXPECT_FALSE(profiles.IsVisible(DesktopProfile::Explorer, "DebugToolbar"));  // no entry at all
    EXPECT_EQ(profiles.Of(DesktopProfile::Explorer).IndexOfName("DebugToolbar"), -1);
    EXPECT_EQ(ProfileOfDesktopKind(3), DesktopProfile::IecEditor);
    EXPECT_EQ(ProfileOfDesktopKind(4), DesktopProfile::IecDebug);
    EXPECT_EQ(ProfileOfDesktopKind(5), DesktopProfile::SchemeEditor);
    EXPECT_EQ(ProfileOfDesktopKind(9), DesktopProfile::Explorer);
}

class CycleBoxes : public testing::Test {
protected:
    void SetUp() override {
        previous_ = SetMessageBoxHandler([this](const TMessageBox& box) {
            shown.push_back(box.text);
            return TModalResult::mrOk;
        });
    }
    void TearDown() override { SetMessageBoxHandler(previous_); }

    std::vector<std::string> shown;

private:
    TMessageBoxHandler previous_;
};

TEST_F(CycleBoxes, TypedLimitsCountToTheFirstBlankAndRefuseNegativeOnes) {
    EXPECT_EQ(TypedCycleLimit("1"), 1);
    EXPECT_EQ(CycleLimitText(1), "1 цикл"_cp);
    EXPECT_EQ(TypedCycleLimit("12 штук"_cp), 12);
    EXPECT_EQ(CycleLimitText(12), "12 циклов"_cp);
    EXPECT_EQ(TypedCycleLimit(""), 0);
    EXPECT_EQ(TypedCycleLimit("(бесконечно)"_cp), 0);
    EXPECT_EQ(CycleLimitText(0), "(бесконечно)"_cp);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(TypedCycleLimit("-3"), std::nullopt);
    EXPECT_EQ(TypedCycleLimit("много"_cp), std::nullopt);  // no number reads -1
    ASSERT_EQ(shown.size(), 2U);
    EXPECT_EQ(shown[0],
              "Количество циклов исполнения не может быть отрицательной величиной. Введите 0 для бесконечного "
              "исполнения."_cp);
}

TEST_F(CycleBoxes, TypedSizesDefaultTo500AndRefuseZero) {
    EXPECT_EQ(TypedCycleSize(""), 500);
    EXPECT_EQ(TypedCycleSize("250 мс"_cp), 250);
    EXPECT_EQ(CycleSizeText(250), "250 мс"_cp);
    EXPECT_EQ(TypedCycleSize("0"), std::nullopt);
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0], "Длина цикла исполнения не может быть отрицательной величиной или 0."_cp);
}

TEST(CycleLists, ItemsAndEditTexts) {
    EXPECT_EQ(ListedCycleLimit(0, "(бесконечно)"_cp), 0);
    EXPECT_EQ(ListedCycleLimit(2, "10 циклов"_cp), 10);
    EXPECT_EQ(ListedCycleLimit(3, "x"), 1);
    EXPECT_EQ(ListedCycleSize("1000 мс"_cp), 1000);
    EXPECT_EQ(ListedCycleSize("x"), 500);
    EXPECT_EQ(CycleLimitEditText("(бесконечно)"_cp), "0");
    EXPECT_EQ(CycleLimitEditText("10 циклов"_cp), "10");
    EXPECT_EQ(CycleSizeEditText("300 мс"_cp), "300");
}

TEST(EventLog, CategoriesShowByNameAndUnknownOnesAsTheirNumber) {
    EXPECT_EQ(EventCategoryName(1), "Создание базы данных"_cp);
    EXPECT_EQ(EventCategoryName(8), "Загрузка конфигурации"_cp);
    EXPECT_EQ(EventCategoryName(11), "Загрузка архива"_cp);
    EXPECT_EQ(EventCategoryName(0), "0");
    EXPECT_EQ(EventCategoryName(12), "12");
}

class EventLogSort : public testing::Test, public UiTestBed {};

TEST_F(EventLogSort, AHeaderSortsByItsFieldsAndASecondClickTurnsTheOrder) {
    TClientDataSet log;
    const std::vector<FieldDef> fields{{.name = "EVENT_ID"},
                                       {.name = "EVENT_TIME", .type = FieldType::Float},
                                       {.name = "EVENT_CATEGORY"},
                                       {.name = "EVENT_MESSAGE", .type = FieldType::String, .size = 40},
                                       {.name = "EVENT_DATA", .type = FieldType::Memo}};
    const std::vector<Record> rows{Record::Of({1, 46385.5, 5, std::string{"b"}, Variant::Null()}),
                                   Record::Of({2, 46385.2, 6, std::string{"a"}, Variant::Null()}),
                                   Record::Of({3, 46385.5, 5, std::string{"c"}, Variant::Null()})};
    log.SetProvider(std::make_shared<TDataSetProvider>(std::make_shared<MemoryTable>(fields, rows)));
    log.Open();
    const auto order = [&] {
        std::vector<int> ids;
        for (log.First(); !log.Eof(); log.Next()) ids.push_back(log.FieldByName("EVENT_ID").AsInteger());
        return ids;
    };
    TEventLogFrame frame{log, "Plant"};
    frame.resize(600, 300);
    Show(frame);
    Click(frame.LogGrid(), {120, 8});  // the header of the time
    EXPECT_EQ(frame.SortColumn(), 1);
    EXPECT_EQ(order(), (std::vector<int>{2, 1, 3}));  // equal times by number
    frame.SortBy(1);
    EXPECT_EQ(order(), (std::vector<int>{3, 1, 2}));
    frame.SortBy(3);
    EXPECT_EQ(order(), (std::vector<int>{2, 1, 3}));
    frame.SortBy(0);  // the number's header does not sort
    EXPECT_EQ(frame.SortColumn(), 3);

    const TEventLogFrame fresh{log, "Plant"};  // a new pane starts unsorted
    EXPECT_EQ(fresh.SortColumn(), -1);
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace velmora
