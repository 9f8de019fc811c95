// The conversions that need no server: field lines, number ranges, ";" lists, percent texts and device names.
#include <gmock/gmock.h>

#include "desktop/workbench/server/field_lines.h"
#include "desktop/workbench/server/record_rules.h"
#include "desktop/workbench/server/workbench_routines.h"
#include "platform/base/date_time.h"
#include "platform/base/strings.h"
#include "platform/data/client_data_set.h"
#include "platform/data/testing/memory_table.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/zip/zip_file.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

using testing::ElementsAre;

TEST(FieldLines, TextsMemosBlobsAndNumbersComeBackAsTheyWere) {
    EXPECT_EQ(TextToDelimited("a,b"), "\"a,b\"");
    EXPECT_EQ(TextToDelimited("a b"), "a b");
    EXPECT_EQ(TextToDelimited("one\r\ntwo\r\n"), "one,two");
    EXPECT_EQ(DelimitedToText("one,two"), "one\r\ntwo\r\n");
    EXPECT_EQ(DelimitedToText(TextToDelimited("\r\n")), "\r\n");
    EXPECT_EQ(StrToHexText("\x01\xAB"), "01AB");
    EXPECT_EQ(HexTextToStr("01AB"), "\x01\xAB");
    EXPECT_EQ(HexTextToStr("A"), "");

    FieldLines lines{"NAME=x", "NAME=y", "OTHER=1"};
    EXPECT_EQ(FieldLineValue(lines, "name"), "y");
    SetFieldLine(lines, "NAME", "z");
    RemoveFieldLine(lines, "OTHER");
    EXPECT_THAT(lines, ElementsAre("NAME=z"));
}

TEST(NumberRanges, RunsPrintAsRangesAndParseBackWithinTheirLimits) {
    EXPECT_EQ(FormatNumberRanges(0b10111, 1), "1-3;5");
    EXPECT_EQ(FormatNumberRanges(0b11, 1), "1-2");
    EXPECT_EQ(FormatNumberRanges(0, 1), "");
    std::string item;
    EXPECT_EQ(ParseNumberRanges("5-3", 1, 30, 1, item), 0);
    EXPECT_EQ(ParseNumberRanges("3-5;x", 1, 30, 1, item), kBadNumber);
    EXPECT_EQ(item, "x");
    EXPECT_EQ(ParseNumberRanges("1-100000000", 1, 30, 1, item), (1 << 30) - 1);
    EXPECT_EQ(ParseNumberRanges("-9223372036854775808-3", 1, 30, 1, item), kBadNumberRange);
    EXPECT_EQ(PermissionTextToMask("1-3;5"), 23);
    EXPECT_EQ(PermissionTextToMask("31"), 0);
    EXPECT_THROW(PermissionTextToMask("x"), EDataSetError);
    EXPECT_THAT(SplitSemicolonList("a; ;\"b;c\""), ElementsAre("a", "b;c"));
    EXPECT_EQ(JoinSemicolonList({"a", "b;c"}), "a;\"b;c\"");
    EXPECT_EQ(JoinSemicolonList({"a b", "say \"hi\""}), "a b;\"say \"\"hi\"\"\"");
    EXPECT_EQ(JoinSemicolonList({""}), "\"\"");
}

TEST(BackupNames, NameIsMadeValidAndGetsItsExtensionOnlyWithAStamp) {
    EXPECT_EQ(MakeBackupFileName("", "a/b", "", ".zip", "/tmp"), "/tmp/a_b");
    EXPECT_EQ(MakeBackupFileName("pre", "plant", "2021_12_31_2359", ".zip", "/tmp/"),
              "/tmp/pre_plant_2021_12_31_2359.zip");
}

