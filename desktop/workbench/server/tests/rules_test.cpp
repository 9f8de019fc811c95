// Records that the rules refuse leave nothing pending and the database as it was; the ones they accept are cleaned
// up, and typed texts reach the fields they stand for.
#include "desktop/workbench/server/tests/module_fixture.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

constexpr std::int32_t kInputPoint = 1, kDint = 2, kLreal = 3, kInt = 4;
constexpr std::int32_t kStructuredText = 3;
constexpr std::int32_t kAlarmZoneEvent = 5;
constexpr std::int32_t kHighLimit = 4;  // CONDITION_TYPE H

class Rules : public ModuleTest {
protected:
    // The message, with nothing left pending in the data set and the table's rows unchanged.
    template <class Action>
    std::string Refused(std::string_view table, Action action) {
        const std::vector<std::string> before = Lines(project, "SELECT COUNT(*) FROM " + std::string{table});
        const std::string message = RefusalOf(action);
        EXPECT_EQ(module.DataSet(table).ChangeCount(), 0) << table;
        EXPECT_EQ(Lines(project, "SELECT COUNT(*) FROM " + std::string{table}), before) << table;
        return message;
    }
};

TEST_F(Rules, RefusedNamesLimitsAndLinksLeaveNothingBehind) {
    EXPECT_EQ(Refused("CFG_POINTS", [&] { module.NewPoint(kInputPoint, kLreal, "a;b"); }),
              "Имя точки не может быть пустым или состоять только из пробелов, а также содержать следующие символы: "
              "\\/[]:|<>+=;,?*\""_cp);
    EXPECT_EQ(Refused("CFG_POINTS", [&] { module.NewPoint(kInputPoint, kLreal, "Насос A"_cp); }),
              "Одновременное использование букв русского и латинского алфавитов в имени точки не допускается"_cp);
    EXPECT_THAT(Refused("CFG_PROGRAMS", [&] { module.NewProgram(kStructuredText, "WHILE"); }),
                testing::StartsWith("Нельзя использовать имя \"WHILE\" для программы, так как уже существует "_cp));
    EXPECT_EQ(Refused("CFG_PROGRAMS", [&] { module.NewProgram(7); }),
              "Язык программирования 7 не поддерживается в данной версии программы"_cp);

    module.NewPoint(kInputPoint, kLreal, "first");
    project.SetLimit(TABLE_CFG_POINTS, 1);
    EXPECT_EQ(Refused("CFG_POINTS", [&] { module.NewPoint(kInputPoint, kLreal, "second"); }),
              "Исчерпан лимит точек проекта"_cp);
}

TEST_F(Rules, AnInputOnlyDeviceCannotBeAPointsOutput) {
    const std::int32_t node = module.NewNode(1, 0, "plc");
    const std::int32_t device = project.AddDevice(node, kNoParent, 1, {{"IO_TYPE", 1}, {"DEVICE_NAME", "in"}});
    module.NewPoint(kInputPoint, kLreal, "level");
    TClientDataSet2& devices = module.DataSet("CFG_DEVICES").GetDetailDataSet(TClientDataSet2::kViewDetail);
    ASSERT_TRUE(devices.Locate("DEVICE_ID", device));
    devices.Edit();
    EXPECT_EQ(RefusalOf([&] { devices.FieldByName("POINT_OUT").SetText("level"); }),
              "Устройство \"in\" не поддерживает запись данных и не может использоваться как устройство вывода "
              "точки"_cp);
    EXPECT_EQ(RefusalOf([&] { devices.FieldByName("POINT_OUT").SetText("nothing"); }),
              "Точка \"nothing\" не найдена"_cp);
    devices.Cancel();
    EXPECT_EQ(module.DataSet("CFG_DEVICES").ChangeCount(), 0);
}

