// The archive reader against the real project server.
#include "desktop/common/client/archive/update_thread.h"
#include "desktop/common/client/tests/archive_rows.h"
#include "desktop/common/client/tests/running_service.h"
#include "platform/base/format.h"
#include "platform/firebird/engine.h"
#include "platform/firebird/statement.h"
#include "server/sql/day_tables.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using enum ArchiveRequestKind;

constexpr double kDay = 45000;
constexpr double kZoneOffset = 0.25;  // of the project's zone, in days

// Writes down what it hears. Times are in days from kDay.
class Listener : public ArchiveReceiver {
public:
    std::vector<std::string> heard;
    bool idle = false;
    std::function<ReadAnswer()> afterSlice = [] { return ReadAnswer::GoOn; };

    void RequestStarted(ArchiveRequestKind kind) override { idle = kind == None; }
    void ReadFailed(const std::exception& error) override { heard.emplace_back(error.what()); }
    void CursorRead(const ArchiveCursor& cursor) override { heard.push_back(Format("depth %d", cursor.storeDepth)); }
    void EventStage(ReadStage stage) override { Note(stage); }
    ReadAnswer EventSlice(const ArchiveSlice& slice) override {
        Note(slice);
        return afterSlice();
    }

    void TableRead(ArchiveRequestKind, TClientDataSet* rows) override {
        heard.push_back(Format("%s %d", rows->Name, rows->RecordCount()));
    }

    ReadAnswer PointStage(std::int32_t, ReadStage stage) override {
        Note(stage);
        return ReadAnswer::GoOn;
    }

    ReadAnswer PointSlice(std::int32_t, const ArchiveSlice& slice) override {
        Note(slice);
        return afterSlice();
    }

private:
    void Note(ReadStage stage) { heard.emplace_back(std::array{"start", "end", "failure"}[static_cast<int>(stage)]); }

    void Note(const ArchiveSlice& slice) {
        std::string line = Format("#%d %g..%g:", slice.number, slice.start - kDay, slice.end - kDay);
        for (; !slice.rows.Eof(); slice.rows.Next()) {
            line += Format(" %g", slice.rows.FieldByName("TIME_STAMP").AsFloat() - kDay);
        }
        heard.push_back(line);
    }
};

class Reader : public testing::Test {
protected:
    Reader() {
        project.Update("CFG_TIME_ZONE", {}, {{"POSIX_TZ", "OMS-6"}});
        Store(kPointHistory, 7, {0.75, 0.25, 2.5});
        Store(kPointHistory, 8, {0.5});
        Store(kEventHistory, 1, {0.5, 0.125});
        reader->ChangeSource([&](ArchiveSource& source) {
            source = {.projectGuid = project.Guid(), .archiveGuid = archive.guid, .nodeId = node};
        });
    }

    void Store(const HistoryKind& kind, std::int32_t id, std::initializer_list<double> times) {
        PrepareEngine();
        SqlConnection database{{.database = archive.databaseName}};
        for (const double time : times) {
            InsertArchiveRow(database, kind, kDay + time,
                             Format("(IDNO, %s_ID, TIME_STAMP) VALUES (0, ?, ?)", kind.prefix), {id, kDay + time});
        }
    }

    // One at a time, each until the reader is idle again.
    std::vector<std::string> Ask(std::initializer_list<ArchiveRequest> requests) {
        for (const ArchiveRequest& request : requests) {
            listener.idle = false;
            reader->Queue().Push(request);
            EXPECT_TRUE(RunUntil([&] { return listener.idle; }));
        }
        return std::exchange(listener.heard, {});
    }

    static ArchiveRequest Range(ArchiveRequestKind kind, std::int32_t point = 0) {
        return {kind, point, kDay + 0.5 + kZoneOffset, kDay + 2.75 + kZoneOffset};
    }

    RunningService service;  // the archive is reached at its node's address
    ProjectBuilder project{FreshProject()};
    const std::int32_t node = project.AddNode("plc");
    const BuiltArchive archive = project.AddArchive(node, "history");
    Listener listener;
    std::optional<TUpdateThread> reader{std::in_place, listener, UpdateThreadOptions{.slicePause = {}}};
};

TEST_F(Reader, ReadsTheProjectAndThenWholeDaysInTimeOrder) {
    EXPECT_THAT(Ask({{ProjectName},
                     {TimeZone},
                     {StatusBits},
                     {Severities},
                     {ArchiveLocation},
                     {Nodes},
                     {Users},
                     {PointCursor}}),
                ElementsAre("CFG_NODES 1", "CFG_USERS 2", "depth 31"));
    EXPECT_THAT(reader->Source().projectName, testing::StartsWith("Plant"));
    EXPECT_EQ(reader->Source().archiveServerName, "127.0.0.1");
    EXPECT_EQ(reader->StatusBits().size(),
              project.Query("SELECT 1 FROM CFG_STATUS_BITS WHERE CONFIG_ID = 1").rows.size());
    EXPECT_FALSE(reader->Severities().empty());

    EXPECT_THAT(Ask({Range(PointValues, 7)}), ElementsAre("start", "#1 0.5..1: 0.25 0.75", "#2 2..2.75: 2.5", "end"));
    EXPECT_THAT(Ask({Range(PointValues, 0)}), testing::Contains("#1 0.5..1: 0.25 0.5 0.75"));
    EXPECT_THAT(Ask({Range(Events)}), ElementsAre("start", "#1 0.5..1: 0.125 0.5", "end"));
}

TEST_F(Reader, StoppedCancelledOrDestroyedReadHasNoEnd) {
    Ask({{TimeZone}, {ArchiveLocation}});
    const auto firstDayOnly = ElementsAre("start", "#1 0.5..1: 0.25 0.75");
    listener.afterSlice = [] { return ReadAnswer::Stop; };
    EXPECT_THAT(Ask({Range(PointValues, 7)}), firstDayOnly);
    listener.afterSlice = [&] {
        reader->Queue().Push({Cancel});
        return ReadAnswer::GoOn;
    };
    EXPECT_THAT(Ask({Range(PointValues, 7)}), firstDayOnly);

    reader->Queue().Push(Range(PointValues, 7));
    ASSERT_EQ(WaitFor(CallbackQueue::Main()->Fd(), {kPatience}), IoStatus::Ok);
    reader.reset();
    CallbackQueue::Main()->RunPending();
    EXPECT_TRUE(listener.idle);
}

TEST_F(Reader, BrokenServerIsNotAskedAgainUntilADisconnect) {
    reader->ChangeSource([](ArchiveSource& source) { source.projectGuid = CreateGUIDText(); });
    EXPECT_EQ(Ask({{Nodes}, {Users}}).size(), 1);
    reader->ChangeSource([&](ArchiveSource& source) {
        source.projectGuid = project.Guid();
        source.nodeId = 999;
    });
    EXPECT_THAT(Ask({{Nodes}}), ElementsAre());
    EXPECT_THAT(Ask({{Disconnect}, {Nodes}, {ArchiveLocation}}),
                ElementsAre("CFG_NODES 1", "Узел 999 не существует"_cp));
    EXPECT_THAT(Ask({Range(Events)}), ElementsAre(testing::_, "failure", testing::_));
}

}  // namespace
}  // namespace velmora
