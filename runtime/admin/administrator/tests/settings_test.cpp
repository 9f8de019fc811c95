#include "runtime/admin/administrator/settings.h"

#include <gtest/gtest.h>

#include "tests/support/log_capture.h"

namespace velmora {
namespace {

AdminSettings Parsed(std::string_view line) {
    AdminSettings settings;
    EXPECT_EQ(ParseAdminOptions(OptGetArgv(line), settings), OptionsResult::Proceed);
    return settings;
}

TEST(AdminOptions, TheGuidStandsInForAMissingProjectName) {
    EXPECT_EQ(Parsed("admin -P {G}").projectName, "{G}");
    EXPECT_EQ(Parsed("admin -T Plant -P {G}").projectName, "Plant");
    EXPECT_EQ(Parsed("admin -P {G} -T Plant").projectName, "Plant");
}

TEST(AdminOptions, BadOptionsAreRefusedWithTheirReason) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"admin -N 0", "Invalid argument \"0\" for option \"N\".\n"},
        {"admin -o 3", "Invalid argument \"3\" for option \"o\".\n"},
        {"admin -z 9999999", "Invalid argument \"9999999\" for option \"z\".\n"},
        {"admin -t", "Unknown option \"t\".\n"},
        {"admin -S", "Unknown option \"S\".\n"},
    };
    for (const auto& [line, message] : cases) {
        const LogCapture log;
        AdminSettings settings;
        EXPECT_EQ(ParseAdminOptions(OptGetArgv(line), settings), OptionsResult::Refused) << line;
        EXPECT_EQ(log.Text(), message);
    }
}

}  // namespace
}  // namespace velmora
