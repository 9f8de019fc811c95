#include "platform/firebird/statement.h"

#include <algorithm>
#include <utility>

#include "platform/firebird/client_call.h"
#include "platform/firebird/message.h"
#include "platform/firebird/named_parameters.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr ISC_STATUS kNoMoreRows = 100;
constexpr short kLargestInformation = 8192;
constexpr std::size_t kItemHeadSize = 3;  // a tag and a length of two bytes

std::string_view ItemValue(std::string_view item) {
    if (item.size() < kItemHeadSize) return {};
    return item.substr(kItemHeadSize, isc_vax_integer(item.data() + 1, 2));
}

int ToNumber(std::string_view bytes) {
    return isc_vax_integer(bytes.data(), static_cast<short>(bytes.size()));
}

}  // namespace

// Once this has run, the destructor frees the handle even if preparing fails.
SqlStatement::SqlStatement(SqlTransaction& transaction) : transaction_{transaction} {
    CallStatus status;
    status.Check(isc_dsql_allocate_statement(status, &transaction_.Connection().handle_, &handle_));
}

SqlStatement::SqlStatement(SqlTransaction& transaction, std::string_view sql) : SqlStatement{transaction} {
    const PositionalSql positional = ReplaceNamedParameters(sql);
    Prepare(positional.text);
    NameParameters(positional.names);
}

SqlStatement::SqlStatement(SqlTransaction& transaction, std::string_view sql, VerbatimSql) : SqlStatement{transaction} {
    Prepare(std::string{sql});
    NameParameters(std::vector<std::string>(parameters_->Size()));
}

void SqlStatement::Prepare(const std::string& text) {
    const auto dialect = static_cast<unsigned short>(transaction_.Connection().Dialect());
    CallStatus status;
    status.Check(isc_dsql_prepare(status, &transaction_.handle_, &handle_, 0, text.c_str(), dialect, nullptr));

    const int type = ToNumber(Information(isc_info_sql_stmt_type));
    isQuery_ = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
    parameters_ = std::make_unique<SqlMessage>(handle_, SqlMessage::Direction::Parameters);
    results_ = std::make_unique<SqlMessage>(handle_, SqlMessage::Direction::Results);
    for (std::size_t index = 0; index < results_->Size(); ++index) columns_.push_back(results_->Describe(index));
}

SqlStatement::~SqlStatement() {
    isc_dsql_free_statement(CallStatus{}, &handle_, DSQL_drop);
}

void SqlStatement::ExecuteVerbatim(SqlTransaction& transaction, std::string_view sql) {
    SqlConnection& connection = transaction.Connection();
    const auto dialect = static_cast<unsigned short>(connection.Dialect());
    CallStatus status;
    status.Check(isc_dsql_execute_immediate(status, &connection.handle_, &transaction.handle_, 0,
                                            std::string{sql}.c_str(), dialect, nullptr));
}

void SqlStatement::Bind(std::string_view name, SqlValue value) {
    const auto found = std::ranges::find(parameterNames_, ToUpperAscii(name));
    if (found == parameterNames_.end()) throw EInvalidOperation{"Parameter '" + std::string{name} + "' not found"};
    values_[found - parameterNames_.begin()] = std::move(value);
}

void SqlStatement::BindAll(std::span<const SqlValue> values) {
    if (values.size() != values_.size()) throw EInvalidOperation{"Wrong number of statement parameters"};
    std::ranges::copy(values, values_.begin());
}

void SqlStatement::Execute() {
    CloseCursor();
    const BlobAccess blobs{&transaction_.Connection().handle_, &transaction_.handle_};
    for (std::size_t place = 0; place < valueOfPlace_.size(); ++place) {
        parameters_->Write(place, values_[valueOfPlace_[place]], blobs);
    }

    const bool returnsOneRow = !isQuery_ && !columns_.empty();
    CallStatus status;
    status.Check(isc_dsql_execute2(status, &transaction_.handle_, &handle_, SQLDA_VERSION1, parameters_->Descriptor(),
                                   returnsOneRow ? results_->Descriptor() : nullptr));
    if (isQuery_) cursor_ = Cursor::Open;
    if (returnsOneRow) cursor_ = Cursor::OneRow;
}

