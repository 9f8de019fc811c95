#include <ctime>

#include "server/projecthub/testing/bare_node.h"
#include "server/projecthub/tests/hub_test.h"
#include "tests/support/hex_bytes.h"

namespace velmora {
namespace {

using enum ConfCommand;
using namespace std::string_literals;

class ConfService : public HubTest {
protected:
    ConfService() {
        MakeProject();
        AddNode(1, "plc");
    }

    std::string ErrorOf(std::string_view sql) const {
        node.Send(ConfQueryRequest(Table, 0, sql));
        return node.ReceiveText(ConfCommand{Underlying(Table) | kConfErrorBit});
    }

    BareNode node;
};

std::string Padded(std::string_view text, std::size_t size) {
    return HexText(AsBytes(std::string{text} + std::string(size - text.size(), '\0')));
}

TEST_F(ConfService, LoadsATableByteForByte) {
    RunSql(file, "CREATE VIEW NODE_NAME_VIEW_1 AS SELECT NODE_ID, NODE_NAME FROM CFG_NODES WHERE CONFIG_ID = 1");
    node.Send(Hex("6F 00 00 00 28 00 00 00" + Padded(guid, 40)));
    EXPECT_EQ(HexText(node.Receive(8)), "6F 00 00 00 00 00 00 00");

    node.Send(Hex("71 00 00 00 1E 00 00 00 03 00 00 00" + Padded("SELECT * FROM NODE_NAME_VIEW_1", 30)));
    EXPECT_EQ(HexText(node.Receive(20)), "71 00 00 00 5C 00 00 00 02 00 00 00 01 00 00 00 24 00 00 00");
    EXPECT_EQ(HexText(node.Receive(40)), Padded("NODE_ID", 32) + " F0 01 00 00 04 00 00 00");
    EXPECT_EQ(HexText(node.Receive(40)), Padded("NODE_NAME", 32) + " C4 01 00 00 20 00 00 00");
    EXPECT_EQ(HexText(node.Receive(36)), "01 00 00 00 " + Padded("plc", 32));

    node.Send(Hex("70 00 00 00 00 00 00 00"));
    EXPECT_EQ(HexText(node.Receive(8)), "70 00 00 00 00 00 00 00");
    EXPECT_THAT(ErrorOf("SELECT 1 FROM RDB$DATABASE"), HasSubstr("Проект не открыт"_cp));
}

TEST_F(ConfService, RefusesBadAndWritingSqlAndKeepsItsSnapshot) {
    node.Ask(Open, guid);
    AddNode(2, "later");
    for (const char* sql : {"SELECT nonsense", "DELETE FROM CFG_NODES", "COMMIT", "DROP TABLE SYS_MAX_ROWS",
                            "DELETE FROM CFG_NODES WHERE NODE_ID = 1 RETURNING NODE_ID",
                            "EXECUTE BLOCK RETURNS (N INT) AS BEGIN IN AUTONOMOUS TRANSACTION DO "
                            "DELETE FROM CFG_NODES; SUSPEND; END"}) {
        EXPECT_THAT(ErrorOf(sql), StartsWith("Ошибка выполнения запроса."_cp)) << sql;
    }
    EXPECT_THAT(ErrorOf("SELECT CAST('' AS VARCHAR(8194)) FROM RDB$DATABASE"),
                HasSubstr("всего 8194, допустимо 8192"_cp));
    EXPECT_THAT(ErrorOf("SELECT * FROM CFG_POINTS A, CFG_POINTS B, CFG_POINTS C"), HasSubstr("допустимо 128"_cp));
    EXPECT_EQ(Count("CFG_NODES WHERE CONFIG_ID = 1"), 2);
    EXPECT_EQ(HexText(node.Query("SELECT COUNT(*) FROM CFG_NODES WHERE CONFIG_ID = 1").records), "01 00 00 00");

    node.Send(ConfQueryRequest(TableOld, 0, "nonsense"));
    EXPECT_EQ(HexText(node.Receive(8)), "6A 00 00 00 F4 01 00 00");
    EXPECT_THAT(std::string{AsText(node.Receive(node.Receive<std::int32_t>()))},
                StartsWith("Ошибка выполнения запроса."_cp));
}

TEST_F(ConfService, ServesBlobsListsAndTheTime) {
    node.Ask(OpenOld, guid);
    const auto blobs =
        node.Query("SELECT CAST('ab' AS BLOB), 1, CAST('c' AS BLOB SUB_TYPE 1) FROM RDB$DATABASE", Record);
    EXPECT_EQ(blobs.fields.size(), 2U);
    EXPECT_EQ(AsText(blobs.records), "abc");
    EXPECT_EQ(AsText(node.Query("SELECT CAST('abcd' AS VARCHAR(4)) FROM RDB$DATABASE").records), "abc\0"s);
    EXPECT_THAT(client->server->GetClientList(), HasSubstr("127.0.0.1\\runtime"));

    node.Send(ConfBareFrame(Projects));
    EXPECT_EQ(node.ReceiveText(Projects), guid + "=Plant\r\n\0"s);
    node.Send(ConfGuidRequest(Nodes, guid));
    EXPECT_EQ(node.ReceiveText(Nodes), "1=plc\r\n\0"s);
    node.Send(ConfBareFrame(Time));
    EXPECT_NEAR(+node.Receive<ConfFrame>().length, std::time(nullptr), 100);
}

TEST_F(ConfService, GivesPasswordHashesToTheProjectsNodesAlone) {
    constexpr char kUsers[] = "SELECT * FROM CFG_USERS_A";
    constexpr char kAll[] = "SELECT * FROM PROC_USERS_A(1)";
    const auto hashes = [&](std::string_view sql, const BareNode& from) {
        const std::string records{AsText(from.Query(sql).records)};
        int count = 0;
        for (std::size_t at = records.find("$2$"); at != std::string::npos; at = records.find("$2$", at + 1)) ++count;
        return count;
    };
    RunSql(file,
           "INSERT INTO CFG_NODES (CONFIG_ID, NODE_ID, NODE_NO, NODE_TYPE, NODE_OS, NODE_NAME, GUID, TCP_A1) "
           "VALUES (0, 1, 1, 1, 1, 'plc', 'plc', '10.255.0.1')");
    node.Ask(Open, guid);
    EXPECT_EQ(hashes(kUsers, node), 0);
    EXPECT_EQ(hashes(kAll, node), 0);
    EXPECT_THAT(ErrorOf("SELECT USER_NAME || PASSWD FROM CFG_USERS"), HasSubstr("паролей"_cp));
    EXPECT_THAT(ReadWholeFile(client->server->GetLogFileName()).value_or(""),
                HasSubstr("Пароли пользователей не переданы: адрес 127.0.0.1"_cp));

    RunSql(file, "UPDATE CFG_NODES SET TCP_B1 = 'localhost' WHERE CONFIG_ID = 0");
    node.Ask(Open, guid);
    EXPECT_EQ(hashes(kUsers, node), 2);
    EXPECT_EQ(hashes(kAll, node), 2);
    EXPECT_THAT(AsText(node.Query("SELECT FIRST 1 PASSWD FROM CFG_USERS").records), StartsWith("$2$"));

    // Another address of the same computer is not the node's.
    const BareNode neighbour{IpAddress{0x7F000002}};
    neighbour.Ask(Open, guid);
    EXPECT_EQ(hashes(kUsers, neighbour), 0);
    EXPECT_EQ(hashes(kAll, neighbour), 0);
    EXPECT_THAT(ReadWholeFile(client->server->GetLogFileName()).value_or(""),
                HasSubstr("Пароли пользователей не переданы: адрес 127.0.0.2"_cp));
}

// Not even the project's own nodes take numbers from a generator, also not through a statement put together at run
// time.
TEST_F(ConfService, GivesNumbersToNobody) {
    RunSql(file,
           "INSERT INTO CFG_NODES (CONFIG_ID, NODE_ID, NODE_NO, NODE_TYPE, NODE_OS, NODE_NAME, GUID, TCP_A1) "
           "VALUES (0, 1, 1, 1, 1, 'plc', 'plc', 'localhost')");
    node.Ask(Open, guid);
    const auto current = [&] {
        return RunSql(file, "SELECT GEN_ID(GEN_POINTS, 0) FROM RDB$DATABASE")[0][0].AsInteger();
    };
    const auto before = current();
    EXPECT_THAT(ErrorOf("EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN EXECUTE STATEMENT 'SELECT GEN' || "
                        "'_ID(GEN_POINTS, 1000) FROM RDB$DATABASE' INTO N; SUSPEND; END"),
                HasSubstr("не может выдавать номера"_cp));
    EXPECT_EQ(current(), before);
}

TEST_F(ConfService, TellsWatchersOfAForcedUpdateThoughOneHasStalled) {
    EXPECT_EQ(Database().Forceupdate(), "");
    const BareNode stalled;
    stalled.Ask(Watch, guid);
    stalled.Ask(Open, guid);
    stalled.Send(
        ConfQueryRequest(Table, 0, "SELECT FIRST 4000 CAST('' AS VARCHAR(8000)) FROM RDB$TYPES A, RDB$TYPES B"));
    stalled.Receive<ConfFrame>();
    const BareNode stranger;
    stranger.Ask(Watch, "{another project}");
    node.Ask(Watch, guid);
    node.Ask(Watch, guid);

    EXPECT_EQ(Database().Forceupdate(), "127.0.0.1=,127.0.0.1=");

    EXPECT_EQ(node.ReceiveText(Changed), "Администратор применил изменения конфигурации"_cp + "\0"s);
    stalled.Receive(sizeof(ConfTableInfo) + sizeof(ConfFieldHead) + 4000 * 8000);
    EXPECT_NO_THROW(stalled.ReceiveText(Changed));
    EXPECT_EQ(hub->Stop(), 0);
}

TEST_F(ConfService, GarbageClosesThatConnectionOnly) {
    node.Ask(Open, guid);
    for (const char* frame : {"65000000 00000000", "DEADBEEF 01020304", "7B000000 27000000", "71000000 01040000",
                              "71000000 FFFFFFFF", "71000000 00000000 03000000"}) {
        const BareNode hostile;
        hostile.Send(Hex(frame));
        EXPECT_TRUE(hostile.IsDroppedWithoutReply()) << frame;
    }
    EXPECT_EQ(+node.Query("SELECT NODE_ID FROM CFG_NODES WHERE CONFIG_ID = 1").info.recordCount, 1);
}

TEST_F(ConfService, ReadsNoBodyForACommandThatHasNone) {
    node.Send(Hex("70000000 05000000 6E000000 00000000"));
    EXPECT_EQ(HexText(node.Receive(8)), "70 00 00 00 00 00 00 00");
    EXPECT_EQ(node.Receive<ConfFrame>().command, Time);
    EXPECT_THAT(ReadWholeFile(client->server->GetLogFileName()).value_or(""),
                HasSubstr("Принята команда 112, длина строки запроса 0 байт"_cp));
}

// The log line that follows the client's line that holds `marker`.
std::string NextLineOfThatClient(const std::string& log, std::string_view marker) {
    const std::size_t at = log.find(marker);
    if (at == std::string::npos) return "";
    const std::size_t begin = log.rfind(' ', log.rfind("/", at)) + 1;
    const std::string client = log.substr(begin, log.find(": ", begin) + 2 - begin);
    const std::size_t next = log.find(client, at);
    return next == std::string::npos ? ""
                                     : log.substr(next + client.size(), log.find('\r', next) - next - client.size());
}

// A watcher is given a minute of silence.
TEST_F(ConfService, SaysWhoClosedAConnection) {
    const BareNode silent;
    silent.Ask(Watch, guid);
    std::optional<BareNode> leaving{std::in_place};
    leaving->Ask(Watch, guid);
    leaving.reset();

    const std::string logFile = client->server->GetLogFileName();
    const auto log = [&] { return ReadWholeFile(logFile).value_or(""); };
    const auto logged = [&](std::string_view text) { return log().find(text) != std::string::npos; };
    ASSERT_TRUE(WaitUntil([&] { return logged("Бездействие 60 сек."_cp); }, std::chrono::seconds{90}));
    EXPECT_EQ(NextLineOfThatClient(log(), "Бездействие 60 сек."_cp), "Соединение закрыто"_cp);
    EXPECT_TRUE(silent.IsDroppedWithoutReply());
    ASSERT_TRUE(logged("Отсоединение"_cp));
    EXPECT_THAT(NextLineOfThatClient(log(), "Отсоединение"_cp), Not(HasSubstr("Соединение закрыто"_cp)));
}

// The port is tried again every 20 seconds.
constexpr std::chrono::seconds kNextTry{60};

bool AnswersTheTime(std::uint16_t port) {
    StreamSocket socket;
    ConfFrame reply;
    return socket.Connect({kLoopbackAddress, port}, {kPatience}) == IoStatus::Ok &&
           socket.WriteAll(ConfBareFrame(Time), {kPatience}).Ok() &&
           socket.ReadExactly(WritableBytesOf(reply), {kPatience}).Ok() && reply.command == Time;
}

class BusyPort : public HubTest {};

TEST_F(BusyPort, IsTakenOnceItIsFreeAndLeftForAnotherOnceThatIsSet) {
    client.reset();
    hub->Kill();
    ListeningSocket squatter = ListeningSocket::Listen({kAnyAddress, kConfServerPort});
    ASSERT_TRUE(squatter);
    hub.emplace(StartHub());
    client.emplace();
    squatter.Close();

    EXPECT_TRUE(WaitUntil([] { return AnswersTheTime(kConfServerPort); }, kNextTry));
    EXPECT_THAT(ReadWholeFile(client->server->GetLogFileName()).value_or(""),
                HasSubstr("Не удается включить прослушивание порта 8716/tcp."_cp));

    constexpr std::uint16_t kOtherPort = 8720;
    ReplaceFile(etc / "projecthub.ini", "[ConfServer]\nPort=8720\n");
    EXPECT_TRUE(WaitUntil([] { return AnswersTheTime(kOtherPort); }, kNextTry));
    EXPECT_FALSE(AnswersTheTime(kConfServerPort));
}

class OneSlot : public HubTest {
protected:
    OneSlot() : HubTest{"[Database]\nMaxConnections=0\nConnectTimeout=0\n"} { MakeProject(); }
};

TEST_F(OneSlot, IsRefusedWhileANodeHoldsItAndFreedWhenTheNodeVanishes) {
    std::optional<BareNode> node{std::in_place};
    node->Ask(Open, guid);
    EXPECT_THAT(Refusal([&] { Database().Connect(); }), HasSubstr("Сервер проектов перегружен"_cp));
    node.reset();
    EXPECT_TRUE(WaitUntil([&] { return Refusal([&] { Database().Connect(); }).empty(); }));
}

}  // namespace
}  // namespace velmora
