#include <gmock/gmock.h>

#include <cstdlib>

#include "desktop/viewers/tableprint/text/table_text.h"
#include "platform/base/format_settings.h"
#include "platform/base/ini_file.h"
#include "platform/data/client_data_set.h"
#include "platform/data/field.h"
#include "platform/data/provider/data_set_provider.h"
#include "platform/data/testing/memory_table.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

// A table with a key, a text, a fraction, a time, a status word and the two large objects.
class TableText : public testing::Test {
protected:
    void SetUp() override {
        const std::vector<FieldDef> fields{
            {.name = "ID", .type = FieldType::Integer, .key = true},
            {.name = "Name", .type = FieldType::String, .size = 20},
            {.name = "F", .type = FieldType::Float},
            {.name = "T", .type = FieldType::Float},
            {.name = "S", .type = FieldType::String, .size = 20},
            {.name = "M", .type = FieldType::Memo},
            {.name = "B", .type = FieldType::Blob},
        };
        const std::vector<Record> rows{
            Record::Of({1, std::string{"O'Brien\r\nJr"}, 0.1, 0.0, std::string{"45291.5"}, std::string{"m"},
                        std::string{"b"}}),
            Record::Of({2, Variant::Null(), 1.0 / 3, 45291.25, std::string{"-1"}, Variant::Null(), Variant::Null()}),
        };
        data.SetProvider(std::make_shared<TDataSetProvider>(std::make_shared<MemoryTable>(fields, rows)));
        data.Open();
    }

    std::string Shown(std::string_view field) {
        std::string text = "ordinary";
        FormatCellText(options, data.FieldByName(field), text);
        return text;
    }

    TClientDataSet data;
    TablePrintOptions options{.showTimeAsLocalTime = false};
};

TEST_F(TableText, NamedColumnsShowAsTimesOrHexadecimalAndHexadecimalWins) {
    const TFormatSettings saved = FormatSettings();
    FormatSettings().shortDateFormat = "dd.mm.yyyy";
    FormatSettings().decimalSeparator = ',';
    options.dateTimeFields = {"T", "S", "ID"};
    options.hexFields = {"ID"};
    options.hexDisplayPrefix = "0x";
    EXPECT_EQ(Shown("T"), "30.12.1899 00:00:00.000");
    EXPECT_EQ(Shown("S"), "31.12.2023 12:00:00.000");  // a text with a dot on a system of commas
    EXPECT_EQ(Shown("ID"), "0x00000001");
    EXPECT_EQ(Shown("Name"), "ordinary");
    data.Next();
    options.hexFields = {"S"};
    EXPECT_EQ(Shown("S"), "0xFFFFFFFF");
    EXPECT_EQ(Shown("T"), "31.12.2023 06:00:00.000");
    FormatSettings() = saved;
}

TEST_F(TableText, ColumnsAreWideEnoughForWhatTheyShow) {
    options.dateTimeFields = {"T", "ID"};
    options.hexFields = {"ID"};
    options.hexDisplayPrefix = "0x";
    EXPECT_EQ(ShownTextWidth(options, data.FieldByName("ID")), 10);
    EXPECT_EQ(ShownTextWidth(options, data.FieldByName("T")), 23);
    EXPECT_EQ(ShownTextWidth(options, data.FieldByName("Name")), data.FieldByName("Name").DisplayWidth);
}

TEST_F(TableText, LocalTimeFollowsTheZone) {
    setenv("TZ", "UTC-3", 1);
    options.dateTimeFields = {"T"};
    options.showTimeAsLocalTime = true;
    EXPECT_THAT(Shown("T"), testing::HasSubstr(" 03:00:00.000"));
    unsetenv("TZ");
}

TEST_F(TableText, RowsBecomeStatementsThatLoadTheSameValues) {
    data.First();
    const TBookmark first = data.GetBookmark();
    data.Next();
    const TBookmark second = data.GetBookmark();
    // Large objects with values are left out and the columns named; null ones are written as NULL.
    EXPECT_EQ(RowsAsSql(data, {first, second}, "t1", SqlCopyKind::Insert),
              "INSERT INTO T1 (ID, NAME, F, T, S) VALUES (1, 'O''Brien\\nJr', 0.1, 0, '45291.5');\r\n"
              "INSERT INTO T1 VALUES (2, NULL, 0.3333333333333333, 45291.25, '-1', NULL, NULL);\r\n");
    EXPECT_EQ(data.GetBookmark(), second);
    EXPECT_EQ(RowsAsSql(data, {first}, "t1", SqlCopyKind::Update),
              "UPDATE T1 SET NAME='O''Brien\\nJr', F=0.1, T=0, S='45291.5' WHERE ID=1;\r\n");
}

TEST(TableTextNames, TheTableIsTheWordAfterFrom) {
    const std::pair<std::string_view, std::optional<std::string>> queries[] = {
        {"select * from points where x = 1", "points"},
        {"SELECT FROMDATE FROM\r\nT2\r\nWHERE A = 1", "T2"},
        {"SELECT * FROM \"My table\" WHERE", "My table"},
        {"/* FROM x */ SELECT 1 FROM RDB$DATABASE", "RDB$DATABASE"},
        {"EXECUTE PROCEDURE P", std::nullopt},
    };
    for (const auto& [query, table] : queries) EXPECT_EQ(CopiedTableName(query), table) << query;
}

TEST(TableTextNames, DroppedFilesConnectToTheirMachine) {
    const std::pair<std::string_view, std::string_view> files[] = {
        {" /var/lib/velmora/a.fdb ", "127.0.0.1:/var/lib/velmora/a.fdb"},
        {"\\\\plant\\C$\\data\\a.fdb", "\\\\plant\\C:\\data\\a.fdb"},
        {"\\\\plant\\share\\a.fdb", "plant:share\\a.fdb"},
        {"server/3051:/data/a.fdb", "server/3051:/data/a.fdb"},
        {"C:\\data\\a.fdb", "127.0.0.1:C:\\data\\a.fdb"},
    };
    for (const auto& [file, connection] : files) EXPECT_EQ(DroppedDatabaseName(file), connection) << file;
}

TEST(TableTextOptions, AreReadFromTheirSection) {
    const TMemIniFile file{
        "[Options4]\r\nShowTimeAsLocalTime=0\r\nDateTimeFields=time_stamp,Event_Time\r\nHexFields=status\r\n"
        "HexDisplayPrefix=$\r\nDefaultUserName=sysdba\r\n"};
    const TablePrintOptions options = ReadTablePrintOptions(file);
    EXPECT_FALSE(options.showTimeAsLocalTime);
    EXPECT_THAT(options.dateTimeFields, testing::ElementsAre("TIME_STAMP", "EVENT_TIME"));
    EXPECT_THAT(options.hexFields, testing::ElementsAre("STATUS"));
    EXPECT_EQ(options.hexDisplayPrefix, "$");
    EXPECT_EQ(options.defaultUserName, "sysdba");
    EXPECT_TRUE(ReadTablePrintOptions(TMemIniFile{}).showTimeAsLocalTime);
}

}  // namespace
}  // namespace velmora
