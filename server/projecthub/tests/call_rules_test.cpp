#include <set>

#include "platform/os/embedded_file.h"
#include "server/interfaces/database.h"
#include "server/interfaces/project_list.h"
#include "server/projecthub/clients/call_rules.h"
#include "server/projecthub/tests/hub_test.h"

namespace velmora {

std::span<const EmbeddedFile> RemoteProtocolPage();

namespace {

using testing::IsSupersetOf;
using testing::UnorderedElementsAreArray;

struct Described {
    RemoteInterface interface;
    const InterfaceInfo& info;
};

std::vector<Described> Interfaces() {
    return {{RemoteInterface::AppServer, IVelAppServer::Interface()},
            {RemoteInterface::ProjectList, IVelProjectList::Interface()},
            {RemoteInterface::Database, IVelDatabase::Interface()}};
}

// A member that the dispatch learns of without a row in the table would be refused to everybody; one that the table
// keeps after the dispatch has lost it decides nothing.
TEST(CallRules, EveryMemberOfTheDispatchHasExactlyOneRow) {
    for (const auto& [interface, info] : Interfaces()) {
        std::vector<MemberId> rows;
        for (const MemberRule& rule : MemberRules()) {
            if (rule.interface == interface) rows.push_back(rule.member);
        }
        EXPECT_THAT(rows, UnorderedElementsAreArray(info.members())) << info.id;
        EXPECT_EQ(std::set(rows.begin(), rows.end()).size(), rows.size()) << info.id;
        EXPECT_EQ(InterfaceOf(info), interface);
    }
}

TEST(CallRules, TheReferencePageSaysWhatTheTableSays) {
    const std::span<const EmbeddedFile> pages = RemoteProtocolPage();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_THAT(std::string{pages.front().contents}, HasSubstr(RulesReference())) << "the page should hold:\n"
                                                                                  << RulesReference();
}

class CallRulesOfProviders : public HubTest {};

// A provider without a row is refused, so a new one must come with its rule.
TEST_F(CallRulesOfProviders, EveryProviderHasARow) {
    MakeProject();
    std::vector<std::string> named;
    for (const ProviderRule& rule : ProviderRules()) named.emplace_back(rule.name);
    std::vector<std::string> offered = Database().AS_GetProviderNames();
    offered.emplace_back("INF_DEVICE_TREE");  // the server's own, offered to nobody
    EXPECT_THAT(named, UnorderedElementsAreArray(offered));
}

}  // namespace
}  // namespace velmora
