// Runs a script written for the command-line tool of Firebird, statement by statement: TSQLScript splits it,
// TIBDDLScript knows the tool's own commands, and TIBXScript carries them out on a connection.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/firebird/connection.h"

namespace velmora {

class ESQLScript : public Exception {
public:
    using Exception::Exception;
};

class TSQLScript {
public:
    virtual ~TSQLScript() = default;

    std::string Script;
    bool AutoCommit = true;     // commit, rather than roll back, a transaction that the run has left open
    bool RaiseOnError = false;  // counts only without OnError
    bool RemoveComments = false;

    // May change the statement. What these two throw ends the run.
    std::function<void(std::string& statement)> OnStatement;
    std::function<void(int sqlCode, const std::string& message)> OnError;

    const std::string& Term() const { return term_; }
    void SetTerm(std::string_view term);  // ignores an empty one

    virtual void Execute();
    void Terminate() { terminated_ = true; }  // from an event: the run stops before the next statement
    bool Terminated() const { return terminated_; }

    void Error(int sqlCode, const std::string& message) const;

protected:
    virtual void ExecuteStatement(const std::string& statement) = 0;

private:
    void RunStatement(const std::string& statement);

    std::string term_ = ";";
    bool terminated_ = false;
};

class TIBDDLScript : public TSQLScript {
public:
    bool AutoDDL = true;          // commit after every CREATE, ALTER and DROP
    bool OneTransaction = false;  // pass over COMMIT, so that the script takes effect whole or not at all
    std::string CharSet;          // as named by SET NAMES

protected:
    void ExecuteStatement(const std::string& statement) final;

    virtual void SetSqlDialect(int /*dialect*/) {}
    virtual void CreateDatabase(const std::string& /*statement*/, const std::string& /*name*/) {}
    virtual void Connect(const std::string& /*statement*/, const std::string& /*name*/) {}
    virtual void DropDatabase() {}
    virtual void Commit(bool /*restart*/) {}
    virtual void ExecuteSql(const std::string& /*statement*/) {}

private:
    bool ExecuteCommand(const std::string& statement);
    void CommitUnlessDeferred();
    void ChangeDialect(const std::string& value);
    void ChangeTerm(const std::string& value);
    void ChangeAutoDdl(const std::string& value);
};

class TIBXScript : public TIBDDLScript {
public:
    explicit TIBXScript(SqlTransaction& transaction)
        : transaction_{transaction}, connection_{transaction.Connection()} {}

    // Leaves a closed connection closed, and the caller's running transaction to the caller.
    void Execute() override;

private:
    void SetSqlDialect(int dialect) override;
    void CreateDatabase(const std::string& statement, const std::string& name) override;
    void Connect(const std::string& statement, const std::string& name) override;
    void DropDatabase() override;
    void Commit(bool restart) override;
    void ExecuteSql(const std::string& statement) override;

    ConnectionOptions OptionsOf(const std::string& statement, const std::string& name) const;

    SqlTransaction& transaction_;
    SqlConnection& connection_;
};

}  // namespace velmora
