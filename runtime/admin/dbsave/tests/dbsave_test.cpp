#include <gmock/gmock.h>
#include <sys/resource.h>

#include <set>

#include "core/shm/blob_area.h"
#include "core/tests/scratch_runtime.h"
#include "runtime/admin/dbsave/reader.h"
#include "runtime/admin/dbsave/restore.h"
#include "runtime/admin/dbsave/writer.h"
#include "tests/support/log_capture.h"
#include "tests/support/node/applied_project.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;

NodeConfig SmallPlant() {
    NodeConfig config;
    config.timeZone = "MSK-3";
    config.AddPoint("Level");
    config.AddProgram("Main", AsBytes("image"));
    config.AddScheme("Empty", "");
    config.AddScheme("Tank", "source");
    return config;
}

class Dbsave : public testing::Test {
protected:
    bool Save(DbsaveMode mode = DbsaveMode::Update) { return SaveDbsave(owner, project.Tables(), mode); }

    bool Restore() {
        restored.emplace(LimitsOf(*project.Tables().header));
        return RestoreDbsave(owner, restored->Tables());
    }

    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& file : fs::directory_iterator{owner.folder}) names.insert(file.path().filename());
        return names;
    }

    void FlipByte(std::string_view name, std::size_t offset) const {
        std::string content = ReadWholeFile(owner.folder / name).value();
        content.at(offset) ^= 1;
        ASSERT_TRUE(ReplaceFile(owner.folder / name, content));
    }

    LogCapture log{kLogDebug};
    ScratchFolder folder;
    NodeConfig config = SmallPlant();
    AppliedProject project{config};
    DbsaveOwner owner{folder / "node.1", config.projectGuid, 1};
    std::optional<PrivateConfSegment> restored;
};

TEST_F(Dbsave, RestoresWhatWasSavedAndLetsItBeBrowsed) {
    ASSERT_TRUE(Save());
    EXPECT_THAT(Files(), ElementsAre("db000001.t08", "db000001.t09", "db000002.t09", "dbsave.bin"));
    const std::string content = ReadWholeFile(owner.File()).value();
    EXPECT_EQ(content.substr(0, 4), "DBS4");
    EXPECT_EQ(content.substr(928 + 492 + 280, 5), "Level");
    EXPECT_EQ(ReadWholeFile(owner.folder / "db000001.t08").value().substr(84), "image");

    ASSERT_TRUE(Restore()) << log.Text();
    const TablePointers& conf = restored->Tables();
    EXPECT_EQ(conf.points[1].pointName.View(), "Level");
    EXPECT_EQ(AsText(BmGetData(conf.schemeBlobs, 2)), "source");
    EXPECT_EQ(conf.header->timeZone.View(), "MSK-3");
    EXPECT_EQ(conf.header->lastApplyGuid, project.Tables().header->lastApplyGuid);

    const std::optional<Bytes> points = DbsaveFile::Open(owner.File()).value().ReadTable(ConfTable(TableFlags::Points));
    EXPECT_TRUE(std::ranges::equal(points.value(), std::as_bytes(conf.points)));
}

TEST_F(Dbsave, UpdateTouchesOnlyChangedFilesAndRemovesStaleOnes) {
    ASSERT_TRUE(Save());
    fs::create_hard_link(owner.File(), folder / "first.bin");
    ASSERT_TRUE(Save());
    EXPECT_TRUE(fs::equivalent(owner.File(), folder / "first.bin"));

    fs::create_hard_link(owner.folder / "db000001.t08", folder / "first.t08");
    for (const char* name : {"db000099.t10", "db000007.t08.new", "dboper.bin"}) ReplaceFile(owner.folder / name, "x");
    FlipByte("db000002.t09", sizeof(DbsaveBlobHeader));
    NodeConfig::Remove(config.Get<SchemeRecord>(1));
    config.Get<PointRecord>(1).pointName = "Flow";
    project.Apply(config);
    ASSERT_TRUE(Save());

    EXPECT_THAT(Files(), ElementsAre("db000001.t08", "db000002.t09", "dboper.bin", "dbsave.bin"));
    EXPECT_TRUE(fs::equivalent(owner.folder / "db000001.t08", folder / "first.t08"));
    ASSERT_TRUE(Restore()) << log.Text();
    EXPECT_EQ(restored->Tables().points[1].pointName.View(), "Flow");
}

