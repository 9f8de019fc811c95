// A data file loaded through the server, against a bare loop that inserts the same rows into the same table.
#include "bench/server/figures.h"
#include "server/projecthub/archive/data_records.h"
#include "server/projecthub/testing/hub_client.h"
#include "tests/support/sandbox.h"

namespace velmora::bench {
namespace {

constexpr int kRecords = 100000;
constexpr int kPoints = 1000;
constexpr int kRuns = 3;
constexpr double kDay = 44545;
constexpr double kLeastShareOfSpeed = 0.8;

void Load(HubClient& client, const std::string& name, int records) {
    std::string refusal;
    std::int32_t skipped = 0;
    const int size = static_cast<int>(kPointArchiveRecord.Size());
    const int loaded = client.database->LoadFile(name, FILE_TYPE_POINTS, size, refusal, skipped);
    if (loaded != records || skipped != 0) throw Exception{"the file was not loaded"};
}

void InsertBare(SqlConnection& connection) {
    SqlTransaction transaction{connection, TransactionMode::ReadWrite};
    SqlStatement insert{transaction, "INSERT INTO POINT_2021_12_15 " + kPointArchiveRecord.InsertClause()};
    for (int i = 0; i < kRecords; ++i) insert.Execute({i, 1, kDay, i % kPoints, kDay, 0, 3, 1.5, "1.5", 0});
    transaction.Commit();
}

}  // namespace

void MeasureArchiveLoad(Report& report) {
    const ScratchFolder folder;
    HubClient client;
    client.CreateArchive(folder / "archive.fdb");
    std::string content;
    for (int i = 0; i < kRecords; ++i) content += PointLine(i % kPoints, kDay, "1.5");
    client.Upload("large", content);
    client.Upload("first", PointLine(1, kDay, "1.5"));
    client.database->Connect();
    client.database->BeginLoad(0);
    Load(client, "first", 1);

    // In turns, since the table grows.
    SqlConnection connection{{.database = folder / "archive.fdb"}};
    std::vector<Seconds> served;
    std::vector<Seconds> bare;
    for (int run = 0; run < kRuns; ++run) {
        served.push_back(Time([&] { Load(client, "large", kRecords); }));
        bare.push_back(Time([&] { InsertBare(connection); }));
    }
    report.Ratio("loading 100,000 archive records", Percentile(served, 0.5), "a bare insert loop",
                 Percentile(bare, 0.5), 1 / kLeastShareOfSpeed);
}

}  // namespace velmora::bench
