#include <gmock/gmock.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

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

// Stored projects and TEMPLATE lines name templates by these numbers: each family's block opens with the templates
// that name its task kind, and the shared lines and modems below 100 name none.
struct FamilyBlock {
    std::vector<int> opening;
    int task;
};

std::vector<int> Ids(int first, int last, int step = 1) {
    std::vector<int> ids;
    for (int id = first; id <= last; id += step) ids.push_back(id);
    return ids;
}

const FamilyBlock kBlocks[] = {
    {{100}, 4},
    {{405, 406}, 5},
    {{411, 412}, 45},
    {{800}, 19},
    {{900, 940, 950}, 17},
    {Ids(1000, 1020), 11},
    {{1100}, 25},
    {{1200}, 18},
    {{1800}, 51},
    {{6000}, 30},
    {{6100}, 32},
    {Ids(7000, 7003), 34},
    {{7100, 7101, 7103}, 39},
    {{7200}, 20},
    {{7500}, 49},
    {{7601}, 44},
    {{8000}, 42},
    {{8050}, 72},
    {Ids(8100, 8105), 52},
    {{8300}, 53},
    {{8400}, 54},
    {{8901}, 62},
    {{9001}, 64},
    {{10011}, 3},
    {{11001}, 47},
    {{12001}, 47},
    {Ids(13000, 13002), 27},
    {{14001}, 70},
    {{15501, 15504}, 76},
    {{15701, 15704}, 80},
    {Ids(17001, 17701, 100), 79},
    {{18000}, 78},
    {{19001}, 84},
    {{20001}, 88},
};

TEST(BuiltInCatalogue, EveryFamilyLiesInItsOwnBlock) {
    const DeviceCatalogue& catalogue = BuiltInCatalogue();
    std::map<int, int> taskFrom;  // by the first ADDR_ID of a block
    for (const auto& [opening, task] : kBlocks) {
        for (const int id : opening) {
            taskFrom[id] = task;
            ASSERT_TRUE(catalogue.contains(id)) << id;
            EXPECT_EQ(catalogue.at(id).Integer("TASK_ID"), task) << id;
        }
    }
    constexpr int kFirstFamily = 100;
    for (const auto& [id, device] : catalogue) {
        const int task = device.Integer("TASK_ID");
        if (id < kFirstFamily || task == 0) {
            EXPECT_EQ(task, 0) << id;
            continue;
        }
        const auto block = std::prev(taskFrom.upper_bound(id));
        EXPECT_EQ(block->second, task) << id << " lies in the block of " << block->first;
    }
}

// The workbench's new-device action opens the OPC choosers by these numbers: the server chooser for a server, the
// tag chooser for a tag to read or to write, made under a server or one of its groups.
TEST(BuiltInCatalogue, OpcKindsAreTheOnesTheWorkbenchChoosesFor) {
    struct OpcKind {
        int id;
        int hwType;
        int ioType;  // 0: none given
    };
    const OpcKind kinds[] = {{7500, 47, 0}, {7510, 121, 0}, {7515, 120, 1}, {7525, 120, 2}};
    const DeviceCatalogue& catalogue = BuiltInCatalogue();
    for (const auto& [id, hwType, ioType] : kinds) {
        ASSERT_TRUE(catalogue.contains(id)) << id;
        const auto& device = catalogue.at(id);
        EXPECT_EQ(device.Integer("HW_TYPE"), hwType) << id;
        if (ioType != 0) {
            EXPECT_EQ(device.Integer("IO_TYPE"), ioType) << id;
        }
    }
}

// The workbench's add-device menu offers every template that may stand where the engineer adds, by its name or,
// without one, its hardware name: two of one name in one submenu could not be told apart.
TEST(BuiltInCatalogue, NoMenuOffersTwoTemplatesOfOneName) {
    constexpr int kUnderNode = 0;
    std::map<std::tuple<int, int, std::string, std::string>, int> offered;  // place, list, group, caption -> ADDR_ID
    for (const auto& [id, device] : BuiltInCatalogue()) {
        if (device.Integer("F_NO_CREATE_MENU") != 0) continue;
        std::string caption = device.Text("DEVICE_NAME");
        if (caption.empty()) caption = device.Text("HW_NAME");
        std::set<int> places = device.parents;
        if (places.empty()) places.insert(kUnderNode);
        for (const int place : places) {
            const auto [at, fresh] =
                offered.try_emplace({place, device.Integer("IE_TYPE"), device.Text("GROUP_NAME"), caption}, id);
            EXPECT_TRUE(fresh) << id << " and " << at->second << " are both offered under " << place << " as "
                               << ToUtf8(caption);
        }
    }
}

}  // namespace
}  // namespace velmora
