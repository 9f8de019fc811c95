#include <gmock/gmock.h>

#include <chrono>
#include <fstream>
#include <future>

#include "desktop/viewers/tableprint/text/table_session.h"
#include "platform/base/exception.h"
#include "platform/data/field.h"
#include "platform/firebird/statement.h"
#include "platform/os/cp1251.h"
#include "tests/support/sandbox.h"
#include "tests/support/wait_until.h"

namespace velmora {
namespace {

// A database of the embedded engine with a keyed table, and a second connection to it from outside the session.
class Session : public testing::Test {
protected:
    void SetUp() override {
        SqlConnection creator;
        creator.Create(options);
        SqlTransaction transaction{creator, TransactionMode::ReadWrite};
        SqlStatement::ExecuteVerbatim(transaction, "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(10))");
        transaction.Commit();
        transaction.Start();
        ExecuteSql(transaction, "INSERT INTO T VALUES (1, 'one')");
        transaction.Commit();
        session.Connect(options);
    }

    std::int32_t Count(std::string_view table) {
        SqlConnection other{options};
        SqlTransaction reader{other, TransactionMode::ReadOnly};
        return QueryValue(reader, "SELECT COUNT(*) FROM " + std::string{table}).AsInteger();
    }

    ScratchFolder folder;
    ConnectionOptions options{.database = (folder / "t.fdb").native()};
    TableSession session;
};

TEST_F(Session, OnlyAQueryOpensRowsAndEveryOtherStatementIsCommitted) {
    EXPECT_TRUE(session.Execute("select * from T"));
    EXPECT_EQ(session.Data().RecordCount(), 1);
    EXPECT_FALSE(session.Execute("INSERT INTO T SELECT ID + 1, V FROM T"));
    EXPECT_FALSE(session.Data().Active());
    EXPECT_EQ(Count("T"), 2);
    EXPECT_FALSE(session.Execute("DELETE FROM T WHERE ID IN (SELECT MIN(ID) FROM T)"));
    EXPECT_EQ(Count("T"), 1);
    EXPECT_THROW(session.Execute("SELECT * FROM NOWHERE"), EIBError);
    // A parameter would be NULL: such a statement runs nowhere, and a colon is not taken for one.
    EXPECT_THROW(session.Execute("UPDATE T SET V = ?"), Exception);
    EXPECT_THROW(session.Execute("UPDATE T SET V = :V"), EIBError);
    EXPECT_FALSE(session.Execute("EXECUTE BLOCK AS DECLARE I INTEGER = 5; BEGIN UPDATE T SET ID = :I; END"));
    EXPECT_EQ(Count("T WHERE ID = 5 AND V IS NOT NULL"), 1);
    EXPECT_TRUE(session.Execute("SELECT * FROM T"));  // nothing was left open
}

TEST_F(Session, AnEditedRowIsAppliedAtOnce) {
    session.Execute("SELECT * FROM T");
    TClientDataSet2& data = session.Data();
    data.SetReadOnly(false);
    data.Edit();
    data.FieldByName("V").SetText("changed");
    data.Post();
    session.ApplyChanges();
    SqlConnection other{options};
    SqlTransaction reader{other, TransactionMode::ReadOnly};
    EXPECT_EQ(QueryValue(reader, "SELECT V FROM T WHERE ID = 1").AsText(), "changed");
}

TEST_F(Session, ARowThatAnotherProgramHoldsIsAnErrorAndNothingStaysPending) {
    session.Execute("SELECT * FROM T");
    SqlConnection other{options};
    SqlTransaction holder{other, TransactionMode::ReadWrite};
    ExecuteSql(holder, "UPDATE T SET V = 'held' WHERE ID = 1");

    TClientDataSet2& data = session.Data();
    data.SetReadOnly(false);
    data.Edit();
    data.FieldByName("V").SetText("mine");
    data.Post();
    EXPECT_ANY_THROW(session.ApplyChanges());
    EXPECT_EQ(data.ChangeCount(), 0);
    EXPECT_EQ(data.FieldByName("V").AsString(), "one");
    EXPECT_THROW(session.Execute("UPDATE T SET V = 'x'"), EIBError);
}

// A statement that runs long waits on a thread of its own; a cancel from the window's thread ends it at once, and the
// session serves the next statement. The window asks again and again until the statement is over, so one request may
// come as the last call of the cancelled statement is ending: it must not fail the next statement. Asked as fast as
// possible, over some rounds, such a late request nearly always comes.
TEST_F(Session, ALongStatementOnItsOwnThreadIsCancelledAndTheSessionGoesOn) {
    constexpr char kLong[] = "SELECT COUNT(*) FROM RDB$FIELDS A, RDB$FIELDS B, RDB$FIELDS C, RDB$FIELDS D";
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        std::future<TableSession::Outcome> run = std::async(std::launch::async, [&] { return session.Run(kLong); });
        // A cancel that comes before the statement reaches the database is lost: ask until it is over.
        const Deadline deadline{kPatience};
        while (run.wait_for(std::chrono::microseconds{20}) != std::future_status::ready && !deadline.Passed()) {
            session.Cancel();
        }
        ASSERT_EQ(run.wait_for(std::chrono::seconds{0}), std::future_status::ready) << "round " << round;
        EXPECT_THROW(run.get(), EIBError);
        EXPECT_TRUE(session.Cancelled());
        session.Cancel();  // none runs: nothing happens
        ASSERT_TRUE(session.Show(session.Run("SELECT * FROM T"))) << "round " << round;
        EXPECT_FALSE(session.Cancelled());
        EXPECT_EQ(session.Data().RecordCount(), 1);
        session.Data().Close();
    }
}

TEST_F(Session, APacketHasNoDatabaseBehindIt) {
    session.LoadPacket({.fields = {{.name = "A", .type = FieldType::String, .size = 3}}, .rows = {Record::Of({"x"})}});
    EXPECT_TRUE(session.FromFile());
    EXPECT_FALSE(session.Connected());
    EXPECT_EQ(session.Data().FieldByName("A").AsString(), "x");
    session.Disconnect();
    EXPECT_FALSE(session.FromFile());
}

// A file that is no packet leaves the session without rows and says which file and why, in the window's language.
TEST_F(Session, AFileThatIsNoPacketIsNamedInTheMessage) {
    const std::filesystem::path good = folder / "rows.xml", bad = folder / "bad.xml", missing = folder / "none.xml";
    std::ofstream{good} << "<?xml version=\"1.0\"?><DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" "
                           "fieldtype=\"i4\"/></FIELDS></METADATA><ROWDATA><ROW A=\"7\"/></ROWDATA></DATAPACKET>";
    std::ofstream{bad} << "\x89PNG\r\n\x1a\n";
    for (const std::filesystem::path& file : {bad, missing}) {
        try {
            session.LoadFile(file);
            ADD_FAILURE() << file;
        } catch (const std::exception& failure) {
            const std::string expected = "Не удается загрузить таблицу из файла \""_cp + file.string() + "\"";
            EXPECT_THAT(failure.what(), testing::StartsWith(expected));
            EXPECT_THAT(failure.what(), testing::EndsWith("."));
        }
        EXPECT_FALSE(session.Data().Active());
    }
    session.LoadFile(good);
    EXPECT_TRUE(session.FromFile());
    EXPECT_EQ(session.Data().FieldByName("A").AsInteger(), 7);
}

}  // namespace
}  // namespace velmora
