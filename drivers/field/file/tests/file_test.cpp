// The CSV reader by tables, and a folder whose files are read oldest first and deleted.
#include <gmock/gmock.h>

#include <fstream>
#include <tuple>

#include "core/errors/errors.h"
#include "core/time/date_time.h"
#include "drivers/field/file/file.h"
#include "tests/support/sandbox.h"
#include "tests/support/wait_until.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

TEST(Csv, ReadsTypedCellsRowByRow) {
    const CsvTable table = CsvParse("1;2.5;abc\r\n;7\r\n\r\n", ';');
    ASSERT_EQ(table->rows, 2);
    ASSERT_EQ(table->cols, 3);
    const std::pair<int, double> expected[] = {{2, 1}, {3, 2.5}, {-1, 0}, {0, 0}, {2, 7}, {0, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(table->cells[i].type, expected[i].first) << i;
        if (expected[i].first > 0) {
            EXPECT_EQ(table->cells[i].value, expected[i].second) << i;
        }
    }
    const CsvTable quoted = CsvParse("\"a;\"\"b\";010;0x10", ';');
    EXPECT_EQ(quoted->cols, 3);
    EXPECT_EQ(quoted->cells[1].value, 8) << "octal";
    EXPECT_EQ(quoted->cells[2].value, 16);
    EXPECT_EQ(CsvValueToStr(2.5, kCsvReal, ';', 32), "2.5");
    EXPECT_EQ(CsvValueToStr(4.5, kCsvDateTime, ';', 64).front(), '"');
}

TEST(Csv, AFileWhoseTableWouldNotFitIsRefusedNotAllocated) {
    // One line of 100000 fields and 100000 short lines: ten billion cells from a file of 300 KB.
    const ScratchFolder folder;
    constexpr int kMany = 100000;
    std::string text(kMany, ';');
    text += '\n';
    for (int i = 0; i < kMany; ++i) text += "1\n";
    EXPECT_EQ(CsvParse(text, ';'), nullptr);
    std::ofstream{folder / "wide.csv"} << text;
    CsvTable table;
    EXPECT_EQ(CsvReadFile((folder / "wide.csv").string(), ';', table), -1);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kENOMEM));
    EXPECT_EQ(table, nullptr);
}

TEST(FileLine, TakesFilesOldestFirstAndDeletesThem) {
    const ScratchFolder folder;
    const auto put = [&](std::string_view name, std::string_view text, int age) {
        std::ofstream{folder / name} << text;
        fs::last_write_time(folder / name, fs::file_time_type::clock::now() - std::chrono::hours{age});
    };
    put("b.csv", "2;2\n", 2);
    put("a.csv", "1;1\n", 1);
    put("c.txt", "3\n", 3);
    FileLineOptions options{.scanDelay = 50, .timeSource = FileTimeSource::Modification, .delimiter = ';'};
    const int line = FileCreateLine(0, (folder / "*.csv").string(), 1, options);
    ASSERT_GE(line, 0);
    int queued = 0;
    ASSERT_TRUE(WaitUntil([&] { return FileGetLineState(line, &queued) == 1 && queued == 2; }));
    std::vector<CsvTable> tables;
    ASSERT_EQ(FileLockData(line, tables, 512), 0);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0]->cells[0].value, 2) << "the older file";
    EXPECT_LT(tables[0]->time, tables[1]->time);
    EXPECT_FALSE(fs::exists(folder / "a.csv"));
    EXPECT_TRUE(fs::exists(folder / "c.txt"));
    FileReleaseData(line, tables);
    FileDeleteLine(line);
}

TEST(FileLine, AFileWhoseNameIsNoTimeIsSetAsideUnread) {
    const ScratchFolder folder;
    std::ofstream{folder / "2026-12-28_10-30-00.csv"} << "1\n";
    std::ofstream{folder / "report.csv"} << "2\n";
    FileLineOptions options{.scanDelay = 50,
                            .timeSource = FileTimeSource::Name,
                            .dateFormat = "yyyy/mm/dd",
                            .dateSeparator = '-',
                            .timeSeparator = '-',
                            .timeSpace = '_',
                            .delimiter = ';'};
    const int line = FileCreateLine(0, (folder / "*.csv").string(), 1, options);
    ASSERT_GE(line, 0);
    int queued = 0;
    ASSERT_TRUE(WaitUntil([&] { return FileGetLineState(line, &queued) == 1 && queued == 1; }));
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(folder / "report.csv.err"); }));
    std::vector<CsvTable> tables;
    ASSERT_EQ(FileLockData(line, tables, 512), 0);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0]->cells[0].value, 1);
    const DtRecord time = DtDecodeDateTime(tables[0]->time);
    EXPECT_EQ(std::make_tuple(time.year, time.month, time.day, time.hour, time.minute),
              std::make_tuple(2026, 12, 28, 10, 30))
        << "from the name";
    FileDeleteLine(line);
}

}  // namespace
}  // namespace velmora
