// Twice as many nodes as the pool has slots load their tables at the same moment.
#include <future>

#include "bench/server/figures.h"
#include "platform/base/format.h"
#include "server/projecthub/testing/bare_node.h"
#include "server/projecthub/testing/hub_client.h"
#include "tests/support/sandbox.h"

namespace velmora::bench {
namespace {

constexpr int kNodes = 32;
constexpr int kPoints = 10000;
constexpr Seconds kPoolPatience{30};  // after which a node that waits for a slot is refused

void FillProject(const std::filesystem::path& file) {
    SqlConnection connection{{.database = file}};
    SqlTransaction transaction{connection, TransactionMode::ReadWrite};
    ExecuteSql(transaction, "UPDATE SYS_MAX_ROWS SET MAX_ROWS = ? WHERE TABLE_ID = ?", {kPoints, +TABLE_CFG_POINTS});
    SqlStatement insert{transaction,
                        "INSERT INTO CFG_POINTS (CONFIG_ID, POINT_ID, POINT_NO, POINT_NAME, IO_TYPE, DA_TYPE) "
                        "VALUES (1, :ID, :ID, :NAME, 1, 3)"};
    for (int id = 1; id <= kPoints; ++id) insert.Execute({id, Format("P%d", id)});
    ExecuteSql(transaction, "EXECUTE PROCEDURE PROC_CFG_APPLY('guid', 45000, '', '')");
    transaction.Commit();
}

bool LoadsWhole(const std::string& guid) {
    try {
        const BareNode node;
        node.Ask(ConfCommand::Open, guid);
        return node.Query("SELECT * FROM CFG_POINTS_A").info.recordCount >= kPoints;
    } catch (const Exception&) {
        return false;
    }
}

}  // namespace

void MeasureNodeLoad(Report& report) {
    const ScratchFolder folder;
    const std::string guid = HubClient{}.CreateProject("Nodes", folder / "nodes.fdb");
    FillProject(folder / "nodes.fdb");

    int loaded = 0;
    const Seconds time = Time([&] {
        std::vector<std::future<bool>> nodes;
        for (int i = 0; i < kNodes; ++i) nodes.push_back(std::async(std::launch::async, LoadsWhole, guid));
        for (auto& node : nodes) loaded += node.get();
    });
    report.AtLeast("nodes that load 10,000 points at once", loaded, kNodes, "nodes");
    report.AtMost("until the last of them has loaded", time, kPoolPatience);
}

}  // namespace velmora::bench
