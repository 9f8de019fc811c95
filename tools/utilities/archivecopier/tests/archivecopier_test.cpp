#include <gmock/gmock.h>

#include "runtime/link/testing/linked_nodes.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class ArchiveCopier : public testing::Test {
protected:
    void Put(const std::filesystem::path& name) const {
        ASSERT_TRUE(EnsureFolder((source / name).parent_path()) && ReplaceFile(source / name, name.string()));
    }

    const ScratchFolder scratch;
    const std::filesystem::path source = scratch / "from";
    const std::filesystem::path destination = scratch / "to";
};

TEST_F(ArchiveCopier, FileBeingWrittenHoldsUpOnlyTheLaterOnesOfItsKind) {
    for (const char* name : {"9.pnt", "10.pnt", "11.pnt", "10.cur", "data.pnt", "node/1.evt"}) Put(name);
    const Descriptor writer = OpenLockedFile(source / "10.pnt", FileAccess::Update);

    const ProgramResult run = RunProgram({"archivecopier", source, destination});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_THAT(run.output, HasSubstr("archivecopier: moved 3 of 5 files"));
    EXPECT_THAT(FileNames(source), ElementsAre("10.pnt", "11.pnt", "data.pnt", "node"));
    EXPECT_THAT(FileNames(destination), ElementsAre("10.cur", "9.pnt", "node"));
    EXPECT_EQ(ReadWholeFile(destination / "node/1.evt"), "node/1.evt");
}

TEST_F(ArchiveCopier, SourceSurvivesCopyingAndEveryFailure) {
    Put("1.pnt");
    EXPECT_EQ(RunProgram({"archivecopier", "-c", source, destination}).exitCode, 0);
    EXPECT_EQ(ReadWholeFile(destination / "1.pnt"), "1.pnt");

    const ProgramResult ontoItself = RunProgram({"archivecopier", source, source / "."});
    EXPECT_EQ(ontoItself.exitCode, 1);
    EXPECT_THAT(ontoItself.output, HasSubstr("unable to open file"));
    EXPECT_EQ(RunProgram({"archivecopier", source, destination / "1.pnt/below"}).exitCode, 1);
    EXPECT_EQ(RunProgram({"archivecopier", source}).exitCode, 1);
    EXPECT_EQ(ReadWholeFile(source / "1.pnt"), "1.pnt");
}

TEST_F(ArchiveCopier, ACopierKilledHalfWayLeavesNoFileThatLooksFinished) {
    const std::string content(16 << 20, 'r');
    ASSERT_TRUE(EnsureFolder(source) && ReplaceFile(source / "1.pnt", content));
    const std::filesystem::path copy = destination / "1.pnt";

    const ChildProcess copier{{"archivecopier", source, destination}};
    ASSERT_TRUE(WaitUntil([&] { return !FileNames(destination).empty() || !copier.IsRunning(); }));
    copier.Kill();
    std::error_code error;
    // Under its own name a copy is whole.
    const std::uintmax_t size = std::filesystem::file_size(copy, error);
    EXPECT_TRUE(error || size == content.size()) << size;

    EXPECT_EQ(RunProgram({"archivecopier", source, destination}).exitCode, 0);
    EXPECT_EQ(ReadWholeFile(copy), content);
    EXPECT_THAT(FileNames(destination), ElementsAre("1.pnt"));
    EXPECT_THAT(FileNames(source), ElementsAre());
}

}  // namespace
}  // namespace velmora
