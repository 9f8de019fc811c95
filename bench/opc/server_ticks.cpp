// The OPC server over a large plant: adding items, and a subscription tick against one read of the same points.
#include <cstdio>

#include "bench/opc/opc_bench.h"
#include "core/log/log.h"
#include "core/queues/link_queues.h"
#include "opc/server/group.h"
#include "opc/server/server_context.h"
#include "opc/server/server_object.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "tests/support/node/test_node.h"

namespace velmora {
namespace {

using bench::CountingSink;

constexpr int kPoints = 50'000;
constexpr int kItems = 10'000;
constexpr int kFewItems = 1'000;
constexpr int kClients = 16;
constexpr int kRuns = 9;
constexpr int kItemStride = kPoints / kItems;
constexpr int kChangingShare = 10;  // one point in ten changes each cycle
constexpr int kQueueBroker = 2;
constexpr int kControlManager = 57;
constexpr int kCycleMs = 100;

std::vector<OPCITEMDEF> Definitions(int count) {
    std::vector<OPCITEMDEF> items;
    for (int index = 0; index < count; ++index) {
        items.push_back({.szItemID = ToUtf16(Format("Alpha - Node1\\P%d", index * (kPoints / count))),
                         .bActive = true,
                         .hClient = static_cast<std::uint32_t>(index + 1)});
    }
    return items;
}

// A client's group of the items, stopped so that the benchmark runs its ticks itself.
std::shared_ptr<Group> MakeGroup(ServerObject& server, const std::vector<OPCITEMDEF>& items,
                                 const std::shared_ptr<CountingSink>& sink) {
    std::uint32_t handle = 0;
    std::uint32_t revised = 0;
    UnknownPtr reference;
    server.AddGroup(u"", true, kCycleMs, 1, std::nullopt, std::nullopt, 0, handle, revised,
                    std::string{IOPCItemMgt::kIid}, reference);
    auto group = std::dynamic_pointer_cast<Group>(reference.object);
    std::vector<OPCITEMRESULT> results;
    std::vector<HRESULT> errors;
    group->AddItems(items, results, errors);
    group->StopTimers();
    std::uint32_t cookie = 0;
    group->Advise(Reference<IOPCDataCallback>(sink), cookie);
    return group;
}

}  // namespace

void bench::MeasureServer(bench::Report& report) {
    NodeConfig config;
    config.OwnNode().cycleSize = kCycleMs;
    config.AddTask(kControlManager, TaskGroup::Calc);
    config.AddTask(kQueueBroker, TaskGroup::Link);
    for (int index = 0; index < kPoints; ++index) config.AddPoint(Format("P%d", index));
    TestNode node{config, {.adminArguments = {"-TAlpha", "-nNode1"}}};
    node.WaitCycles(3);

    ServerContext& context = ServerContext::Instance();
    std::string failure;
    if (!context.LoadLibrary(failure)) {
        std::printf("the data library did not load: %s\n", failure.c_str());
        return;
    }
    LogSetLevel(kLogError);
    const auto apartment = Apartment::Enter();
    const auto server = ServerObject::Create();
    const auto sink = std::make_shared<CountingSink>();

    const std::vector<OPCITEMDEF> few = Definitions(kFewItems);
    const std::vector<OPCITEMDEF> many = Definitions(kItems);
    const bench::Seconds addFew = bench::MedianTime(kRuns, [&] { MakeGroup(*server, few, sink); });
    const bench::Seconds addMany = bench::MedianTime(3, [&] { MakeGroup(*server, many, sink); });
    report.Ratio("AddItems of 10,000", addMany, "AddItems of 1,000", addFew, 12);

    std::vector<int> numbers;
    for (int index = 0; index < kItems; ++index) numbers.push_back(index * kItemStride + 1);
    LinkQueue queue;
    LinkOpenPointsQueue(node.Shm(), kPointsQueueVersion, queue);
    LinkPacket packet;
    const auto readOnce = [&] {
        double last = kNoPacket;
        LinkGetPointsData(queue, &last, std::span<const int>{numbers}, packet);
    };

    std::vector<std::shared_ptr<Group>> groups;
    for (int client = 0; client < kClients; ++client) groups.push_back(MakeGroup(*server, many, sink));
    // Each sample after a cycle in which a tenth of the points changed, and a tenth of the items with them: the
    // points of the items are every fifth, so a run of five points a tenth changes. The reads are measured alike:
    // the first after such a cycle, as the first tick, and one of several in a row, as the ticks of many clients.
    int changes = 0;
    const auto changeATenth = [&] {
        ++changes;
        for (int index = 0; index < kPoints; ++index) {
            if ((index / kItemStride) % kChangingShare == changes % kChangingShare) node.Write(index + 1, changes);
        }
        node.WaitCycles(2);
    };
    std::vector<bench::Seconds> firstReads;
    for (int run = 0; run < kRuns; ++run) {
        changeATenth();
        firstReads.push_back(bench::Time(readOnce));
    }
    const bench::Seconds firstRead = bench::Percentile(firstReads, 0.5);
    const bench::Seconds read = bench::MedianTime(kRuns, readOnce);
    const auto tickTime = [&](std::size_t clients) {
        for (std::size_t client = 0; client < clients; ++client) groups[client]->UpdateTick();  // the first values
        std::vector<bench::Seconds> samples;
        const std::size_t sentBefore = sink->sent;
        for (int run = 0; run < kRuns; ++run) {
            changeATenth();
            samples.push_back(bench::Time([&] {
                                  for (std::size_t client = 0; client < clients; ++client) groups[client]->UpdateTick();
                              }) /
                              static_cast<double>(clients));
        }
        const double share = static_cast<double>(sink->sent - sentBefore) / (kRuns * clients * kItems);
        std::printf("  items sent a tick: %.1f %%\n", share * 100);
        return bench::Percentile(samples, 0.5);
    };
    report.Ratio("subscription tick of 10,000 items, 1 client", tickTime(1), "the first read after a cycle", firstRead,
                 3);
    report.Ratio("subscription tick of 10,000 items, each of 16 clients", tickTime(kClients),
                 "one read of several in a row", read, 3);
}

}  // namespace velmora
