// A private Firebird server process on loopback, with one account that may create databases.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/firebird/connection.h"
#include "platform/firebird/engine.h"
#include "platform/os/io/socket.h"
#include "tests/support/child_process.h"
#include "tests/support/sandbox.h"

namespace velmora {

class FirebirdServer {
public:
    explicit FirebirdServer(const std::string& password, const std::string& user = kDefaultDatabaseUser) {
        MakeRoot();
        MakeAccount(user, password);
        process_.emplace(std::vector<std::string>{"/usr/sbin/firebird"}, Environment());
        if (!WaitUntil(Listens)) throw std::runtime_error{"the Firebird server did not start: " + process_->Errors()};
    }

    // What precedes the colon in the name of a database.
    static std::string Address() { return "127.0.0.1/" + std::to_string(kPort); }

private:
    static constexpr std::uint16_t kPort = 13050;

    static bool Listens() { return StreamSocket{}.Connect({kLoopbackAddress, kPort}, {kPatience}) == IoStatus::Ok; }

    std::string SecurityDatabase() const { return root_ / "security.fdb"; }

    ChildOptions Environment() const {
        return {.environment = {"FIREBIRD=" + root_.Path().native(), "FIREBIRD_LOCK=" + root_.Path().native()}};
    }

    void MakeRoot() const {
        using enum std::filesystem::copy_options;
        std::filesystem::copy(EngineRootFolder(), root_.Path(), recursive | copy_symlinks);
        std::ofstream{root_ / "firebird.conf"} << "RemoteBindAddress = 127.0.0.1\n"
                                               << "RemoteServicePort = " << kPort << "\n"
                                               << "SecurityDatabase = " << SecurityDatabase() << "\n";
    }

    void MakeAccount(const std::string& user, const std::string& password) const {
        const std::string script = "CREATE DATABASE '" + SecurityDatabase() + "';\n" + "CREATE USER " + user +
                                   " PASSWORD '" + password + "'; COMMIT;\n" + "GRANT CREATE DATABASE TO USER " + user +
                                   "; COMMIT;\n";
        const ProgramResult result = RunProgram({"isql-fb", "-bail", "-user", "SYSDBA"}, script, Environment());
        if (result.exitCode != 0) throw std::runtime_error{"no account for the Firebird server: " + result.errors};
    }

    ScratchFolder root_;
    std::optional<ChildProcess> process_;
};

}  // namespace velmora
