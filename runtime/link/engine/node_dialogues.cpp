#include "runtime/link/engine/node_dialogues.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/queues/direct_queue.h"
#include "core/records/link_packet.h"
#include "core/time/date_time.h"

namespace velmora {

void NodeIdentity::SetProjectGuid(std::string_view guid) {
    const std::scoped_lock lock{mutex_};
    state_.project = guid;
}

int NodeIdentity::SetStartTime(int startTime) {
    const std::scoped_lock lock{mutex_};
    state_.startTime = startTime;
    return startTime;
}

NodeStatePacket NodeIdentity::State(int protocol) const {
    const std::scoped_lock lock{mutex_};
    return {.protocol = protocol, .startTime = state_.startTime, .project = state_.project};
}

void NodeDialogue::OnPacket(ByteView packet) {
    switch (TypeOf(packet)) {
        case NodePacketType::Init: return Introduce(PacketAs<NodeInitPacket>(packet));
        case NodePacketType::Test: return connection_.channel.NoteTest();
        default: return OnRequest(packet);
    }
}

void NodeDialogue::Introduce(const NodeInitPacket& init) {
    const LineLog& log = connection_.channel.Log();
    log.Debug("Received packet %d - INIT, protocol %d", init.header.type, init.protocol);
    const NodeStatePacket state = identity_.State(ProtocolFor(init.protocol));
    log.Debug("Sending packet %d - STATE, protocol %d, project %s, %s %d", state.header.type, state.protocol,
              state.project, startWords_, state.startTime);
    connection_.channel.Send(BytesOf(state));
}

void StreamDialogue::OnRequest(ByteView packet) {
    lastPacketNo_ = double{PacketAs<NodeStartPacket>(packet).lastPacketNo};
    Connection().channel.Log().Debug("Received packet %d - %s, last packet %.f", stream_.startType, stream_.startName,
                                     *lastPacketNo_);
}

// One packet in a pass, so that a long replay does not keep the client's TEST from being read.
void StreamDialogue::OnNewData() {
    if (!lastPacketNo_) return;
    const auto stamp = [this](std::span<std::byte> packet) { Stamp(packet); };
    const double asked = DtGetUtcTime();
    if (source_.Push(Connection(), *lastPacketNo_, false, stamp)) {
        Connection().worker.Wake();
    } else if (Connection().channel.IsAlive()) {
        caughtUpAt_ = asked;
    }
}

void StreamDialogue::Stamp(std::span<std::byte> packet) const {
    Overwrite(packet, NodePacketHeader{stream_.packetType, static_cast<std::int32_t>(packet.size())});
    const auto header = PacketAs<LinkPacketHeader>(packet);
    Connection().channel.Log().Debug("Sending packet %d - %s, node %d, packet no %.f, %s count %d", stream_.packetType,
                                     stream_.packetName, header.node, header.packetNo, stream_.recordName,
                                     header.count);
}

void ControlDialogue::OnRequest(ByteView packet) {
    switch (TypeOf(packet)) {
        case NodePacketType::Order: return TakeOrder(PacketAs<NodeOrderPacket>(packet));
        case NodePacketType::Commit: return TakeCommit(PacketAs<NodeCommitPacket>(packet));
        case NodePacketType::Query: return TakeQuery(PacketAs<NodeQueryPacket>(packet));
        default: DeliverCommand(Connection(), receiver_, Underlying(NodePacketType::Direct), packet);
    }
}

// An older client would take the packet that answers an order for an unknown one, and leave; one of protocol 9 does
// not ask what became of a command, and is told nothing of it.
int ControlDialogue::ProtocolFor(int clientProtocol) {
    if (clientProtocol >= kAskingControlProtocol) return kAskingControlProtocol;
    return clientProtocol >= kConfirmingControlProtocol ? kConfirmingControlProtocol : kControlProtocol;
}

// The task is asked whether it would take the order: it gets the packet as DIRECT with the type of ORDER, which it
// only checks. One that comes after its deadline is not even checked: its sender has given it up, or is about to. A
// deadline that is not a time (NaN, infinite) is treated as passed.
void ControlDialogue::TakeOrder(const NodeOrderPacket& order) {
    PacketChannel& channel = Connection().channel;
    channel.Log().Debug("Received packet %d - ORDER %u, DIRECT command 0x%04X, point/event %d", order.header.type,
                        order.ticket, order.command.code, order.command.number);
    if (!std::isfinite(order.deadline) || DtGetUtcTime() > order.deadline) {
        channel.Log().Print(kLogWarning, "Command %u came after its deadline, refused", order.ticket);
        return Answer(order.ticket, NodeOrderResult::TooLate);
    }
    NodeDirectPacket check{.command = order.command};
    check.header.type = NodePacketType::Order;
    const int taken = DeliverCommand(Connection(), receiver_, Underlying(NodePacketType::Order), BytesOf(check));
    if (taken < 0) return;
    if (taken > 0) held_.insert_or_assign(order.ticket, order);
    Answer(order.ticket, taken > 0 ? NodeOrderResult::Ready : NodeOrderResult::Ignored);
}

// The COMMIT of a ready order is answered again, once the task has carried it out or given it up: only that answer
// tells the client's user that the command is carried out. The task gets it as DIRECT with the type of COMMIT. One that
// comes after the deadline is refused, so that the answer has the client's second of grace to get back. The orders of a
// connection end with it.
void ControlDialogue::TakeCommit(const NodeCommitPacket& commit) {
    PacketChannel& channel = Connection().channel;
    channel.Log().Debug("Received packet %d - COMMIT %u", commit.header.type, commit.ticket);
    const auto found = held_.find(commit.ticket);
    if (found == held_.end()) {
        // A ready order is held until its deadline: one that is gone has been given up.
        channel.Log().Print(kLogWarning, "Commit of a command that is not held (%u), ignored", commit.ticket);
        return Answer(commit.ticket, NodeOrderResult::TooLate);
    }
    const NodeOrderPacket order = found->second;
    held_.erase(found);
    // The book has it before the task does: a client that lost this connection meanwhile may ask about it on another.
    if (!book_.Begin(order)) {
        channel.Log().Print(kLogError, "Command %u was committed after its deadline, not carried out", order.ticket);
        return Answer(order.ticket, NodeOrderResult::TooLate);
    }
    // The task gets the deadline too: one that passes the command on to its owner must not give it longer.
    NodeOrderPacket committed = order;
    committed.header.type = NodePacketType::Commit;
    const int taken = DeliverCommand(Connection(), receiver_, Underlying(NodePacketType::Commit), BytesOf(committed));
    if (taken == kCommitOutcomeUnknown) {
        book_.End(order, NodeOrderResult::Unknown);
        // Neither answer would be true: the client's wait runs out, and it says that the end is not known.
        channel.Log().Print(kLogWarning, "Command %u may or may not have been carried out, left unanswered",
                            order.ticket);
        return;
    }
    book_.End(order, taken > 0 ? NodeOrderResult::Taken : NodeOrderResult::Ignored);
    if (taken < 0) return;
    Answer(order.ticket, taken > 0 ? NodeOrderResult::Taken : NodeOrderResult::Ignored);
}

// A command still with the task is answered once the task has done with it, which is by its deadline.
void ControlDialogue::TakeQuery(const NodeQueryPacket& query) {
    PacketChannel& channel = Connection().channel;
    channel.Log().Debug("Received packet %d - QUERY %u, DIRECT command 0x%04X, point/event %d", query.header.type,
                        query.ticket, query.command.code, query.command.number);
    const double left = std::max(0.0, DtDiffDateTime(query.deadline, DtGetUtcTime()));
    const auto wait = std::chrono::milliseconds{static_cast<std::int64_t>(std::min(left, double{kDirectLifetimeMs}))} +
                      std::chrono::milliseconds{kDirectGraceMs};
    const NodeOrderResult result = book_.Find(query, wait);
    channel.Log().Print(kLogInfo, "Asked about command %u: %s", query.ticket,
                        result == NodeOrderResult::Taken     ? "carried out"
                        : result == NodeOrderResult::Ignored ? "not carried out"
                                                             : "not known");
    Answer(query.ticket, result);
}

void ControlDialogue::Answer(std::uint32_t ticket, NodeOrderResult result) {
    // Orders left without a COMMIT past their time are forgotten here, where the connection's thread is anyway.
    const double now = DtGetUtcTime();
    std::erase_if(held_, [&](const auto& held) { return now > held.second.deadline; });
    const NodeOutcomePacket outcome{.ticket = ticket, .result = result};
    Connection().channel.Log().Debug("Sending packet %d - OUTCOME %u, result %d", outcome.header.type, outcome.ticket,
                                     Underlying(outcome.result));
    Connection().channel.Send(BytesOf(outcome));
}

}  // namespace velmora
