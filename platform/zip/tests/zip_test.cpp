#include <gtest/gtest.h>

#include "platform/base/exception.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/zip/zip_file.h"
#include "platform/zip/zip_format.h"
#include "tests/support/child_process.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

template <class Record>
std::string BytesOf(const Record& record) {
    return {reinterpret_cast<const char*>(&record), sizeof record};
}

// Stored entries written by hand, so that a test can give a header what the writer never would.
struct HandEntry {
    std::string name;
    std::string data;
    std::string extra{};
    std::uint32_t shownSize = 0;  // what the 32-bit size fields say; the data's size when 0
};

std::string HandArchive(const std::vector<HandEntry>& entries, std::string_view zip64End = {}) {
    std::string local, central;
    for (const HandEntry& entry : entries) {
        const std::uint32_t size = entry.shownSize != 0 ? entry.shownSize : entry.data.size();
        const zip::EntryFields fields{.method = zip::kStored,
                                      .crc = zip::UpdateCrc(0, AsBytes(entry.data)),
                                      .compressedSize = size,
                                      .size = size,
                                      .nameLength = static_cast<std::uint16_t>(entry.name.size()),
                                      .extraLength = static_cast<std::uint16_t>(entry.extra.size())};
        local += BytesOf(zip::TZipLocalFileHeader{.entry = fields}) + entry.name + entry.extra + entry.data;
        zip::EntryFields listed = fields;
        listed.extraLength = 0;
        central += BytesOf(zip::TZipCentralFileHeader{.entry = listed}) + entry.name;
    }
    return local + central + std::string{zip64End} + BytesOf(zip::TZipEndOfCentralDirectory{});
}

class Zip : public testing::Test {
protected:
    void Add(std::string_view name, std::string_view content) {
        ReplaceFile(folder / ToUtf8(name), content);
        writer.Add(folder / ToUtf8(name));
    }

    const ScratchFolder folder;
    const std::filesystem::path archive = folder / "archive.zip";
    const std::filesystem::path output = folder / "out/file";
    TZipWriter writer{folder.Path()};
};

TEST_F(Zip, KeepsSortedNamesAndContentAndStoresWhatDoesNotShrink) {
    const std::string large(300000, 'a');
    Add("Ёлка.txt"_cp, large);
    Add("b", "tiny");
    Add("A", "");
    writer.Comment = "comment";
    writer.Save(archive);

    const TZipReader reader{archive};
    const std::vector<ZipEntry>& entries = reader.Entries();
    ASSERT_EQ(entries.size(), 3U);
    EXPECT_EQ(entries[2].name, "Ёлка.txt"_cp);
    EXPECT_EQ(entries[1].method, 0);
    EXPECT_EQ(reader.Comment(), "comment");
    reader.Extract(entries[0], output);
    EXPECT_FALSE(exists(output));
    reader.Extract(entries[2], output);
    EXPECT_EQ(ReadWholeFile(output), large);
    EXPECT_NE(ReadWholeFile(archive)->find("\xF0\xAB\xAA\xA0.txt"), std::string::npos);
    EXPECT_EQ(RunProgram({"unzip", "-t", archive}).exitCode, 0);
}

TEST_F(Zip, AFailureOrAnAbortLeavesNoFile) {
    EXPECT_THROW(writer.Add(folder / "../outside"), EZipError);
    Add("a", "tiny");
    writer.Save(archive);
    const TZipReader reader{archive};
    ZipEntry damaged = reader.Entries().at(0);
    ++damaged.crc;
    EXPECT_THROW(reader.Extract(damaged, output), EZipError);
    EXPECT_FALSE(exists(output));

    writer.OnProgress = [](std::uint64_t) { Abort(); };
    EXPECT_THROW(writer.Save(archive), EAbort);
    EXPECT_FALSE(exists(archive));
}

TEST_F(Zip, ReadsFromTheStartAndTakesZip64SizesFromTheLocalExtraField) {
    ReplaceFile(archive, "PK\x05\x07" + HandArchive({}));
    EXPECT_THROW(TZipReader{archive}, EZipError);
    ReplaceFile(archive, HandArchive({}));
    EXPECT_EQ(TZipReader{archive}.Count(), 0);

    const std::string data = "twelve bytes";
    const std::string zip64 = BytesOf(zip::Zip64Extra{.size = data.size(), .compressedSize = data.size()});
    zip::TZip64EndOfCentralDirectory end64{};
    end64.restSize += 4;
    const std::string extensible = BytesOf(end64) + "more" + BytesOf(zip::Zip64Locator{});
    ReplaceFile(archive,
                HandArchive({{.name = "big", .data = data, .extra = zip64, .shownSize = zip::kSeeZip64}, {"b", "x"}},
                            extensible));
    const TZipReader reader{archive};
    ASSERT_EQ(reader.Count(), 2);
    EXPECT_EQ(reader.Entries()[0].size, data.size());
    reader.Extract(0, output);
    EXPECT_EQ(ReadWholeFile(output), data);
    EXPECT_EQ(reader.IndexOf("b"), 1);
}

TEST_F(Zip, AnEntryByIndexGoesToItsFileOrUnderItsFolder) {
    ReplaceFile(archive,
                HandArchive({{"backup.ini", "[Backup]"}, {"dir/", ""}, {"dir/empty", ""}, {"a/b.fbk", "fbk"}}));
    TZipReader reader{archive};
    EXPECT_EQ(reader.IndexOf("Backup.ini"), -1);
    std::vector<std::filesystem::path> told;
    reader.OnExtractFile = [&](int, const std::filesystem::path& target) { told.push_back(target); };

    const std::filesystem::path into = folder / "into/";
    for (int index = 0; index < reader.Count(); ++index) reader.Extract(index, into);
    EXPECT_EQ(ReadWholeFile(folder / "into/backup.ini"), "[Backup]");
    EXPECT_TRUE(is_directory(folder / "into/dir"));
    EXPECT_FALSE(exists(folder / "into/dir/empty"));
    EXPECT_EQ(ReadWholeFile(folder / "into/a/b.fbk"), "fbk");
    EXPECT_EQ(told.back(), folder / "into/a/b.fbk");
    reader.Extract(3, output);
    EXPECT_EQ(ReadWholeFile(output), "fbk");

    try {
        reader.Extract(4, into);
        FAIL() << "an index out of range was taken";
    } catch (const EZipError& error) {
        EXPECT_STREQ(error.what(), "Индекс файла в ZIP-архиве вышел за границы (4)"_cp);
    }
}

TEST_F(Zip, AnAbortedExtractionReturnsQuietlyAndLeavesNoFile) {
    std::string noise(300000, '\0');
    std::uint32_t seed = 1;
    for (char& c : noise) c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 24);
    Add("large", noise);  // does not shrink, so it is read in several blocks
    writer.Save(archive);
    TZipReader reader{archive};
    reader.OnProgress = [&](int, std::uint64_t done, std::uint64_t total) {
        EXPECT_LE(done, total);
        reader.Aborted = true;
    };
    reader.Extract(0, output);
    EXPECT_FALSE(exists(output));
}

}  // namespace
}  // namespace velmora