TEST(BackupDescription, IsReadFromThePackageWhenItsFilesAreThere) {
    const ScratchFolder folder;
    const auto package = [&](std::string_view ini, bool withDatabase) {
        std::filesystem::remove_all(folder.Path() / "in");
        EnsureFolder(folder.Path() / "in");
        EXPECT_TRUE(ReplaceFile(folder.Path() / "in" / "backup.ini", ini));
        TZipWriter writer{folder.Path() / "in"};
        writer.Add(folder.Path() / "in" / "backup.ini");
        if (withDatabase) {
            EXPECT_TRUE(ReplaceFile(folder.Path() / "in" / "plant.fbk", "data"));
            writer.Add(folder.Path() / "in" / "plant.fbk");
        }
        writer.Save(folder.Path() / "backup.zip");
        return folder.Path() / "backup.zip";
    };
    const std::string ini =
        "[Backup]\r\nBackupFile=plant.fbk\r\nDateTime=31.12.2021 23:59:58\r\n[Database]\r\nProjectName=Plant\r\n"
        "DatabaseGUID={G}\r\nDatabaseType=1\r\nDriverName=Firebird Embedded\r\nDatabaseName=plant.fdb\r\n";
    BackupDescription description;
    EXPECT_EQ(ReadBackupDescription(package(ini, true), description), 1);
    EXPECT_EQ(description.projectName, "Plant");
    EXPECT_EQ(description.databaseName, "plant.fdb");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", description.backupTime), "2021-12-31 23:59:58");
    EXPECT_EQ(ReadBackupDescription(package(ini, false), description), -1);
    BackupDescription slashed;
    EXPECT_EQ(ReadBackupDescription(package(ReplaceStr(ini, "31.12.2021", "12/31/2021"), true), slashed), 1);
    EXPECT_EQ(slashed.backupTime, 0);
}

TEST(RecordRules, PercentTextsDeviceNamesAndAlphabets) {
    TClientDataSet rows;
    rows.SetProvider(std::make_shared<TDataSetProvider>(std::make_shared<MemoryTable>(
        std::vector<FieldDef>{{.name = "ID"}, {.name = "DEADBAND", .type = FieldType::Float}}, std::vector<Record>{})));
    rows.Open();
    TField& deadband = rows.FieldByName("DEADBAND");
    const struct {
        std::string_view typed;
        std::string stored;
    } kCases[] = {{"15%", "15"}, {"15", "-15"}, {"0", "0"}, {"0%", "0"}, {"abc", "abc"}};
    for (const auto& [typed, stored] : kCases) EXPECT_EQ(TextToPercentValue(deadband, typed), stored) << typed;
    EXPECT_THROW(TextToPercentValue(deadband, "150%"), EDataSetError);
    // A field without a label is named by its field name.
    try {
        CheckNonNegativeFieldText(deadband, "-5");
        ADD_FAILURE() << "a negative number passed";
    } catch (const EDataSetError& error) {
        EXPECT_EQ(std::string{error.what()},
                  "-5 - недопустимое значение для поля \"DEADBAND\". Значение не может быть меньше 0"_cp);
    }
    EXPECT_NO_THROW(CheckNonNegativeFieldText(deadband, "1.5"));
    rows.Append();
    deadband.SetValue(15.0);
    EXPECT_EQ(PercentValueToText(deadband), "15%");
    deadband.SetValue(-15.0);
    EXPECT_EQ(PercentValueToText(deadband), "15");

    EXPECT_EQ(DeviceDisplayName("", "COM", 1, 3, ""), "COM (3)");
    EXPECT_EQ(DeviceDisplayName("", "COM", 0, 3, ""), "COM");
    EXPECT_EQ(DeviceDisplayName("", "TCP", 2, 0, "10.0.0.1"), "TCP (10.0.0.1)");
    EXPECT_FALSE(HasMixedAlphabets("Насос 1"_cp));
    EXPECT_FALSE(HasMixedAlphabets("pump 1"));
    EXPECT_TRUE(HasMixedAlphabets("Насос A"_cp));
}

}  // namespace
}  // namespace velmora
