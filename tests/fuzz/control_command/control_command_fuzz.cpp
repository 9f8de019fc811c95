// Packets of a peer, one after another, with a turn of the control manager after each.
#include <algorithm>

#include "core/log/log.h"
#include "runtime/tasks/controlmgr/command_intake.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    constexpr std::size_t kPacketSize = 28;
    constexpr std::uint32_t kCycleMs = 1500;
    LogSetDevice(LogDeviceType::Inert);

    SegmentHeader header{.nodeNo = 1};
    std::vector<PointRecord> points{{}, {.pointNo = 1}, {.pointNo = 2, .nodeNo = 2}};
    std::vector<EventRecord> events{{}, {.eventNo = 1}};
    std::vector<PointRuntime> pointRuntime(points.size());
    std::vector<EventRuntime> eventRuntime(events.size());
    const TablePointers tables{.header = &header,
                               .points = points,
                               .events = events,
                               .pointRuntime = pointRuntime,
                               .eventRuntime = eventRuntime};

    std::uint32_t tick = 0;
    PendingCommands pending{tables, [&tick] { return tick; }};
    const CommandIntake intake{tables, pending,
                               [](int, const DirectCommand&, const CommandIntake::Reply& reply, double) {
                                   if (reply) reply({.result = DirectResult::NoConnection});
                               },
                               [](double) { return 0; },
                               // A peer's commit waits for the turn that carries it out; here the turns run on this
                               // thread, so the wait itself gives the turn.
                               [&] {
                                   pending.Execute(tick += kCycleMs);
                                   return true;
                               }};
    for (auto rest = std::as_bytes(std::span{data, size}); !rest.empty();) {
        const auto packet = rest.first(std::min(rest.size(), kPacketSize));
        intake.FromPeer("peer", packet);
        pending.Execute(tick += kCycleMs);
        rest = rest.subspan(packet.size());
    }
    return 0;
}
