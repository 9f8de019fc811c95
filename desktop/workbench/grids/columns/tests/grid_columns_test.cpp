// The column tables and the cell conversions of the project editor's grids, by tables of rows.
#include "desktop/workbench/grids/columns/grid_columns.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/format/formats.h"
#include "platform/data/errors.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

class MapRow : public CellRow {
public:
    MapRow(std::initializer_list<std::pair<const std::string, std::string>> values) : values_(values) {}
    bool IsNull(std::string_view field) const override { return !values_.contains(std::string{field}); }
    double Number(std::string_view field) const override {
        return IsNull(field) ? 0 : std::stod(values_.at(std::string{field}));
    }
    std::string Text(std::string_view field) const override {
        return IsNull(field) ? std::string{} : values_.at(std::string{field});
    }
    int Size(std::string_view field) const override {
        return sizes_.contains(std::string{field}) ? sizes_.at(std::string{field}) : 0;
    }
    std::map<std::string, int> sizes_;

private:
    std::map<std::string, std::string> values_;
};

struct NoLookups : CellLookups {};

const GridFrameTable& Points() {
    return FrameTable(GridFrame::Points);
}

std::optional<std::string> Shown(GridFrame frame, std::string_view field, const MapRow& row) {
    NoLookups lookups;
    const GridFrameTable& table = FrameTable(frame);
    return CellText(table, ColumnOf(table, field), row, lookups);
}

std::string Stored(GridFrame frame, std::string_view field, std::string_view text, const MapRow& row = {}) {
    NoLookups lookups;
    const GridFrameTable& table = FrameTable(frame);
    return EditToFieldText(table, ColumnOf(table, field), text, row, lookups, "F").text;
}

std::string Refusal(GridFrame frame, std::string_view field, std::string_view text, const MapRow& row = {}) {
    try {
        Stored(frame, field, text, row);
    } catch (const EDataSetError& error) {
        return error.what();
    }
    return "(stored)";
}

TEST(GridColumns, EveryFrameHasItsKeysItsColumnsAndUniqueFields) {
    const std::pair<GridFrame, std::size_t> counts[] = {
        {GridFrame::Points, 49},    {GridFrame::Users, 12},     {GridFrame::Nodes, 13},   {GridFrame::Tasks, 11},
        {GridFrame::Programs1, 10}, {GridFrame::Programs2, 11}, {GridFrame::Schemes1, 7}, {GridFrame::Schemes2, 9},
        {GridFrame::Schemes3, 10},  {GridFrame::Media1, 12},    {GridFrame::Media2, 10},  {GridFrame::Aggrs, 4},
        {GridFrame::Archives, 10},  {GridFrame::Groups, 8}};
    for (const auto& [frame, count] : counts) {
        const GridFrameTable& table = FrameTable(frame);
        SCOPED_TRACE(std::string{table.page});
        EXPECT_EQ(table.columns.size(), count);
        EXPECT_EQ(table.columns[0].field, table.noField);
        EXPECT_GE(ColumnOf(table, table.idField), 0);
        if (!table.nameField.empty()) {
            EXPECT_GE(ColumnOf(table, table.nameField), 0);
        }
        std::set<std::string_view> fields;
        for (const GridColumn& column : table.columns) {
            // Only the conditions show one field twice: the severity by name and as a number.
            EXPECT_TRUE(fields.insert(column.field).second || column.field == "SEVERITY") << column.field;
            EXPECT_GE(column.width, kColumnMinWidth);
        }
    }
    EXPECT_EQ(AllFrameTables().size(), static_cast<std::size_t>(kGridFrameCount));
    EXPECT_EQ(Points().columns[29].field, "ZONE_KZ");
    EXPECT_EQ(Points().columns[29].caption, std::string_view{"Верхний метрологический предел"_cp});
    EXPECT_EQ(Points().columns[30].caption, std::string_view{"Нижний метрологический предел"_cp});
    EXPECT_EQ(Points().columns[18].caption, std::string_view{"АЦП-ТЕ преобразование "_cp});
}

TEST(GridColumns, FailureMessagesFollowTheRecordType) {
    EXPECT_EQ(FailureMessage(FrameTable(GridFrame::Schemes1), 1),
              std::string_view{"Не удается изменить параметры шаблона мнемосхемы:\r\r%s"_cp});
    EXPECT_EQ(FailureMessage(FrameTable(GridFrame::Schemes2), 0),
              std::string_view{"Не удается изменить параметры мнемосхемы:\r\r%s"_cp});
    EXPECT_EQ(FailureMessage(FrameTable(GridFrame::Media1), 2),
              std::string_view{"Не удается изменить параметры звука:\r\r%s"_cp});
    EXPECT_EQ(FailureMessage(Points(), 0), std::string_view{"Не удается изменить параметры точки:\r\r%s"_cp});
}

