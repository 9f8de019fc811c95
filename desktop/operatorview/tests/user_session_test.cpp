#include <gtest/gtest.h>

#include "desktop/companions/runtimeadmin/user_monitor.h"
#include "desktop/operatorview/tests/fake_station.h"
#include "platform/os/cp1251.h"

using namespace velmora;

namespace {

class UserSession : public testing::Test {
protected:
    test::FakeStation station;
};

TEST_F(UserSession, WithoutUsersEveryCommandPassesUpToTheAccessLevelOfTheBuiltInRecord) {
    station.AddPoint(1, 11).grantLevel = 0;
    station.AddPoint(2, 12).grantLevel = 1;
    EXPECT_TRUE(EnsureUserLogon(false));
    EXPECT_TRUE(CheckUserRight(UserRight::SendValues));
    EXPECT_TRUE(CheckPointAccess(1));
    EXPECT_FALSE(CheckPointAccess(2));
    ASSERT_EQ(station.boxes.size(), 1U);
    EXPECT_NE(station.boxes[0].find("\"Администратор\" недостаточно прав"_cp), std::string::npos);
    EXPECT_TRUE(station.prompts.empty());
}

TEST_F(UserSession, TheAdministratorWithAnEmptyPasswordIsLoggedOnSilently) {
    station.AddUser(1, "Администратор"_cp, "");
    EXPECT_TRUE(EnsureUserLogon(false));
    EXPECT_EQ(CurrentUserIndex(), 1);
    EXPECT_TRUE(station.prompts.empty());
}

TEST_F(UserSession, APasswordStoredInTheOlderFormStillCounts) {
    station.AddUser(1, "Администратор"_cp, "").passwd =
        PasswdToStr(PasswdInit(kPasswdSaltedMd5, MD5ToStr(MD5String("")), NewSalt()));
    EXPECT_TRUE(EnsureUserLogon(false));
    EXPECT_EQ(CurrentUserIndex(), 1);
    EXPECT_TRUE(station.prompts.empty());
}

TEST_F(UserSession, TheFirstCommandAsksForALogonAndIsNotCarriedOut) {
    station.AddUser(1, "Администратор"_cp, "secret");
    station.AddUser(2, "operator", "1234");
    station.logonAnswer = 2;
    EXPECT_FALSE(EnsureUserLogon(false));
    EXPECT_EQ(CurrentUserIndex(), 2);
    EXPECT_TRUE(EnsureUserLogon(false));
    EXPECT_EQ(station.prompts.size(), 1U);
}

TEST_F(UserSession, AConfirmationWithNobodyLoggedOnIsALogonThatALogoffEnds) {
    station.AddUser(2, "operator", "1234").grantMask1 = 16;
    station.logonAnswer = 2;
    ASSERT_TRUE(ConfirmUserPassword({}));
    EXPECT_EQ(CurrentUserIndex(), 2);
    EXPECT_EQ(station.prompts.front(),
              "Введите имя пользователя и пароль для подтверждения разрешения на управление."_cp);
    LogoffUser();
    EXPECT_EQ(CurrentUserIndex(), 0);
    EXPECT_FALSE(CheckUserRight(UserRight::SendValues));
}

TEST_F(UserSession, AConfirmationUnderAnotherNameChangesTheRightsOnly) {
    station.AddUser(2, "operator", "1234").grantMask1 = 16;
    station.AddUser(3, "chief", "9").grantMask1 = 64;
    LogonUser(2);
    station.logonAnswer = 3;
    ASSERT_TRUE(ConfirmUserPassword("Подтвердите"_cp));
    EXPECT_EQ(station.names.back(), "operator");
    EXPECT_EQ(CurrentUserIndex(), 2);
    EXPECT_TRUE(CheckUserRight(UserRight::StopRuntime));
}

TEST_F(UserSession, GroupAndLevelOfAPointDecideTogether) {
    struct Case {
        std::uint32_t pointMask;
        int pointLevel;
        std::uint32_t userGroups;
        int userLevel;
        bool allowed;
    };
    const Case cases[] = {
        {0, 5, 0x1, 4, false},
        {0, 5, 0x1, 5, true},
        {0x2, 0, 0x1, 9, false},
        {0x3, 2, 0x1, 2, true},
    };
    UserRecord& user = station.AddUser(2, "operator", "1234");
    PointRecord& point = station.AddPoint(1, 11);
    for (const Case& c : cases) {
        point.grantMask = c.pointMask;
        point.grantLevel = c.pointLevel;
        user.grantMask2 = c.userGroups;
        user.grantLevel = c.userLevel;
        LogonUser(2);
        EXPECT_EQ(CheckPointAccess(1), c.allowed) << c.pointMask << " " << c.pointLevel;
    }
}

TEST_F(UserSession, IdleTimeAndHoursLogTheUserOff) {
    std::uint32_t idle = 0;
    SessionIdleTime() = [&] { return idle; };
    station.AddUser(2, "operator", "1234");

    Station().settings.userIdleTimeout = 10;
    LogonUser(2);
    idle = 600'000;
    EXPECT_EQ(CheckUserSession(), 2);
    idle = 600'001;
    EXPECT_EQ(CheckUserSession(), kSessionIdle);
    EXPECT_EQ(CurrentUserIndex(), 0);

    Station().settings.userIdleTimeout = 0;
    LogonUser(2);
    EXPECT_EQ(CheckUserSession(), kSessionIdle);

    station.users[2].timeMask = ~CurrentHourBit() & 0xFFFFFF;
    LogonUser(2);
    EXPECT_EQ(CheckUserSession(), kSessionHoursOver);
    SessionIdleTime() = GetUserIdleTime;
}

TEST_F(UserSession, WhenNoUsersAreLeftTheBuiltInRecordComesBack) {
    station.AddUser(2, "operator", "1234").grantMask1 = 0;
    LogonUser(2);
    LogoffUser(" (изменена конфигурация пользователей)"_cp);
    station.users[2].userNo = 0;
    UsersReloaded();
    EXPECT_TRUE(CheckUserRight(UserRight::SendValues));
    EXPECT_EQ(CurrentUser().userName.View(), "Администратор"_cp);
}

}  // namespace
