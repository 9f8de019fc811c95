#include "platform/data/sql/query_source.h"

#include <gmock/gmock.h>

#include "platform/data/client_data_set.h"
#include "platform/firebird/engine.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

constexpr char kJoinedItems[] =
    "SELECT I.*, K.TITLE FROM ITEMS I LEFT JOIN KINDS K ON K.KIND = I.KIND WHERE I.CONFIG = :CONFIG ORDER BY I.ID";

class Query : public testing::Test {
protected:
    Query() {
        PrepareEngine();
        connection.Create({.database = (folder / "items.fdb").string()});
        Run("CREATE TABLE KINDS (KIND INTEGER NOT NULL PRIMARY KEY, TITLE VARCHAR(8) NOT NULL)");
        Run("CREATE TABLE ITEMS (CONFIG INTEGER NOT NULL, ID INTEGER NOT NULL, KIND SMALLINT DEFAULT 7 NOT NULL, "
            "NAME VARCHAR(16) UNIQUE, DATA BLOB, PRIMARY KEY (CONFIG, ID))");
        Run("INSERT INTO KINDS VALUES (7, 'seven')");
        for (const char* key : {"0, 1", "1, 1", "1, 2"}) {
            Run("INSERT INTO ITEMS (CONFIG, ID) VALUES (" + std::string{key} + ")");
        }
    }

    void Run(const std::string& sql) {
        SqlTransaction own{connection, TransactionMode::ReadWrite};
        ExecuteSql(own, sql);
        own.Commit();
    }

    std::vector<SqlRow> Stored() {
        SqlTransaction own{connection, TransactionMode::ReadOnly};
        return QueryRows(own, "SELECT * FROM ITEMS ORDER BY CONFIG, ID");
    }

    void Use(const std::string& sql) {
        items.SetProvider(std::make_shared<TDataSetProvider>(std::make_shared<QuerySource>(transaction, sql)));
        items.Request.params.Set("CONFIG", 1);
    }

    void Post(const Params& values) {
        for (const Param& value : values.Items()) items.FieldByName(value.name).SetValue(value.value);
        items.Post();
    }

    ScratchFolder folder;
    SqlConnection connection;
    SqlTransaction transaction{connection};
    TClientDataSet items;
};

TEST_F(Query, ChangesReachTheOwnTableByTheWholeKey) {
    const std::string blob{"\0\xFF'; --", 7};
    Use(kJoinedItems);
    items.Open();
    items.Edit();
    Post({{"NAME", "it's"}, {"DATA", blob}, {"TITLE", "foreign"}});
    items.Next();
    items.Delete();
    items.Append();
    Post({{"CONFIG", 1}, {"ID", 3}});
    items.ApplyUpdates();
    EXPECT_EQ(Stored(), (std::vector<SqlRow>{{0, 1, 7, {}, {}}, {1, 1, 7, "it's", blob}, {1, 3, 7, {}, {}}}));

    items.RefreshRecord();
    EXPECT_EQ(items.FieldByName("KIND").AsInteger(), 7);
}

TEST_F(Query, RowThatTheDatabaseRefusesUndoesTheWholePacket) {
    const std::vector<SqlRow> before = Stored();
    Use(kJoinedItems);
    for (items.Open(); !items.Eof(); items.Next()) {
        items.Edit();
        Post({{"NAME", "twice"}});
    }
    EXPECT_THROW(items.ApplyUpdates(), EDBClient);
    EXPECT_EQ(Stored(), before);
    EXPECT_FALSE(transaction.IsActive());
}

TEST_F(Query, QueryWithoutTheWholeKeyCannotBeChanged) {
    Use("SELECT ID, NAME FROM ITEMS");
    items.Open();
    items.Delete();
    EXPECT_THROW(items.ApplyUpdates(), EDBClient);
    EXPECT_EQ(Stored().size(), 3U);
}

TEST_F(Query, ExecuteReturnsTheOutputsAndOpenRunsNoOtherStatement) {
    Use("DELETE FROM ITEMS WHERE CONFIG = :CONFIG AND ID = 2 RETURNING KIND");
    items.Execute();
    EXPECT_EQ(items.Request.params.Get("KIND"), Variant{7});
    Use("DELETE FROM ITEMS");
    EXPECT_THROW(items.Open(), EDataSetError);
    EXPECT_EQ(Stored().size(), 2U);
}

}  // namespace
}  // namespace velmora
