#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>

#include "core/install/folders.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "server/sql/tests/firebird_server.h"

namespace velmora {
namespace {

using testing::HasSubstr;
using testing::Not;

class DbSetup : public testing::Test {
protected:
    DbSetup() {
        const std::filesystem::path etc = VelGetSpecialDir(SpecialDir::CommonEtc);
        EnsureFolder(etc);
        ReplaceFile(etc / "accounts.ini", "[Database]\nPassword=ours\n");
        ReplaceFile(etc / "dbsetup.ini", "[SYSDBA]\nPassword=master\n[Server]\nAddress=" + FirebirdServer::Address() +
                                             "\nConfigFile=" + config.native() + "\nRestartCommand=false\n" +
                                             "[Install]\nCommandLine=mkdir\nClientInstall=/\nServerInstall=" +
                                             (folder / "installed").native() + "\n");
        ReplaceFile(config, "#ExternalFileAccess = None\n#DefaultDbCachePages = 2048\n");
    }

    // Of the runs since the last call.
    static std::string TakeLog() {
        std::string log;
        for (const auto& file : std::filesystem::directory_iterator{TemporaryFolder()}) {
            if (!file.path().filename().native().starts_with("Vel")) continue;
            log += *ReadWholeFile(file);
            remove(file.path());
        }
        return log;
    }

    const ScratchFolder folder;
    const std::filesystem::path config = folder / "firebird.conf";
};

TEST_F(DbSetup, GivesARunningServerTheAccountAndTheCacheOnce) {
    const FirebirdServer server{"master", "SYSDBA"};
    EXPECT_EQ(RunProgram({"dbsetup", "/s", "-RegServer"}).exitCode, 0);
    EXPECT_THAT(TakeLog(),
                AllOf(HasSubstr("уже установлен"_cp), HasSubstr("добавлена на сервере баз данных FIREBIRD"_cp),
                      HasSubstr("Обновлены параметры"_cp)));
    EXPECT_EQ(ReadWholeFile(config), "#ExternalFileAccess = None\nDefaultDbCachePages = 8192\n");
    const std::string database = FirebirdServer::Address() + ':' + (folder / "new.fdb").native();
    EXPECT_NO_THROW(SqlConnection{}.Create({.database = database, .password = "ours"}));

    EXPECT_EQ(RunProgram({"dbsetup", "/REGSERVER"}).exitCode, 0);
    EXPECT_THAT(TakeLog(), AllOf(HasSubstr("уже существует"_cp), HasSubstr("уже обновлены"_cp)));
}

TEST_F(DbSetup, AMissingServerOrAFailedInstallerIsAFailure) {
    const ProgramResult account = RunProgram({"dbsetup", "/U", "/m"});
    EXPECT_EQ(account.exitCode, 1);
    EXPECT_THAT(FromUtf8(account.errors), HasSubstr("добавьте указанную учетную запись вручную"_cp));

    EXPECT_EQ(RunProgram({"dbsetup", "/C"}).exitCode, 1);
    EXPECT_THAT(TakeLog(), AllOf(HasSubstr("Не удается установить клиент"_cp), Not(HasSubstr("установлен."_cp))));
}

TEST_F(DbSetup, AFailedRestartAfterTheInstallationIsAFailure) {
    const ChildProcess setup{{"dbsetup", "/S"}};
    ASSERT_TRUE(WaitUntil([&] { return exists(folder / "installed"); }));
    HeldProcess held{setup.Id()};  // however long the server takes to start, it is not given up
    ASSERT_TRUE(held);
    const FirebirdServer server{"master", "SYSDBA"};
    ASSERT_TRUE(held.Continue());

    EXPECT_EQ(setup.Wait(), 1);
    EXPECT_THAT(TakeLog(), AllOf(HasSubstr("Обновлены параметры"_cp), HasSubstr("Не удается перезапустить"_cp)));
}

}  // namespace
}  // namespace velmora