TEST_F(Dbsave, ForeignOrDamagedFileIsRefusedWithItsReason) {
    const std::pair<std::function<void()>, std::string_view> cases[] = {
        {[&] { fs::remove(owner.File()); }, "Unable to open file"},
        {[&] { fs::resize_file(owner.File(), 100); }, "Unable to read header from file"},
        {[&] { FlipByte(kDbsaveFileName, 3); }, "(found DBS5, required DBS4)"},
        {[&] { FlipByte(kDbsaveFileName, 500); }, "\" is corrupt"},
        {[&] { fs::resize_file(owner.File(), 2000); }, "Wrong size of file"},
        {[&] { owner.nodeId = 2; }, "Unknown Node ID of file"},
        {[&] { owner.projectGuid = "{other}"; }, "Unknown Project GUID of file"},
    };
    for (const auto& [damage, reason] : cases) {
        ASSERT_TRUE(Save(DbsaveMode::Anew));
        damage();
        const LogCapture refusal;
        EXPECT_FALSE(ReadDbsaveLimits(owner));
        EXPECT_FALSE(Restore());
        EXPECT_THAT(refusal.Text(), HasSubstr(std::string{reason}));
    }
}

TEST_F(Dbsave, DamageCostsOnlyItsTableWhichStaysErased) {
    ASSERT_TRUE(Save());
    FlipByte(kDbsaveFileName, sizeof(DbsaveHead) + 1000);
    fs::remove(owner.folder / "db000002.t09");

    EXPECT_FALSE(Restore());
    EXPECT_THAT(log.Text(), HasSubstr("CFG_POINTS table data in file"));
    const std::optional<DbsaveFile> file = DbsaveFile::Open(owner.File(), &owner);
    ASSERT_TRUE(file);
    for (const TableFlags erased : {TableFlags::Points, TableFlags::Schemes}) {
        const ConfTableView table{restored->Tables(), ConfTable(erased)};
        EXPECT_EQ(table.Idno(), kErasedIdno);
        EXPECT_EQ(int{table.Key(1).no}, 0);
        EXPECT_EQ(int{file->Entry(table.desc).idno}, kErasedIdno);
    }
    EXPECT_EQ(AsText(BmGetData(restored->Tables().programBlobs, 1)), "image");
}

TEST_F(Dbsave, FullDiskLeavesTheOldCopyWhole) {
    ASSERT_TRUE(Save());
    const std::set<std::string> before = Files();
    config.SetBlob(config.Get<ProgramRecord>(1), AsBytes("new image"));
    project.Apply(config);

    const ChildProcess saver = ChildProcess::Fork([&] {
        const rlimit roomForBlobsOnly{4096, 4096};
        std::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &roomForBlobsOnly);
        return Save(DbsaveMode::Anew) ? 0 : 1;
    });
    EXPECT_EQ(saver.Wait(), 1);
    EXPECT_EQ(Files(), before);
    ASSERT_TRUE(Restore());
    EXPECT_EQ(AsText(BmGetData(restored->Tables().programBlobs, 1)), "image");
}

TEST_F(Dbsave, KillDuringASaveLeavesAUsableCopy) {
    constexpr int kKills = 30;
    ASSERT_TRUE(Save());
    for (int kill = 0; kill < kKills; ++kill) {
        config.AddScheme("Added", std::to_string(kill));
        project.Apply(config);
        ASSERT_TRUE(KillWhileRunning([&](const std::function<void()>& running) {
            const std::jthread laterEachTime{[&] {
                std::this_thread::sleep_for(kill * std::chrono::microseconds{400});
                running();
            }};
            while (Save(kill % 2 ? DbsaveMode::Anew : DbsaveMode::Update)) {
                config.Get<PointRecord>(1).startValue += 1;
                project.Apply(config);
            }
            return 1;
        }));
        ASSERT_TRUE(Restore()) << log.Text();
        EXPECT_EQ(restored->Tables().points[1].pointName.View(), "Level");
    }
}

}  // namespace
}  // namespace velmora
