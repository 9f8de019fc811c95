// A fresh project or archive database in a scratch folder, with a running transaction.
#pragma once

#include <gmock/gmock.h>

#include <ostream>

#include "platform/firebird/statement.h"
#include "platform/os/cp1251.h"
#include "server/sql/script_job.h"
#include "tests/support/sandbox.h"

namespace velmora {

inline constexpr char kTestGuid[] = "{11111111-2222-3333-4444-555555555555}";

inline void PrintTo(const SqlValue& value, std::ostream* out) {
    *out << (value.IsNull() ? "NULL" : ToUtf8(value.AsText()));
}

template <VELDBTYPE Type>
class TestDatabase : public testing::Test {
protected:
    using Rows = std::vector<SqlRow>;

    void SetUp() override {
        ASSERT_TRUE(CreateDatabase(Type, values));
        connection.Open(values.connection);
        transaction.Start();
    }

    // Runs statements that are separated by semicolons.
    void Run(const std::string& statements) {
        TIBXScript script{transaction};
        script.Script = statements;
        script.RaiseOnError = true;
        script.Execute();
    }

    // The message with which the database refuses the statements, in UTF-8.
    std::string Refusal(const std::string& statements) {
        try {
            Run(statements);
        } catch (const ESQLScript& error) {
            return ToUtf8(error.Message());
        }
        return "accepted";
    }

    Rows Query(const std::string& sql) { return QueryRows(transaction, sql); }
    SqlValue Value(const std::string& sql) { return QueryValue(transaction, sql); }
    int Count(const std::string& source) { return Value("SELECT COUNT(*) FROM " + source).AsInteger(); }

    ScratchFolder folder;
    ScriptValues values{.connection = {.database = FromUtf8((folder / "test.fdb").native())},
                        .databaseGuid = kTestGuid,
                        .serverName = "plant",
                        .userName = "O'Neil",
                        .adminPassword = "admin-hash",
                        .guestPassword = "guest-hash"};
    SqlConnection connection;
    SqlTransaction transaction{connection};
};

}  // namespace velmora
