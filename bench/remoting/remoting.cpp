// An empty call against a bare TCP round trip, opening a large table against the bare query, and keyed look-up in a
// large table against a small one. Calls take the long way: TCP, the service's relay, the local socket.
#include <thread>

#include "bench/support/report.h"
#include "platform/base/format.h"
#include "platform/data/client_data_set.h"
#include "platform/data/sql/query_source.h"
#include "platform/data/testing/memory_table.h"
#include "platform/firebird/engine.h"
#include "platform/remote/connection.h"
#include "server/interfaces/socket_settings.h"
#include "server/projecthubsvc/socket_server.h"
#include "server/projecthubsvc/tests/programs/sample_hub.h"
#include "tests/support/sandbox.h"

namespace velmora::bench {
namespace {

constexpr int kRoundTrips = 20000;
constexpr int kPoints = 100000;
constexpr int kFewPoints = 1000;
constexpr int kRuns = 5;
constexpr char kQuery[] = "SELECT * FROM POINTS";

Seconds BareRoundTrip() {
    const ListeningSocket listener = ListeningSocket::Listen({kLoopbackAddress, 0});
    const std::jthread echo{[&] {
        StreamSocket peer;
        listener.Accept(peer, {});
        for (Bytes data(16); peer.ReadExactly(data, {}).Ok();) peer.WriteAll(data, {});
    }};
    StreamSocket client;
    client.Connect(listener.LocalEndpoint(), {});
    Bytes data(16);
    return MedianTime(kRoundTrips, [&] {
        client.WriteAll(data, {});
        client.ReadExactly(data, {});
    });
}

// As wide as the project's table of points: 22 integers, 24 floats and 5 texts.
void CreatePoints(SqlTransaction& transaction) {
    std::string columns = "ID INTEGER NOT NULL PRIMARY KEY";
    std::string values = ":ID";
    const auto add = [&](int count, std::string_view prefix, std::string_view type, std::string_view value) {
        for (int i = 0; i < count; ++i) {
            columns += Format(", %s%d %s", prefix, i, type);
            values += Format(", %s", value);
        }
    };
    add(21, "I", "INTEGER", "7");
    add(24, "F", "DOUBLE PRECISION", "0.5");
    add(5, "T", "VARCHAR(96)", "'Boiler 2 pressure'");
    transaction.Start();
    ExecuteSql(transaction, "CREATE TABLE POINTS (" + columns + ")");
    transaction.Commit();
    transaction.Start();
    SqlStatement insert{transaction, "INSERT INTO POINTS VALUES (" + values + ")"};
    for (int id = 0; id < kPoints; ++id) insert.Execute({id});
    transaction.Commit();
}

// Both tables are asked for the same number of different keys, so that the processor's cache serves them alike.
Seconds LookupTime(int rowCount) {
    std::vector<Record> rows;
    for (int id = 0; id < rowCount; ++id) rows.push_back(Record::Of({id, std::to_string(id)}));
    const std::vector<FieldDef> fields{{.name = "ID"}, {.name = "NAME", .type = FieldType::String}};
    TClientDataSet points;
    points.SetProvider(std::make_shared<TDataSetProvider>(std::make_shared<MemoryTable>(fields, std::move(rows))));
    points.Open();
    const auto lookUpAll = [&] {
        for (int id = 0; id < rowCount; id += rowCount / kFewPoints) Keep(points.Lookup("ID", id, "NAME"));
    };
    return MedianTime(101, lookUpAll) / kFewPoints;
}

int Run() {
    const ScratchFolder folder;
    SqlConnection database;
    database.Create({.database = (folder / "points.fdb").string()});
    SqlTransaction transaction{database};
    CreatePoints(transaction);

    SampleHub hub{std::make_shared<TDataSetProvider>(std::make_shared<QuerySource>(transaction, kQuery))};
    hub.Server().Start();
    TSocketServer relay{kLoopbackAddress, std::chrono::hours{1}};
    relay.SetPortAndOpen(kDefaultSocketServerPort);
    RemoteConnection connection = RemoteConnection::OpenTcp("127.0.0.1", kDefaultSocketServerPort);
    const auto server = connection.Create<IVelAppServer>(kAppServerClassId);

    Report report;
    const Seconds call = MedianTime(kRoundTrips, [&] { server->GetState(); });
    report.Ratio("empty call", call, "bare TCP round trip", BareRoundTrip(), 3);

    const Seconds query = MedianTime(kRuns, [&] {
        SqlTransaction own{database, TransactionMode::ReadOnly};
        Keep(QueryRows(own, kQuery));
    });
    const Seconds open = MedianTime(kRuns, [&] {
        TClientDataSet points;
        points.RemoteServer = [&] { return server; };
        points.ProviderName = "POINTS";
        points.Open();
    });
    report.Ratio("opening 100,000 points", open, "the query through the wrapper", query, 2);
    report.Ratio("look-up among 100,000 rows", LookupTime(kPoints), "among 1,000", LookupTime(kFewPoints), 2);
    return report.ExitCode();
}

}  // namespace
}  // namespace velmora::bench

int main() {
    velmora::EnterSandbox();
    velmora::PrepareEngine();
    return velmora::bench::Run();
}
