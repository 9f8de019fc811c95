// The client's input turn: what it costs a point to copy the items' latest values into the point table.
#include "bench/opc/opc_bench.h"

#include "core/log/log.h"
#include "opc/client/opc_io.h"
#include "opc/common/error_text.h"

namespace velmora::bench {
namespace {

constexpr int kItems = 10'000;
constexpr int kFirstTag = 3;

// A node whose devices are one server, one group and a read tag a point, all of them on node 1.
struct ClientNode {
    SegmentHeader header{};
    std::vector<DeviceRecord> devices;
    std::vector<PointRecord> points;
    std::vector<PointRuntime> runtimes;
    TablePointers tables;

    ClientNode() : devices(kFirstTag + kItems), points(kItems + 1), runtimes(kItems + 1) {
        header.nodeNo = 1;
        header.cycleSize = 500;
        const auto device = [&](int number, int parent, int type, std::string_view address) {
            DeviceRecord& row = devices[number];
            row.deviceNo = number;
            row.nodeNo = 1;
            row.parentNo = parent;
            row.ieType = DeviceGroup::IoDevice;
            row.hwType = type;
            row.sIndex = address;
            return std::ref(row);
        };
        device(1, 0, kHwOpcServer, "Velmora.OPC.DataServer.4");
        device(2, 1, kHwOpcGroup, "G");
        for (int point = 1; point <= kItems; ++point) {
            const std::string itemId = "Alpha - Node1\\P" + std::to_string(point);
            device(kFirstTag + point - 1, 2, kHwOpcTag, itemId).get().ioType = IoType::Input;
            PointRecord& row = points[point];
            row.pointNo = point;
            row.ioType = IoType::Input;
            row.daType = TBasicType::Lreal;
            row.euMax = 200;
            row.deviceNo = kFirstTag + point - 1;
        }
        tables.header = &header;
        tables.devices = devices;
        tables.points = points;
        tables.pointRuntime = runtimes;
    }
};

}  // namespace

void MeasureClientInputTurn(Report& report) {
    ClientNode node;
    OpcIo io{node.tables,
             [](const std::string&, std::function<void()>) -> ServerConnection { RaiseOpcError(E_FAIL, nullptr); }};
    LogSetLevel(kLogFatal);  // the load's summary line is not a figure
    io.Rebuild();
    OpcServer& server = *io.Client().servers.front();
    server.connected = true;
    for (const auto& group : server.groups) group->stateOk = true;
    std::vector<OpcItem*> items;
    for (const auto& group : server.groups) {
        for (const auto& item : group->items) items.push_back(item.get());
    }

    // A tenth of the items change between two turns, as a subscription delivers them.
    int turn = 0;
    const Seconds time = MedianTime(31, [&] {
        ++turn;
        for (std::size_t index = turn % 10; index < items.size(); index += 10) {
            items[index]->value = (turn % 200) + 0.5;
            items[index]->status = {};
        }
        io.InputTurn();
    });
    Keep(node.runtimes[1].value);
    report.AtMost("client input turn, a point of 10,000", time / kItems, std::chrono::nanoseconds{150});
}

}  // namespace velmora::bench
