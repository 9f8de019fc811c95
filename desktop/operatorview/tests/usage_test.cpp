// The usage text of the station, as `-?` shows it: its title, the version and a line of what it is for, a blank
// line, then the command and its options.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "platform/os/cp1251.h"
#include "tests/support/child_process.h"

using namespace velmora;

namespace {

TEST(StationUsage, TheTitleTheVersionAndWhatTheProgramIsForComeOnceBeforeTheCommand) {
    const ChildProcess station{{"operatorview", "-?"}, {.environment = {"QT_QPA_PLATFORM=offscreen"}}};
    EXPECT_EQ(station.Wait(), 0);
    std::vector<std::string> lines;
    std::istringstream text{station.Output() + station.Errors()};
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    const auto title = std::ranges::find(lines, ToUtf8("Мнемосхемы для среды исполнения Велмора-САУ"_cp));
    ASSERT_NE(title, lines.end()) << station.Output() << station.Errors();
    ASSERT_GE(lines.end() - title, 5);
    EXPECT_EQ(title[1].rfind(ToUtf8("Версия "_cp), 0), 0U) << title[1];
    EXPECT_EQ(title[2], ToUtf8("Окна мнемосхем узла для операторов"_cp));
    EXPECT_EQ(title[3], "");
    EXPECT_EQ(title[4], ToUtf8("Команда: operatorview -A номер [-g уровень] [-t номер]"_cp));
}

}  // namespace
