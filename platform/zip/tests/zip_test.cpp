#include <gtest/gtest.h>

#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/zip/zip_file.h"
#include "tests/support/child_process.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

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

}  // namespace
}  // namespace velmora
