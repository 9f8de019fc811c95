#include "server/projecthubsvc/systemd_unit.h"

#include <gmock/gmock.h>

#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "tests/support/child_process.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

using testing::HasSubstr;

// Records its verbs, keeps the unit's state in a file, and refuses everything while a file "broken" exists.
constexpr char kFakeSystemctl[] = R"(#!/bin/sh
cd "$VELMORA_HOME"
[ -e broken ] && { echo "Access denied" >&2; exit 4; }
case $1 in
    is-active) [ -e active ]; exit ;;
    start) touch active ;;
    stop) rm -f active ;;
esac
printf '%s ' "$1" >> verbs
)";

class Unit : public testing::Test {
protected:
    Unit() {
        ReplaceFile(home.Path() / "systemctl", std::string_view{kFakeSystemctl});
        std::filesystem::permissions(home.Path() / "systemctl", std::filesystem::perms::owner_all);
    }

    ScopedHome home;
    ScopedVariable path{"PATH", home.Path().string() + ":/usr/bin:/bin"};
};

TEST_F(Unit, SwitchesDriveTheInstalledUnitAndIgnoreAMissingOne) {
    EXPECT_EQ(RunProgram({"projecthubsvc", "-start"}).exitCode, 0);
    InstallService({.user = 120, .group = 130});
    EXPECT_THAT(ReadWholeFile(ServiceUnitPath()).value(),
                testing::AllOf(HasSubstr("\nUser=120\nGroup=130\n"), HasSubstr("\nRestart=on-failure\nRestartSec=60\n"),
                               HasSubstr(ToUtf8("Description=Служба сервера проектов Велмора-САУ 4.0\n"_cp))));
    EXPECT_EQ(RunProgram({"projecthubsvc", "/Start"}).exitCode, 0);
    EXPECT_EQ(RunProgram({"projecthubsvc", "-UNINSTALL", "-STOP"}).exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(ServiceUnitPath()));
    EXPECT_EQ(ReadWholeFile(home.Path() / "verbs"), "enable start stop disable daemon-reload ");
}

TEST_F(Unit, FailureIsShownUnlessSilent) {
    InstallService({.user = 120, .group = 130});
    ReplaceFile(home.Path() / "broken", std::string_view{});
    const ProgramResult shown = RunProgram({"projecthubsvc", "-start"});
    EXPECT_EQ(shown.exitCode, 1);
    EXPECT_THAT(shown.errors,
                testing::AllOf(HasSubstr(ToUtf8("Ошибка запуска службы сервера"_cp)), HasSubstr("Access denied")));
    const ProgramResult silent = RunProgram({"projecthubsvc", "-install", "-silent"});
    EXPECT_EQ(silent.exitCode, 1);
    EXPECT_EQ(silent.errors, "");
}

TEST(UnitText, PathsAreQuoted) {
    EXPECT_THAT(ServiceUnitText("/opt/100% \"new\"/svc", {}, "/my home"),
                testing::AllOf(HasSubstr(R"(ExecStart="/opt/100%% \"new\"/svc")"),
                               HasSubstr(R"(Environment="VELMORA_HOME=/my home")")));
}

}  // namespace
}  // namespace velmora