TEST_F(Rules, PostsCleanUpReferencesTypesAndSeverities) {
    const std::int32_t point = module.NewPoint(kInputPoint, kDint, "count");
    TClientDataSet2& points = module.DataSet("CFG_POINTS");
    ASSERT_TRUE(points.Locate("POINT_ID", point));
    const auto retype = [&](std::int32_t daType) {
        points.Edit();
        points.FieldByName("EU_FORMAT").SetValue("0");
        points.FieldByName("FUNC_1").SetValue(2);
        points.FieldByName("AGGR_ID").SetValue(0);
        points.FieldByName("DA_TYPE").SetValue(daType);
        points.Post();
        points.ApplyUpdates();
        return points.FieldByName("EU_FORMAT").AsString() + "/" + points.FieldByName("FUNC_1").Text() + "/" +
               (points.FieldByName("AGGR_ID").IsNull() ? "null" : "0");
    };
    EXPECT_EQ(retype(kInt), "0//null");
    EXPECT_EQ(retype(kLreal), "//null");

    const std::int32_t event = module.NewEvent(kAlarmZoneEvent, "zone");
    TClientDataSet2& conditions = module.DataSet("CFG_CONDITIONS");
    module.RefreshDataSet(conditions);
    for (const auto& [given, stored] : {std::pair{0, "1"}, std::pair{5000, "1000"}, std::pair{-1, ""}}) {
        const std::int32_t condition = module.NewCondition(event, kHighLimit);
        ASSERT_TRUE(conditions.Locate("CONDITION_ID", condition));
        conditions.Edit();
        if (given < 0) {
            conditions.FieldByName("SEVERITY").Clear();
        } else {
            conditions.FieldByName("SEVERITY").SetValue(given);
        }
        conditions.Post();
        EXPECT_EQ(conditions.FieldByName("SEVERITY").Text(), stored);
    }
    conditions.ApplyUpdates();
}

TEST_F(Rules, AlarmZoneAndLimitsOfAPointAreTypedThroughItsEvent) {
    const std::int32_t point = module.NewPoint(kInputPoint, kLreal, "level");
    const std::int32_t event = module.NewEvent(kAlarmZoneEvent, "zone");
    module.SetEventSourcePoint(event, point);
    TClientDataSet2& events = module.DataSet("CFG_EVENTS").GetDetailDataSet(TClientDataSet2::kViewDetail);
    ASSERT_TRUE(events.Locate("EVENT_ID", event));
    TField& deadband = events.FieldByName("DEADBAND");
    events.Edit();
    EXPECT_THAT(RefusalOf([&] { deadband.SetText("150%"); }), HasSubstr("недопустимое значение процентов"_cp));
    deadband.SetText("15%");
    EXPECT_EQ(deadband.Text(), "15%");
    deadband.SetText("15");
    EXPECT_EQ(deadband.Text(), "15");
    events.Post();
    events.ApplyUpdates();  // the point's change goes first
    EXPECT_THAT(Lines(project, "SELECT ZONE_AL FROM CFG_POINTS WHERE POINT_ID = " + std::to_string(point)),
                ElementsAre("-15"));

    TClientDataSet2& conditions = module.DataSet("CFG_CONDITIONS");
    module.RefreshDataSet(conditions);
    const std::int32_t condition = module.NewCondition(event, kHighLimit);
    ASSERT_TRUE(conditions.Locate("CONDITION_ID", condition));
    conditions.Edit();
    EXPECT_NE(RefusalOf([&] { conditions.FieldByName("LIMIT_VALUE").SetText("abc"); }), "");
    EXPECT_EQ(module.DataSet("CFG_POINTS").ChangeCount(), 0);
    conditions.FieldByName("LIMIT_VALUE").SetText("90");
    EXPECT_EQ(module.DataSet("CFG_POINTS").ChangeCount(), 1);
    conditions.Cancel();
    EXPECT_EQ(module.DataSet("CFG_POINTS").ChangeCount(), 0);

    conditions.ApplyUpdates();
}

// A partner that the server refuses keeps its changes, the user's other edits of it too, and the next apply, once the
// refusal has passed, writes them all.
TEST_F(Rules, ARefusedPartnerKeepsEveryPendingEditForTheNextApply) {
    const std::int32_t point = module.NewPoint(kInputPoint, kLreal, "level");
    const std::int32_t event = module.NewEvent(kAlarmZoneEvent, "zone");
    module.SetEventSourcePoint(event, point);
    TClientDataSet2& conditions = module.DataSet("CFG_CONDITIONS");
    module.RefreshDataSet(conditions);
    const std::int32_t condition = module.NewCondition(event, kHighLimit);
    ASSERT_TRUE(conditions.Locate("CONDITION_ID", condition));
    conditions.Edit();
    conditions.FieldByName("LIMIT_VALUE").SetText("90");
    conditions.Post();
    // The other edit: a point added in the points' grid and not yet applied.
    TClientDataSet2& points = module.DataSet("CFG_POINTS");
    const std::int32_t added = project.ReserveIds("CFG_POINTS", 1).front();
    points.Append();
    for (const auto& [field, value] :
         {std::pair{"CONFIG_ID", 1}, std::pair{"POINT_ID", added}, std::pair{"POINT_NO", 0},
          std::pair{"IO_TYPE", kInputPoint}, std::pair{"DA_TYPE", kLreal}}) {
        points.FieldByName(field).SetValue(value);
    }
    points.FieldByName("POINT_NAME").SetValue("flow");
    points.Post();
    const int pending = points.ChangeCount();

    project.SetLimit(TABLE_CFG_POINTS, 1);
    EXPECT_EQ(RefusalOf([&] { conditions.ApplyUpdates(); }), "Исчерпан лимит точек проекта"_cp);
    EXPECT_EQ(points.ChangeCount(), pending);

    project.SetLimit(TABLE_CFG_POINTS, 1000);
    conditions.ApplyUpdates();
    EXPECT_EQ(points.ChangeCount(), 0);
    EXPECT_THAT(Lines(project, "SELECT POINT_NAME FROM CFG_POINTS ORDER BY POINT_ID"), ElementsAre("level", "flow"));
    EXPECT_THAT(Lines(project, "SELECT H_LIMIT FROM CFG_POINTS WHERE POINT_ID = " + std::to_string(point)),
                ElementsAre("90"));
}

