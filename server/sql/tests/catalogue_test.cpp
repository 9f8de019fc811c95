#include <gmock/gmock.h>

#include "platform/os/cp1251.h"
#include "server/sql/device_catalogue.h"

namespace velmora {
namespace {

using testing::ElementsAre;

constexpr char kLine[] =
    "IE_TYPE = 1\nHW_TYPE = 2\n[line]\nADDR_ID = 1\nHW_NAME = Line\nOPTIONS = A=1\nOPTIONS = B=2\n";

DeviceCatalogue Parse(const std::string& family) {
    const EmbeddedFile files[] = {{"lines", kLine}, {"family", family}};
    return ParseCatalogue(files);
}

TEST(DeviceCatalogue, RowsInheritFromSectionModelAndFile) {
    const DeviceCatalogue catalogue = Parse(ToUtf8(R"(
        IE_TYPE = 2
        TASK_ID = 9
        [parameters]
        LIKE = 1
        PARENTS = 1
        INDEX_TYPE = 1
        | ADDR_ID | N_INDEX | HW_NAME | CHILDREN |
        | 100     | 7       | Ток     | 101      |
        | 101     | 8       |         |          |)"_cp));

    const DeviceTemplate& current = catalogue.at(100);
    EXPECT_EQ(current.Text("HW_NAME"), "Ток"_cp);
    EXPECT_EQ(current.Text("S_INDEX"), "7");
    EXPECT_EQ(current.Text("OPTIONS"), "A=1\r\nB=2");
    EXPECT_EQ(current.Integer("IE_TYPE"), 1);
    EXPECT_EQ(current.Integer("TASK_ID"), 9);
    EXPECT_EQ(catalogue.at(101).Text("HW_NAME"), "Line");
    EXPECT_THAT(catalogue.at(101).parents, ElementsAre(1, 100));
    EXPECT_THAT(catalogue.at(1).parents, ElementsAre());
}

TEST(DeviceCatalogue, MistakesAreRefusedWithTheirPlace) {
    const std::pair<std::string, std::string> cases[] = {
        {"OPTIONS = " + std::string(256, 'x'), "family:1: OPTIONS is longer than 255 characters"},
        {"PARENTS = 1 5", "family:1: PARENTS names 5, which is no template"},
        {"N_INDEX = one", "family:1: \"one\" is not an integer"},
        {"HW_TYP = 1", "family:4: unknown name \"HW_TYP\""},
        {"| ADDR_ID |\n| 1 |", "family:5: ADDR_ID 1 is taken"},
        {"| ADDR_ID |\n| 2 | 3 |", "family:5: the row and the heading differ in length"},
        {"[empty]", "family:4: ADDR_ID is missing"},
    };
    for (const auto& [text, message] : cases) {
        const std::string family = "[device]\nADDR_ID = 2\nLIKE = 1\n" + text;
        EXPECT_THAT([&] { Parse(family); }, testing::ThrowsMessage<ECatalogueError>(message));
    }
}

}  // namespace
}  // namespace velmora