TEST(GridColumns, PointCodesShowTheirNamesAndStoreTheirValues) {
    const MapRow row{{"F_DBOPER", "1"}, {"IO_TYPE", "2"}, {"DA_TYPE", "5"}, {"FUNC_1", "1"}, {"FUNC_2", "3"}};
    EXPECT_EQ(Shown(GridFrame::Points, "F_DBOPER", row), "1");  // a stored 1 has no name
    EXPECT_EQ(Stored(GridFrame::Points, "F_DBOPER", "Да"_cp), "2");
    EXPECT_EQ(Stored(GridFrame::Points, "F_DBOPER", ""), "0");
    EXPECT_EQ(Shown(GridFrame::Points, "IO_TYPE", row), std::string{"Выходная"_cp});
    EXPECT_EQ(Shown(GridFrame::Points, "FUNC_1", row), std::string{"y = ЦАП мин. + (x - ТЕ мин.)·(ЦАП/ТЕ)"_cp});
    EXPECT_EQ(Shown(GridFrame::Points, "FUNC_2", row), std::string{"y = A·x·x + B·x + C"_cp});
    EXPECT_EQ(Refusal(GridFrame::Points, "IO_TYPE", ""), "Поле \"F\" должно иметь значение"_cp);
    const MapRow timePoint{{"DA_TYPE", "6"}, {"FUNC_1", "9"}};
    EXPECT_EQ(Shown(GridFrame::Points, "FUNC_1", timePoint), std::nullopt);
    EXPECT_EQ(Stored(GridFrame::Points, "FUNC_1", "abc", timePoint), "abc");
    const GridFrameTable& points = Points();
    NoLookups lookups;
    EXPECT_THAT(VocabularyList(points, ColumnOf(points, "DA_TYPE"), row),
                testing::ElementsAre("BOOL", "INT", "DINT", "REAL", "LREAL", "TIME", "DATE_AND_TIME"));
    EXPECT_TRUE(VocabularyList(points, ColumnOf(points, "FUNC_2"), timePoint).empty());
}

TEST(GridColumns, AnUnsetFlagShowsAsOffAndAnUnsetCodeAsNothing) {
    EXPECT_EQ(Shown(GridFrame::Points, "F_ARCHIVE", {}), std::string{"Нет"_cp});
    EXPECT_EQ(Shown(GridFrame::Programs2, "F_DISABLED", {}), std::string{"Включено"_cp});
    EXPECT_EQ(Shown(GridFrame::Users, "F_DISABLED", {}), std::string{"Включен"_cp});
    EXPECT_EQ(Shown(GridFrame::Points, "IO_TYPE", {}), std::nullopt);
    EXPECT_EQ(Shown(GridFrame::Users, "USER_TYPE", {}), std::nullopt) << "not an administrator";
}

TEST(GridColumns, PercentOrUnitsShowsTheSignAsAPercentMark) {
    EXPECT_EQ(Shown(GridFrame::Points, "DEADBAND", {{"DEADBAND", "15"}}), "15%");
    EXPECT_EQ(Shown(GridFrame::Points, "DEADBAND", {{"DEADBAND", "-15"}}), "15");
    EXPECT_EQ(Shown(GridFrame::Points, "DEADBAND", {}), "");
}

TEST(GridColumns, FalseStatusReasonsAreTrimmedAndAlsoClearTheStatus) {
    NoLookups lookups;
    const GridFrameTable& points = Points();
    const StoredText stored =
        EditToFieldText(points, ColumnOf(points, "STAT_FALSE_SET"), "гр; ОБ"_cp, MapRow{}, lookups, "F");
    EXPECT_EQ(stored.text, "5");
    EXPECT_EQ(stored.falseStatusClear, 5);
    EXPECT_EQ(Shown(GridFrame::Points, "STAT_FALSE_SET", {{"STAT_FALSE_SET", "5"}}), std::string{"ГР;ОБ"_cp});
    EXPECT_EQ(Refusal(GridFrame::Points, "STAT_FALSE_SET", "LL"),
              "\"LL\" - недопустимый бит статуса для поля \"F\". Допустимые значения: ГР;КЗ;ОБ;ВВ;КОНФ;ОТКЛ"_cp);
}