// The grids post through a view of the table, which takes the same rules: here the empty point a condition is given
// to take its event's becomes no reference rather than point 0.
TEST_F(Rules, AViewOfATableTakesTheTablesPostRules) {
    const std::int32_t point = module.NewPoint(kInputPoint, kLreal, "level");
    const std::int32_t event = module.NewEvent(kAlarmZoneEvent, "zone");
    module.SetEventSourcePoint(event, point);
    module.RefreshDataSet(module.DataSet("CFG_CONDITIONS"));
    const std::int32_t condition = module.NewCondition(event, kHighLimit);
    module.SetConditionSourcePoint(condition, point);
    TClientDataSet2& view = module.DataSet("CFG_CONDITIONS").GetDetailDataSet(TClientDataSet2::kViewDetail);
    ASSERT_TRUE(view.Locate("CONDITION_ID", condition));
    view.Edit();
    view.FieldByName("SOURCE_POINT_NAME").SetText("");
    view.Post();
    view.ApplyUpdates();
    EXPECT_THAT(Lines(project, "SELECT COALESCE(SOURCE_POINT_ID, -1) FROM CFG_CONDITIONS WHERE CONDITION_ID = " +
                                   std::to_string(condition)),
                ElementsAre("-1"));
}

TEST_F(Rules, AViewShowsTheIdOfANodeThatIsGoneAndNoNameForNoNode) {
    const std::int32_t node = module.NewNode(1, 0, "plc");
    const std::int32_t point = module.NewPoint(kInputPoint, kLreal, "level");
    const std::int32_t loose = module.NewPoint(kInputPoint, kLreal, "loose");
    module.SetPointNode(point, node, /*force=*/true);
    TClientDataSet2& points = module.DataSet("CFG_POINTS");
    TClientDataSet2& view = points.GetDetailDataSet(TClientDataSet2::kViewDetail);
    const auto shown = [&](std::int32_t id) {
        points.RecalcFields();
        EXPECT_TRUE(view.Locate("POINT_ID", id));
        return view.FieldByName("NODE_NAME").AsString();
    };
    EXPECT_EQ(shown(point), "plc");
    // As when the node list has heard of a deletion that the points have not been read again for.
    TClientDataSet2& nodes = module.DataSet("CFG_NODES");
    ASSERT_TRUE(nodes.Locate("NODE_ID", node));
    nodes.Delete();
    EXPECT_EQ(shown(point), std::to_string(node));
    EXPECT_EQ(shown(loose), "");
    nodes.CancelUpdates();
}

TEST_F(Rules, NobodyDisablesOrDeletesTheirOwnAccount) {
    module.OpenProject();
    TClientDataSet2& users = module.DataSet("CFG_USERS");
    module.RefreshDataSet(users);
    ASSERT_TRUE(users.Locate("USER_NAME", std::string{kAdministratorName}));
    users.Edit();
    users.FieldByName("F_DISABLED").SetValue(1);
    EXPECT_EQ(RefusalOf([&] { users.Post(); }), "Пользователь не может отключить сам себя"_cp);
    users.Cancel();
    EXPECT_EQ(RefusalOf([&] { users.Delete(); }), "Пользователь не может удалить сам себя"_cp);

    const std::int32_t other = module.NewUser(1, "администратор"_cp);
    ASSERT_TRUE(users.Locate("USER_ID", other));
    users.Edit();
    users.FieldByName("F_DISABLED").SetValue(1);
    users.Post();
    users.ApplyUpdates();
}

}  // namespace
}  // namespace velmora
