// What the tests of the archive trend and event servers share: the real project server, a project kept in the
// eastern European zone with one node, its archive and a point, and a server of the test's own over that archive.
// The server type keeps `idle`, which the derived fixture sets from the server's own notice.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "desktop/common/client/tests/running_service.h"

namespace velmora {

inline constexpr double kHour = 1.0 / 24;
inline constexpr double kSpringDay = 45011;  // 2023-03-26, when EET turns into EEST at 03:00
inline constexpr std::string_view kEasternZone = "EET-2EEST-3,M3.5.0/3,M10.5.0/4";

template <class Server>
class ArchiveServerTest : public testing::Test {
protected:
    ArchiveServerTest() {
        project.Update("CFG_TIME_ZONE", {}, {{"POSIX_TZ", std::string{kEasternZone}}});
        server->SetSource([&](ArchiveSource& source) {
            source = {.projectGuid = project.Guid(), .archiveGuid = archive.guid, .nodeId = node};
        });
    }

    void ShowLocalDay(double day) {
        server->Range().SetRangeType(TRangeType::rtOneDay);
        server->Range().SetDate0(day);
    }

    void Start() {
        server->idle = false;
        server->Refresh();
    }

    RunningService service;
    ProjectBuilder project{FreshProject()};
    const std::int32_t node = project.AddNode("plc");
    const BuiltArchive archive = project.AddArchive(node, "history");
    const std::int32_t level = project.AddPoint("level", {{"NODE_ID", node}, {"EU_UNITS", "m"}});
    Owned<Server> server = NewOwned<Server>(UpdateThreadOptions{.slicePause = {}});
};

}  // namespace velmora