TEST(GridColumns, OperatorStatusBitsAreSixAndNotTrimmed) {
    EXPECT_EQ(Stored(GridFrame::Points, "STAT_CONTROL", "МАСК;АРХ"_cp), std::to_string(0x210000));
    const std::string allowed = "Допустимые значения: МАСК;НДСТ;ИМИТ;ИСП;ЗАП;АРХ"_cp;
    EXPECT_THAT(Refusal(GridFrame::Points, "STAT_CONTROL", "LL"), testing::HasSubstr(allowed));
    EXPECT_THAT(Refusal(GridFrame::Points, "STAT_CONTROL", "МАСК; АРХ"_cp), testing::HasSubstr("\" АРХ\""_cp));
    EXPECT_EQ(Shown(GridFrame::Points, "STAT_CONTROL", {{"STAT_CONTROL", std::to_string(0x80000011u)}}),
              std::string{"LL;ГР;КЛБР"_cp});
    EXPECT_EQ(Shown(GridFrame::Points, "STAT_CONTROL", {{"STAT_CONTROL", "16384"}}), "");
}

TEST(GridColumns, StartValuesFollowTheDataType) {
    const MapRow boolPoint{{"DA_TYPE", "1"}};
    EXPECT_EQ(Stored(GridFrame::Points, "START_VALUE", "true", boolPoint), "1");
    EXPECT_EQ(Stored(GridFrame::Points, "START_VALUE", "7", boolPoint), "7");
    EXPECT_EQ(Refusal(GridFrame::Points, "START_VALUE", "abc", boolPoint),
              "\"abc\" - недопустимое BOOLEAN значение для поля \"F\""_cp);
    EXPECT_EQ(Shown(GridFrame::Points, "START_VALUE", {{"DA_TYPE", "1"}, {"START_VALUE", "1"}}), "TRUE");
    EXPECT_EQ(Refusal(GridFrame::Points, "START_VALUE", "zz", {{"DA_TYPE", "6"}}),
              "\"zz\" - недопустимое TIME значение для поля \"F\""_cp);
    EXPECT_EQ(Stored(GridFrame::Points, "START_VALUE", "2.5", {{"DA_TYPE", "5"}}), "2.5");
}

struct ZoneLookups : CellLookups {
    std::optional<std::string> ProjectTimeZone() override { return "MSK-3"; }
};

TEST(GridColumns, DateAndTimeStartValuesAreStoredInUtcAndShownInTheProjectZone) {
    ZoneLookups lookups;
    const GridFrameTable& points = Points();
    const int column = ColumnOf(points, "START_VALUE");
    const MapRow dtPoint{{"DA_TYPE", "7"}};
    const double noonOfJuly1 = 45474.5;  // 2024-07-01 12:00 in the project's zone
    const std::string local = FmtDateTimeToStr("c", noonOfJuly1);
    const std::string utc = EditToFieldText(points, column, local, dtPoint, lookups, "F").text;
    EXPECT_NEAR(std::stod(utc), noonOfJuly1 - 0.125, 1e-9);  // three hours earlier
    const MapRow stored{{"DA_TYPE", "7"}, {"START_VALUE", utc}};
    EXPECT_EQ(CellText(points, column, stored, lookups), local);
}

TEST(GridColumns, UsersShowFullAccessForAdministratorsAndLockBuiltInCells) {
    const MapRow admin{{"USER_NO", "1"}, {"USER_TYPE", "0"}, {"GRANT_MASK_1", "5"}, {"TIME_MASK", "0"}};
    const MapRow guest{{"USER_NO", "3"}, {"USER_TYPE", "1"}, {"GRANT_MASK_1", "7"}, {"TIME_MASK", "261888"}};
    EXPECT_EQ(Shown(GridFrame::Users, "GRANT_MASK_1", admin), std::string{"Полный доступ"_cp});
    EXPECT_EQ(Shown(GridFrame::Users, "GRANT_LEVEL", admin), std::string{"Полный доступ"_cp});
    EXPECT_EQ(Shown(GridFrame::Users, "TIME_MASK", admin), std::string{"Круглосуточно"_cp});
    EXPECT_EQ(Shown(GridFrame::Users, "GRANT_MASK_1", guest), "1-3");
    EXPECT_EQ(Shown(GridFrame::Users, "TIME_MASK", guest), "8-17");
    EXPECT_EQ(Stored(GridFrame::Users, "TIME_MASK", "8-17"), "261888");
    EXPECT_EQ(Stored(GridFrame::Users, "GRANT_LEVEL", ""), "0");
    const GridFrameTable& users = FrameTable(GridFrame::Users);
    NoLookups none;
    EXPECT_TRUE(CellReadOnly(users, 2, admin, none));
    EXPECT_TRUE(CellReadOnly(users, 7, admin, none));
    EXPECT_FALSE(CellReadOnly(users, 2, guest, none));
    EXPECT_FALSE(CellReadOnly(users, 10, guest, none));
    EXPECT_TRUE(CellPlain(users, 5, admin));
    EXPECT_FALSE(CellPlain(users, 5, guest));
    EXPECT_EQ(Shown(GridFrame::Users, "F_DISABLED", {{"F_DISABLED", "1"}}), std::string{"Отключен"_cp});
    EXPECT_EQ(Stored(GridFrame::Users, "F_DISABLED", "Отключен"_cp), "1");
}

