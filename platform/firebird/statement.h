// A prepared statement with :NAME or ? parameters, and the short forms for a statement that runs once.
// It stays prepared while its transaction ends and starts again, and must not outlive it.
#pragma once

#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/firebird/connection.h"
#include "platform/firebird/value.h"

namespace velmora {

class SqlMessage;

using SqlRow = std::vector<SqlValue>;

// Asks for a text to be prepared as it stands, as a person typed it: a colon belongs to the database, and each ? is a
// parameter without a name.
struct VerbatimSql {};
inline constexpr VerbatimSql kVerbatimSql{};

class SqlStatement {
public:
    SqlStatement(SqlTransaction& transaction, std::string_view sql);  // needs an active transaction
    SqlStatement(SqlTransaction& transaction, std::string_view sql, VerbatimSql);
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;
    ~SqlStatement();

    // Runs a text as it stands, with no parameters: a colon in the body of a procedure means a variable.
    static void ExecuteVerbatim(SqlTransaction& transaction, std::string_view sql);

    // In upper case and in order of first use. A name counts once however often it occurs; a ? has an empty name.
    const std::vector<std::string>& ParameterNames() const { return parameterNames_; }

    // A parameter is NULL until it is bound, and keeps its value from one execution to the next.
    void Bind(std::string_view name, SqlValue value);
    void BindAll(std::span<const SqlValue> values);  // in the order of ParameterNames

    void Execute();
    void Execute(std::initializer_list<SqlValue> values);
    int RowsAffected();

    // Moves to the next row of a query, or to the one row of results of a procedure.
    bool Fetch();

    // A select, with or without FOR UPDATE: its rows are fetched. Any other statement has at most one row of results.
    bool IsQuery() const { return isQuery_; }
    const std::vector<SqlColumn>& Columns() const { return columns_; }
    SqlValue Value(std::size_t column) const;  // a blob is read when it is asked for
    SqlValue Value(std::string_view column) const;
    SqlRow Row() const;

    std::string Plan();

private:
    enum class Cursor { Closed, Open, OneRow };

    explicit SqlStatement(SqlTransaction& transaction);
    void Prepare(const std::string& text);
    void NameParameters(const std::vector<std::string>& names);
    std::string Information(char item);
    void CloseCursor();

    SqlTransaction& transaction_;
    FirebirdHandle handle_ = 0;
    bool isQuery_ = false;
    Cursor cursor_ = Cursor::Closed;
    std::unique_ptr<SqlMessage> parameters_;
    std::unique_ptr<SqlMessage> results_;
    std::vector<std::string> parameterNames_;
    std::vector<SqlValue> values_;           // by name
    std::vector<std::size_t> valueOfPlace_;  // for each question mark, its index in values_
    std::vector<SqlColumn> columns_;
};

// Returns the number of rows affected.
int ExecuteSql(SqlTransaction& transaction, std::string_view sql, std::initializer_list<SqlValue> values = {});

std::vector<SqlRow> QueryRows(SqlTransaction& transaction, std::string_view sql,
                              std::initializer_list<SqlValue> values = {});

// The first column of the first row; NULL when there is no row.
SqlValue QueryValue(SqlTransaction& transaction, std::string_view sql, std::initializer_list<SqlValue> values = {});

}  // namespace velmora
