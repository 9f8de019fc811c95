// The rows of a Firebird query, for a provider. Changes go to the query's own table, the one of its first stored
// column, by statements that locate a row by its key alone. Names in them come from the database, never from a client.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/provider/data_set_provider.h"
#include "platform/firebird/statement.h"

namespace velmora {

SqlValue ToSqlValue(const Variant& value);

// Columns of other tables, and computed ones, are neither written nor required. Dates and 64-bit integers are floats.
// A parameter that the request does not give is NULL.
class QuerySource : public IRowSource {
public:
    // The transaction must outlive the source. Without `keyFields` the key is the table's primary key.
    QuerySource(SqlTransaction& transaction, std::string sql, std::vector<std::string> keyFields = {})
        : transaction_(transaction), sql_(std::move(sql)), keyFields_(std::move(keyFields)) {}

    // A request's command text stands in for this during that request.
    void SetSql(std::string sql) { sql_ = std::move(sql); }
    // Of the transactions that the source starts itself.
    void SetTransactionMode(TransactionMode mode) { mode_ = mode; }
    // The reader is not to see the columns that this picks, asked again for every read: they are read as NULL.
    using ColumnTest = std::function<bool(const SqlColumn& column)>;
    void SetWithheld(ColumnTest withheld) { withheld_ = std::move(withheld); }

    // ReadRow and WriteRow work on the columns that this last returned.
    std::vector<FieldDef> Fields() override;
    Params Parameters() override;
    DataPacket Read(const RecordRequest& request) override;
    Params Execute(const RecordRequest& request) override;
    std::optional<Record> ReadRow(const Record& row) override;
    bool WriteRow(const RowChange& change) override;
    void EndWriting() noexcept override { writers_.clear(); }

    bool InTransaction() override { return transaction_.IsActive(); }
    void StartTransaction() override { transaction_.Start(mode_); }
    void Commit() override { transaction_.Commit(); }
    void Rollback() override { transaction_.Rollback(); }

private:
    struct ColumnFacts {
        bool inPrimaryKey = false;
        bool hasDefault = false;
        bool computed = false;
    };
    using TableFacts = std::map<std::string, ColumnFacts>;

    struct Shape {
        std::string table;
        std::vector<FieldDef> fields;
        std::vector<std::string> storedNames;  // of each field in the table
    };

    // Pieces of a statement with a ? each, and their values.
    struct Clause {
        std::string text;
        std::vector<SqlValue> values;
    };

    const std::string& SqlOf(const RecordRequest& request) const;
    Shape Describe(const std::vector<SqlColumn>& columns);
    const TableFacts& FactsOf(const std::string& table);
    std::string Quoted(const std::string& name) const;
    // The assigned cells of the writable columns, each as its name and `suffix`, separated by commas.
    Clause Assignments(const Record& values, std::string_view suffix) const;
    Clause WhereKey(const Record& row) const;
    int Run(const Clause& statement);
    void ReadRecord(const SqlStatement& statement, Record& record) const;

    SqlTransaction& transaction_;
    std::string sql_;
    std::vector<std::string> keyFields_;
    TransactionMode mode_ = TransactionMode::ReadWrite;
    ColumnTest withheld_;
    std::map<std::string, TableFacts> tables_;
    Shape shape_;
    std::map<std::string, SqlStatement> writers_;  // by their text, for the length of one apply
};

}  // namespace velmora