TEST(GridColumns, MasksDropWellFormedNumbersOutsideTheirRangeAndNameBadItems) {
    struct Case {
        GridFrame frame;
        std::string_view field, text, stored;
    } const cases[] = {
        {GridFrame::Users, "GRANT_MASK_2", "3-1", "0"},     {GridFrame::Users, "GRANT_MASK_2", "31", "0"},
        {GridFrame::Users, "GRANT_MASK_2", "1-3;5", "23"},  {GridFrame::Groups, "GRANT_MASK_1", "16", "0"},
        {GridFrame::Groups, "GRANT_MASK_1", "15", "16384"}, {GridFrame::Users, "TIME_MASK", "0;23", "8388609"},
    };
    for (const Case& test : cases) EXPECT_EQ(Stored(test.frame, test.field, test.text), test.stored) << test.text;
    EXPECT_EQ(Refusal(GridFrame::Groups, "GRANT_MASK_1", "a"),
              "\"a\" - недопустимый номер разрешения. Допустимы номера от 1 до 15 включительно"_cp);
    EXPECT_EQ(Refusal(GridFrame::Users, "TIME_MASK", "x"),
              "\"x\" - недопустимый номер часа. Допустимы номера от 0 до 23 включительно"_cp);
}

TEST(GridColumns, ProgramCodeColumnsNeedACurrentBuild) {
    const MapRow current{
        {"SRC_BUILD", "4"}, {"SIC_BUILD", "4"}, {"SIC_SIZE", "12345"}, {"SIC_CRC32", "48879"}, {"SRC_LANG", "3"}};
    const MapRow stale{{"SRC_BUILD", "5"}, {"SIC_BUILD", "4"}, {"SIC_SIZE", "12345"}};
    EXPECT_EQ(Shown(GridFrame::Programs1, "SIC_CRC32", current), "0000BEEF");
    EXPECT_EQ(Shown(GridFrame::Programs1, "SRC_LANG", current), "ST");
    EXPECT_EQ(Shown(GridFrame::Programs1, "SIC_SIZE", stale), std::string{"Требуется компиляция"_cp});
    EXPECT_EQ(Shown(GridFrame::Programs2, "SIC_CRC32", stale), std::string{"Требуется компиляция"_cp});
}

TEST(GridColumns, TransparentColourKeepsItsReservedValues) {
    EXPECT_EQ(Stored(GridFrame::Media1, "TRANS_COLOR", "автоматический выбор"_cp), std::to_string(kAutoTransparency));
    EXPECT_EQ(Shown(GridFrame::Media1, "TRANS_COLOR", {{"TRANS_COLOR", std::to_string(kNoTransparency)}}),
              std::string{"Не использовать прозрачность"_cp});
    const GridFrameTable& media = FrameTable(GridFrame::Media1);
    const std::vector<std::string> list = VocabularyList(media, ColumnOf(media, "TRANS_COLOR"), MapRow{});
    ASSERT_EQ(list.size(), 23u);
    EXPECT_EQ(list[21], std::string{"Не использовать прозрачность"_cp});
}

TEST(GridColumns, RowImagesFollowTheRecord) {
    EXPECT_EQ(FrameRowImage(Points(), MapRow{{"IO_TYPE", "1"}, {"DA_TYPE", "5"}}, true).image, 46);
    EXPECT_EQ(FrameRowImage(Points(), MapRow{{"IO_TYPE", "1"}, {"DA_TYPE", "5"}}, true).overlay, 0);
    EXPECT_EQ(FrameRowImage(FrameTable(GridFrame::Nodes), MapRow{{"NODE_TYPE", "2"}}, false).image, 63);
    EXPECT_EQ(FrameRowImage(FrameTable(GridFrame::Archives), MapRow{{"F_ACTIVE", "1"}}, false).overlay, 2);
    EXPECT_EQ(
        FrameRowImage(FrameTable(GridFrame::Programs2), MapRow{{"SRC_LANG", "5"}, {"F_DISABLED", "1"}}, false).overlay,
        1);
}

