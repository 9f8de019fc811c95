// Loads from a scripted server, which answers from rows unless a test gives it another reply.
#include <gmock/gmock.h>

#include <climits>

#include "core/shm/blob_area.h"
#include "platform/os/files.h"
#include "runtime/admin/loader/configuration.h"
#include "runtime/admin/protocol/frames.h"
#include "tests/support/log_capture.h"
#include "tests/support/node/applied_project.h"
#include "tests/support/node/row_server.h"
#include "tests/support/node/table_reply.h"
#include "tests/support/sandbox.h"
#include "tests/support/wait_until.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

constexpr std::string_view kPointsQuery = "CFG_POINTS_A";

NodeConfig SmallPlant() {
    NodeConfig config;
    config.timeZone = "MSK-3";
    config.AddTask(4);
    PointRecord& level = config.AddInput("Level", TBasicType::Real, config.AddChain({{1, 2, "A=1"}, {3, "four"}}));
    level.flags = PointFlags::Archive | PointFlags::MonoB;
    config.AddPoint("Spare");
    config.AddCondition(config.AddEvent("High", EventType::Limit, level), ConditionType::H, 80.5);
    config.AddProgram("Main", AsBytes(std::string(20'000, 'p')));
    config.AddScheme("Tank", "source");
    config.Add<UserRecord>().flags = UserFlags::Disabled;
    return config;
}

template <class... Pieces>
Bytes Raw(Pieces... pieces) {
    Bytes bytes;
    (ByteWriter{bytes}.Write(pieces), ...);
    return bytes;
}

Bytes Head(ConfTableInfo info) {
    return Raw(ConfFrame{ConfCommand::Table}, info);
}

TableReply PointsWith(std::vector<ConfFieldHead> more = {}) {
    more.insert(more.begin(), {IntColumn("POINT_NO"), IntColumn("POINT_ID"), IntColumn("IDNO")});
    return TableReply{more};
}

Bytes LimitReply(int table, int maxRows) {
    return TableReply{{IntColumn("TABLE_ID"), TextColumn("TABLE_NAME"), IntColumn("MAX_ROWS")}}
        .Row({table, "", maxRows})
        .Frame();
}

class Loading : public testing::Test {
protected:
    Loading() {
        root->admId = 1;
        root->projectServers = "127.0.0.1";
        root->projectGuid = config.projectGuid;
        root->nodeId = config.NodeId();
        root->dataDir = home.Path().string();
        Restart();
    }

    // As a new administrator's loader, with nothing in memory.
    void Restart() {
        view.Close();
        loader.emplace(*root, timeouts);
    }

    LoadOutcome Load() {
        const LoadOutcome outcome = loader->Load(kNoDescriptor);
        if (outcome.loaded) view.Open();
        return outcome;
    }

    void ReplyTo(std::string_view query, Bytes reply) {
        const std::scoped_lock lock{mutex};
        scriptedQuery = query;
        scriptedReply = std::move(reply);
    }

    Bytes Answer(ConfCommand command, std::string_view sql) {
        const std::scoped_lock lock{mutex};
        const bool scripted = !scriptedQuery.empty() && sql.find(scriptedQuery) != sql.npos;
        return scripted ? scriptedReply : project.Answer(command, sql);
    }

    void ExpectSameAsProject() const {
        for (const ConfTableDesc& desc : kConfTables) {
            const ConfTableView loaded{view.Conf(), desc};
            const ConfTableView applied{project.Tables(), desc};
            for (int number = 1; number < applied.Capacity(); ++number) {
                ASSERT_EQ(int{loaded.Key(number).no}, int{applied.Key(number).no}) << desc.keyName;
                if (applied.Key(number).no == 0) continue;
                EXPECT_EQ(AsText(loaded.Record(number)), AsText(applied.Record(number))) << desc.keyName;
                EXPECT_EQ(AsText(BmGetData(loaded.blobs, number)), AsText(BmGetData(applied.blobs, number)));
            }
        }
        EXPECT_EQ(view.Conf().header->timeZone.View(), config.timeZone);
    }

    ScopedHome home;
    LogCapture log{kLogDebug};
    NodeConfig config = SmallPlant();
    AppliedProject project{config};
    std::unique_ptr<RootEntry> root = std::make_unique<RootEntry>();
    ConfTimeouts timeouts;
    std::optional<LoadedConfiguration> loader;
    LoaderSegments view{*root};

    std::mutex mutex;
    std::string scriptedQuery;
    Bytes scriptedReply;
    RowServer server{"127.0.0.1", [this](ConfCommand command, std::string_view sql) { return Answer(command, sql); }};
};

TEST(ServerList, TakesTheFirstWordOfEachEntry) {
    EXPECT_THAT(SplitServerList(" srv1, srv2\t,,srv3 backup,srv4"), ElementsAre("srv1", "srv2", "srv3", "srv4"));
    EXPECT_THAT(SplitServerList(" , "), ElementsAre());
}

TEST_F(Loading, FirstLoadTakesEverythingFromTheFirstServerThatAnswers) {
    root->projectServers = "127.0.0.2, 127.0.0.1";
    const LoadOutcome outcome = Load();

    ASSERT_TRUE(outcome.loaded) << log.Text();
    EXPECT_TRUE(outcome.serverUnreachable);
    EXPECT_THAT(outcome.firstError, HasSubstr("Unable to connect to project server 127.0.0.2. Error code 10061."));
    ExpectSameAsProject();
    EXPECT_THAT(log.Text(), HasSubstr("Updating CFG Programs blob 1 data, offset 16384, 3616 bytes"));
    EXPECT_EQ(view.Conf().header->lastApplyTables.Bits(), 0x73FFCU);
    EXPECT_EQ(view.Conf().changes.points[view.Conf().points.size() - 2], std::ssize(view.Conf().points) - 1);
}

TEST_F(Loading, AfterARestartOnlyWhatChangedSinceTheCopyIsAskedFor) {
    ASSERT_TRUE(Load().loaded);
    loader->Save();
    Restart();
    ASSERT_TRUE(Load().loaded);
    EXPECT_THAT(log.Text(), HasSubstr("No changes found in project database"));

    NodeConfig::Remove(config.Get<PointRecord>(2));
    config.SetBlob(config.Get<SchemeRecord>(1), "new source");
    config.Get<ProgramRecord>(1).programName = "Renamed";
    project.Apply(config);
    Restart();
    const LogCapture update{kLogDebug};
    ASSERT_TRUE(Load().loaded);

    ExpectSameAsProject();
    EXPECT_THAT(update.Text(), HasSubstr("SELECT * FROM CFG_TASKS_A WHERE IDNO>1 AND NODE_ID=1"));
    EXPECT_THAT(update.Text(), Not(HasSubstr("WHERE PROGRAM_ID=")));
}

TEST_F(Loading, TableDamagedInTheCopyComesFromTheServer) {
    project.WriteCopy(home.Path());
    std::filesystem::remove(home.Path() / "db000001.t09");
    ASSERT_TRUE(Load().loaded);
    EXPECT_THAT(log.Text(), HasSubstr("CFG_SCHEMES_A WHERE IDNO>-1"));
    ExpectSameAsProject();
}

TEST_F(Loading, FailedUpdateIsNotSavedAndTheNextLoadCompletesIt) {
    timeouts.receive = std::chrono::milliseconds{500};
    project.WriteCopy(home.Path());
    root->projectServers = "";
    Restart();
    ASSERT_TRUE(Load().loaded);

    root->projectServers = "127.0.0.1";
    config.SetBlob(config.Get<SchemeRecord>(1), "new source");
    project.Apply(config);
    Bytes cutShort = BlobReply("SRC", AsBytes("new source"));
    cutShort.pop_back();
    ReplyTo("SCHEME_ID=", cutShort);
    EXPECT_FALSE(Load().loaded);
    loader->Save();
    EXPECT_THAT(log.Text(), HasSubstr("No configuration loaded, nothing to save"));

    ReplyTo("", {});
    ASSERT_TRUE(WaitUntil([&] { return Load().loaded; }));
    ExpectSameAsProject();
}

TEST_F(Loading, UnknownApplyReloadsEverythingEvenIfAnotherLoadComesBeforeTheSwitchIn) {
    project.WriteCopy(home.Path());
    project.ForgetHistory();
    project.Apply(config);
    ASSERT_TRUE(Load().loaded);
    EXPECT_THAT(log.Text(), HasSubstr("The configuration will be completely reloaded"));

    ASSERT_TRUE(Load().loaded);
    EXPECT_EQ(view.Conf().changes.media[0], 1);
    loader->Save();
    ASSERT_TRUE(Load().loaded);
    EXPECT_EQ(view.Conf().changes.media[0], 0);
}

TEST_F(Loading, RaisedLimitsNeedARestart) {
    ASSERT_TRUE(Load().loaded);
    ReplyTo("SYS_MAX_ROWS", LimitReply(TableNumber(TableFlags::Points), 500));
    const LoadOutcome outcome = Load();
    EXPECT_FALSE(outcome.loaded);
    EXPECT_EQ(outcome.firstError, "Points table size does not match database (SHM 34 records, database 500 records)");
}

TEST_F(Loading, ColumnsAreMatchedByNameTypeAndSize) {
    const ConfFieldHead mono{"F_AB_MONO", ConfFieldType::Int16, 2};
    const ConfFieldHead narrow{"NODE_NO", ConfFieldType::Int32, 2};
    ReplyTo(kPointsQuery,
            PointsWith({IntColumn("UNKNOWN"), TextColumn("POINT_NAME", 4), TextColumn("EU_UNITS", 40),
                        TextColumn("EU_FORMAT", 0), TextColumn("IO_TYPE"), narrow, mono, IntColumn("STAT_FALSE_SET")})
                .Row({1, 7, 1, 99, "Level", "0123456789abcdefgh", "", "1", 5, 1, 0x1003F})
                .Frame());
    ASSERT_TRUE(Load().loaded) << log.Text();

    const PointRecord& point = view.Conf().points[1];
    EXPECT_EQ(point.pointName.View(), "Lev");
    EXPECT_EQ(point.euUnits.View(), "0123456789abcde");
    EXPECT_EQ(point.flags, PointFlags::MonoA);
    EXPECT_EQ(point.statFalseSet.Bits(), 0x3F);
    EXPECT_EQ(point.statFalseClr.Bits(), 0);
    EXPECT_EQ(int{point.nodeNo}, 0);
    EXPECT_THAT(log.Text(), HasSubstr("field IO_TYPE type mismatch (required 496, found 452), field ignored"));
    EXPECT_THAT(log.Text(), HasSubstr("field NODE_NO size mismatch (required 4, found 2), field ignored"));
}

TEST_F(Loading, TablesNewerThanTheDatabaseAreSkipped) {
    ReplyTo("SYS_VERSION_INFO", DatabaseInfoReply(config.projectGuid, "4.0.30"));
    ASSERT_TRUE(Load().loaded);
    EXPECT_THAT(log.Text(),
                HasSubstr("Table CFG_ARCHIVES is not supported, required database version 4.0.33 or above"));
    EXPECT_EQ(int{view.Conf().users[1].userNo}, 0);
    EXPECT_EQ(int{view.Conf().schemes[1].schemeNo}, 1);
}

TEST_F(Loading, HostileReplyIsRefusedWithItsMessageAndTheCopyServes) {
    const ConfCommand failed{Underlying(ConfCommand::Table) | kConfErrorBit};
    const struct {
        std::string_view query;
        Bytes reply;
        std::string message;
    } cases[] = {
        {kPointsQuery, ConfErrorReply(ConfCommand::Table, std::string(300, 'e')), std::string(255, 'e')},
        {kPointsQuery, Raw(ConfFrame{failed, 300}), "error string is too large (300 bytes)"},
        {kPointsQuery, Raw(ConfFrame{failed, -1}), "error string is too large (-1 bytes)"},
        {kPointsQuery, ConfBareFrame(ConfCommand::Close), "Unexpected reply 112"},
        {kPointsQuery, Head({0, 1, 4}), "header has no fields (0)"},
        {kPointsQuery, Head({1, -1, 4}), "record count is less then 0 (-1)"},
        {kPointsQuery, Head({1, 1, -4}), "record size is less then 0 (-4)"},
        {kPointsQuery, Head({1, 1, 8193}), "record size is too large (found 8193, allowed 8192)"},
        {kPointsQuery, Head({INT_MAX, 1, 4}), "header size is too large"},
        {kPointsQuery, PointsWith({TextColumn("POINT_NAME", -8)}).Frame(), "does not match header fields size"},
        {kPointsQuery, TableReply{{IntColumn("POINT_NO")}}.Frame(), "Missing required field POINT_ID for table"},
        {kPointsQuery, PointsWith().Row({35, 1, 1}).Frame(), "record 35 is out of limits (allowed 1 to 35)"},
        {kPointsQuery, PointsWith().Row({-1, 1, 1}).Frame(), "record -1 is out of limits"},
        {"SCHEME_ID=", BlobReply("SRC", Bytes(300'000)), "Unable to update CFG Schemes blob 1, size 300000 bytes"},
        {"SYS_MAX_ROWS", LimitReply(2, INT_MAX), "limits are too large"},
        {"SYS_MAX_ROWS", LimitReply(2, 9'000'000), "limits are too large"},
        {"SYS_MAX_ROWS", LimitReply(208, INT_MAX), "limits are too large"},
        {"SYS_VERSION_INFO", DatabaseInfoReply("{other}", "4.0.55"), "Project database fake detected"},
        {"SYS_VERSION_INFO", DatabaseInfoReply(config.projectGuid, "4.0.9"), "version 4.0.9 is not supported"},
        {"WHERE NODE_ID=", TableReply{ConfTable(TableFlags::Nodes)}.Frame(), "(ID 1) was not found in the project"},
    };
    project.WriteCopy(home.Path());
    config.Get<PointRecord>(1).pointName = "Changed";
    config.SetBlob(config.Get<SchemeRecord>(1), "new source");
    project.Apply(config);

    for (const auto& [query, reply, message] : cases) {
        Restart();
        ReplyTo(query, reply);
        const LoadOutcome outcome = Load();
        EXPECT_THAT(outcome.firstError, HasSubstr(message));
        ASSERT_TRUE(outcome.loaded) << message;
        EXPECT_EQ(view.Conf().points[1].pointName.View(), "Level") << message;
    }
}

TEST_F(Loading, RetainedPointsComeOnlyFromTheOwnNodesSoundRecords) {
    const auto writeMedium = [&](int nodeId) {
        DboperHandle medium;
        DboperHeader header;
        ASSERT_GE(DboperCreate(DboperType::File, home.Path() / kDboperFileName, 3, medium), 0);
        DboperReadHead(medium, header);
        header.projectGuid = config.projectGuid;
        header.nodeId = nodeId;
        header.crc32 = DboperHeaderCrc(header);
        DboperWriteHead(medium, header);
        DboperWritePoint(medium, 1, DboperFlags::Value, {.pointId = 1}, {.value = 5});
        DboperWrite(medium, 2, {.crc16 = 1, .flags = DboperFlags::Value, .value = 6});
    };
    const auto retainedAfterLoad = [&] {
        std::vector<int> numbers;
        std::vector<DboperRecord> records;
        Restart();
        Load();
        DboperExport(view.RetentionImage(), DboperFilter::All, numbers, records);
        return numbers;
    };
    root->dboperType = DboperType::Detect;
    writeMedium(config.NodeId());
    EXPECT_THAT(retainedAfterLoad(), ElementsAre(1));
    EXPECT_THAT(log.Text(), HasSubstr("Retained point 2 in NVRAM is corrupt, point discarded"));

    writeMedium(config.NodeId() + 1);
    EXPECT_THAT(retainedAfterLoad(), ElementsAre());
    EXPECT_THAT(log.Text(), HasSubstr("NVRAM contains data from another node"));
}

TEST(QueryTexts, OverridesGoByExactNameAndAGuidCannotLeaveItsQuotes) {
    const LogCapture log;
    const ScratchFolder folder;
    ReplaceFile(folder / "dbtables.cfg", "[SQL]\nCheckNode=SELECT $(NODE_ID), $(NODE_ID)\ntablesizes=SELECT 1\n");
    ConfQueryTexts texts;
    texts.ReadOverrides(folder / "dbtables.cfg");

    EXPECT_EQ(texts.Expand(kCheckNodeQuery, {.nodeId = 7}), "SELECT 7, 7");
    EXPECT_EQ(texts.Expand(kTableSizesQuery, {}), "SELECT * FROM SYS_MAX_ROWS");
    EXPECT_EQ(texts.Expand(kCheckApplyQuery, {.applyGuid = "a') --"}), "SELECT * FROM PROC_APPLY_CHECK('a'') --')");
}

}  // namespace
}  // namespace velmora