void SqlStatement::Execute(std::initializer_list<SqlValue> values) {
    BindAll({values.begin(), values.size()});
    Execute();
}

int SqlStatement::RowsAffected() {
    const std::string counts = Information(isc_info_sql_records);
    int total = 0;
    for (std::string_view rest = counts; rest.size() > kItemHeadSize;) {
        const std::string_view count = ItemValue(rest);
        if (rest.front() != isc_info_req_select_count) total += ToNumber(count);
        rest.remove_prefix(kItemHeadSize + count.size());
    }
    return total;
}

bool SqlStatement::Fetch() {
    if (cursor_ != Cursor::Open) return std::exchange(cursor_, Cursor::Closed) == Cursor::OneRow;

    CallStatus status;
    const ISC_STATUS result = isc_dsql_fetch(status, &handle_, SQLDA_VERSION1, results_->Descriptor());
    if (result == kNoMoreRows) {
        CloseCursor();
        return false;
    }
    status.Check(result);
    return true;
}

SqlValue SqlStatement::Value(std::size_t column) const {
    return results_->Read(column, {&transaction_.Connection().handle_, &transaction_.handle_});
}

SqlValue SqlStatement::Value(std::string_view column) const {
    const auto found = std::ranges::find_if(columns_, [&](const auto& c) { return EqualsNoCaseAscii(c.name, column); });
    if (found == columns_.end()) throw EInvalidOperation{"Field '" + std::string{column} + "' not found"};
    return Value(static_cast<std::size_t>(found - columns_.begin()));
}

SqlRow SqlStatement::Row() const {
    SqlRow row;
    row.reserve(columns_.size());
    for (std::size_t column = 0; column < columns_.size(); ++column) row.push_back(Value(column));
    return row;
}

std::string SqlStatement::Plan() {
    return Information(isc_info_sql_get_plan);
}

void SqlStatement::NameParameters(const std::vector<std::string>& names) {
    if (names.size() != parameters_->Size()) throw EInvalidOperation{"Wrong number of statement parameters"};
    for (const std::string& name : names) {
        const auto known = name.empty() ? parameterNames_.end() : std::ranges::find(parameterNames_, name);
        valueOfPlace_.push_back(known - parameterNames_.begin());
        if (known == parameterNames_.end()) parameterNames_.push_back(name);
    }
    values_.resize(parameterNames_.size());
}

std::string SqlStatement::Information(char item) {
    char reply[kLargestInformation];
    CallStatus status;
    status.Check(isc_dsql_sql_info(status, &handle_, 1, &item, kLargestInformation, reply));
    return std::string{reply[0] == item ? ItemValue({reply, sizeof reply}) : ""};
}

// The end of the transaction may have closed it already, so a failure means nothing.
void SqlStatement::CloseCursor() {
    if (cursor_ == Cursor::Open) isc_dsql_free_statement(CallStatus{}, &handle_, DSQL_close);
    cursor_ = Cursor::Closed;
}

int ExecuteSql(SqlTransaction& transaction, std::string_view sql, std::initializer_list<SqlValue> values) {
    SqlStatement statement{transaction, sql};
    statement.Execute(values);
    return statement.RowsAffected();
}

std::vector<SqlRow> QueryRows(SqlTransaction& transaction, std::string_view sql,
                              std::initializer_list<SqlValue> values) {
    SqlStatement statement{transaction, sql};
    statement.Execute(values);
    std::vector<SqlRow> rows;
    while (statement.Fetch()) rows.push_back(statement.Row());
    return rows;
}

SqlValue QueryValue(SqlTransaction& transaction, std::string_view sql, std::initializer_list<SqlValue> values) {
    SqlStatement statement{transaction, sql};
    statement.Execute(values);
    return statement.Fetch() ? statement.Value(0) : SqlValue{};
}

}  // namespace velmora