struct EventLookups : CellLookups {
    std::optional<EventFacts> EventOf(std::int32_t eventId) override {
        if (eventId == 7) return EventFacts{.eventType = 5, .sourcePoint = std::nullopt};
        return EventFacts{.eventType = 5, .sourcePoint = 42};
    }
    std::optional<std::string> PointName(std::int32_t pointId) override { return "P" + std::to_string(pointId); }
    std::optional<std::string> SeverityName(std::int32_t level) override { return level < 500 ? "Low" : "High"; }
    std::optional<std::int32_t> FindSeverity(std::string_view text) override {
        if (text == "Low") return 1;
        if (text == "High") return 500;
        return std::nullopt;
    }
};

TEST(GridColumns, ConditionsShowTheirEventsPointValueAndSeverity) {
    EventLookups lookups;
    const GridFrameTable& conditions = FrameTable(GridFrame::Conditions);
    const auto shown = [&](int column, const MapRow& row) { return CellText(conditions, column, row, lookups); };
    const auto stored = [&](int column, std::string_view text, const MapRow& row) {
        return EditToFieldText(conditions, column, text, row, lookups, "F").text;
    };
    const MapRow inherited{{"EVENT_ID", "8"}, {"CONDITION_TYPE", "3"}, {"LIMIT_VALUE", "95"}};
    EXPECT_EQ(shown(2, inherited), "P42");
    EXPECT_TRUE(CellInherited(conditions, 2, inherited));
    EXPECT_FALSE(CellInherited(conditions, 2, MapRow{{"SOURCE_POINT_ID", "3"}}));
    const MapRow bitSet{{"CONDITION_TYPE", "15"}, {"LIMIT_VALUE", "5"}};
    EXPECT_EQ(shown(4, bitSet), "0x00000005");
    EXPECT_EQ(stored(4, "0x10", bitSet), "16");
    EXPECT_EQ(stored(4, "$1F", bitSet), "31");
    EXPECT_EQ(stored(4, "1.5", bitSet), "1.5");
    const MapRow normal{{"CONDITION_TYPE", "1"}, {"LIMIT_VALUE", "3"}, {"CONDITION_INDEX", "2"}};
    EXPECT_EQ(shown(4, normal), "");
    EXPECT_EQ(shown(10, normal), "");
    for (const int column : {2, 4, 10}) EXPECT_TRUE(CellReadOnly(conditions, column, normal, lookups)) << column;
    // The value of an analog-limits condition whose event has no point either comes from the point's limits.
    EXPECT_TRUE(CellReadOnly(conditions, 4, MapRow{{"EVENT_ID", "7"}, {"CONDITION_TYPE", "3"}}, lookups));
    EXPECT_FALSE(CellReadOnly(conditions, 4, inherited, lookups));
    const MapRow severe{{"SEVERITY", "600"}};
    EXPECT_EQ(shown(6, severe), "High");
    EXPECT_EQ(shown(7, severe), std::nullopt);
    EXPECT_EQ(stored(6, "High", severe), "600");  // the range's name keeps the level
    EXPECT_EQ(stored(6, "Low", severe), "1");
    EXPECT_EQ(stored(6, "Other", severe), "Other");
}

TEST(GridColumns, KeysWidenOnlyWhereAColumnSaysSo) {
    const GridFrameTable& points = Points();
    EXPECT_TRUE(CellAcceptsKey(points, ColumnOf(points, "DEADBAND"), '%', ':', '.'));
    EXPECT_FALSE(CellAcceptsKey(points, ColumnOf(points, "EU_MIN"), '%', ':', '.'));
    EXPECT_TRUE(CellAcceptsKey(points, ColumnOf(points, "START_VALUE"), 't', ':', '.'));
    EXPECT_TRUE(CellAcceptsKey(points, ColumnOf(points, "GRANT_MASK"), ';', ':', '.'));
    EXPECT_FALSE(CellAcceptsKey(points, ColumnOf(points, "POINT_NAME"), ';', ':', '.'));
}

}  // namespace
}  // namespace velmora
