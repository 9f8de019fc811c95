#include "server/sql/sql_script.h"

#include <algorithm>

#include "platform/base/format.h"
#include "platform/base/number_text.h"
#include "platform/base/scope_exit.h"
#include "platform/firebird/sql_text.h"
#include "platform/firebird/statement.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr int kSyntaxErrorCode = -104;
constexpr std::string_view kDefinitionKeywords[] = {"CREATE", "ALTER", "DROP"};

// The value after the keyword, when the statement starts with it.
std::optional<std::string> CommandValue(std::string_view statement, std::string_view keyword, std::string_view term) {
    if (!EqualsNoCaseAscii(statement.substr(0, keyword.size()), keyword)) return std::nullopt;
    const auto found = SqlKeywordValue(statement, keyword, term);
    return found ? std::optional{found->value} : std::nullopt;
}

// The string or the single word after the keyword.
std::string ClauseValue(std::string_view statement, std::string_view keyword, std::string_view fallback) {
    const auto found = SqlKeywordValue(statement, keyword, " ");
    return found ? found->value : std::string{fallback};
}

}  // namespace

void TSQLScript::SetTerm(std::string_view term) {
    if (!term.empty()) term_ = term;
}

void TSQLScript::Execute() {
    terminated_ = false;
    for (std::string_view rest = Script; !rest.empty() && !terminated_;) {
        const std::string_view text = rest.substr(0, SqlFindWord(rest, term_));
        rest.remove_prefix(std::min(text.size() + term_.size(), rest.size()));

        std::string statement = SqlStripComments(text, RemoveComments);
        if (statement.empty()) continue;
        if (OnStatement) OnStatement(statement);
        if (!terminated_) RunStatement(statement);
    }
}

void TSQLScript::Error(int sqlCode, const std::string& message) const {
    if (OnError) {
        OnError(sqlCode, message);
    } else if (RaiseOnError) {
        throw ESQLScript{message};
    }
}

void TSQLScript::RunStatement(const std::string& statement) {
    try {
        ExecuteStatement(statement);
    } catch (const EIBError& error) {
        Error(error.SqlCode(), error.Message());
    } catch (const std::exception& error) {
        Error(0, error.what());
    }
}

void TIBDDLScript::ExecuteStatement(const std::string& statement) {
    if (ExecuteCommand(statement)) return;
    ExecuteSql(statement);

    const auto opens = [&](std::string_view keyword) { return CommandValue(statement, keyword, Term()).has_value(); };
    if (AutoDDL && std::ranges::any_of(kDefinitionKeywords, opens)) CommitUnlessDeferred();
}

void TIBDDLScript::CommitUnlessDeferred() {
    if (!OneTransaction) Commit(true);
}

// False when the statement is meant for the database.
bool TIBDDLScript::ExecuteCommand(const std::string& statement) {
    using Value = const std::string&;
    const std::pair<std::string_view, std::function<void(Value)>> commands[] = {
        {"SET SQL DIALECT", [&](Value value) { ChangeDialect(value); }},
        {"CREATE DATABASE", [&](Value name) { CreateDatabase(statement, name); }},
        {"DROP DATABASE", [&](Value) { DropDatabase(); }},
        {"SET TERM", [&](Value value) { ChangeTerm(value); }},
        {"SET AUTODDL", [&](Value value) { ChangeAutoDdl(value); }},
        {"SET NAMES", [&](Value value) { CharSet = value; }},
        {"CONNECT", [&](Value name) { Connect(statement, name); }},
        {"DISCONNECT", [](Value) {}},
        {"COMMIT", [&](Value) { CommitUnlessDeferred(); }},
    };
    for (const auto& [keyword, run] : commands) {
        const auto value = CommandValue(statement, keyword, Term());
        if (!value) continue;
        run(*value);
        return true;
    }
    return false;
}

void TIBDDLScript::ChangeDialect(const std::string& value) {
    const int dialect = TryStrToInt(value).value_or(0);
    if (dialect <= 0) throw EIBError{kSyntaxErrorCode, Format("invalid SQL dialect value (%s)", value)};
    SetSqlDialect(dialect);
}

void TIBDDLScript::ChangeTerm(const std::string& value) {
    if (value.empty()) throw EIBError{kSyntaxErrorCode, Format("invalid terminator value (%s)", value)};
    SetTerm(value);
}

void TIBDDLScript::ChangeAutoDdl(const std::string& value) {
    if (value.empty()) {
        AutoDDL = !AutoDDL;
    } else if (EqualsNoCaseAscii(value, "ON") || EqualsNoCaseAscii(value, "OFF")) {
        AutoDDL = EqualsNoCaseAscii(value, "ON");
    } else {
        throw EIBError{kSyntaxErrorCode, Format("invalid toggle value (%s)", value)};
    }
}

void TIBXScript::Execute() {
    const bool wasOpen = connection_.IsOpen();
    const bool wasActive = transaction_.IsActive();
    const ScopeExit disconnect{[&] {
        if (!wasOpen) connection_.Close();
    }};

    TIBDDLScript::Execute();
    if (wasActive || !transaction_.IsActive()) return;
    if (AutoCommit) {
        Commit(false);
    } else {
        transaction_.Rollback();
    }
}

void TIBXScript::SetSqlDialect(int dialect) {
    connection_.SetDialect(dialect);
}

void TIBXScript::CreateDatabase(const std::string& statement, const std::string& name) {
    Commit(false);
    const auto pageSize = TryStrToInt(ClauseValue(statement, "PAGE_SIZE", ""));
    connection_.Create(OptionsOf(statement, name), pageSize.value_or(SqlConnection::kDefaultPageSize));
    transaction_.Start();
}

void TIBXScript::Connect(const std::string& statement, const std::string& name) {
    Commit(false);
    connection_.Open(OptionsOf(statement, name));
    transaction_.Start();
}

void TIBXScript::DropDatabase() {
    Commit(false);
    connection_.Drop();
}

void TIBXScript::Commit(bool restart) {
    try {
        if (transaction_.IsActive()) transaction_.Commit();
    } catch (const EIBError&) {
        transaction_.Rollback();
        if (restart) transaction_.Start();
        throw;
    }
    if (restart) transaction_.Start();
}

void TIBXScript::ExecuteSql(const std::string& statement) {
    if (!transaction_.IsActive()) transaction_.Start();
    SqlStatement::ExecuteVerbatim(transaction_, statement);
}

ConnectionOptions TIBXScript::OptionsOf(const std::string& statement, const std::string& name) const {
    return {.database = name,
            .userName = ClauseValue(statement, "USER", kDefaultDatabaseUser),
            .password = ClauseValue(statement, "PASSWORD", ""),
            .charSet = ClauseValue(statement, "DEFAULT CHARACTER SET", CharSet),
            .dialect = connection_.Dialect()};
}

}  // namespace velmora
