// The packets that nodes exchange on their data, event and control ports (docs/reference/node-link.md).
// POINTS and EVENTS are link packets, whose header begins like every other packet's.
#pragma once

#include <cstdint>

#include "core/records/direct_command.h"
#include "core/records/fixed_text.h"

namespace velmora {

enum class NodePacketType : std::int32_t {
    StartAe = 30,
    StartDt = 41,
    Init = 60,
    State = 61,
    Test = 70,
    Points = 2014,
    Direct = 2014,  // on the control port
    Order = 2015,   // on the control port, to a server that confirms
    Outcome = 2016,
    Commit = 2017,
    Events = 2018,
    Query = 2019,  // on the control port, to a server that keeps outcomes

};

// What a client may ask to resume after, in place of a packet's number.
constexpr double kFromOldestPacket = -1;
constexpr double kFromPresentState = -2;

using ProjectGuid = FixedText<40>;

struct [[gnu::packed]] NodePacketHeader {
    NodePacketType type = {};
    std::int32_t size = 0;  // the header included
};
static_assert(sizeof(NodePacketHeader) == 8);

struct [[gnu::packed]] NodeInitPacket {
    NodePacketHeader header{NodePacketType::Init, sizeof(NodeInitPacket)};
    std::int32_t protocol = 0;
};
static_assert(sizeof(NodeInitPacket) == 12);

struct [[gnu::packed]] NodeStatePacket {
    NodePacketHeader header{NodePacketType::State, sizeof(NodeStatePacket)};
    std::int32_t protocol = 0;
    std::int32_t startTime = 0;  // of the serving runtime, in seconds since 1970; only ever compared
    ProjectGuid project = {};
};
static_assert(sizeof(NodeStatePacket) == 56);

struct [[gnu::packed]] NodeStartPacket {
    NodePacketHeader header{NodePacketType::StartDt, sizeof(NodeStartPacket)};
    double lastPacketNo = 0;
    std::int32_t reserved = 0;
};
static_assert(sizeof(NodeStartPacket) == 20);

struct [[gnu::packed]] NodeTestPacket {
    NodePacketHeader header{NodePacketType::Test, sizeof(NodeTestPacket)};
};
static_assert(sizeof(NodeTestPacket) == 8);

// The TEST of a data or event server, whose clients read a TEST to its end. It vouches for the connection: by then the
// server had sent every packet that its queue held at `vouchedAt` (UTC, the server's clock), so a client can tell a
// link that only delivers late from one that keeps up, whether or not the records change. 0 vouches for nothing.
struct [[gnu::packed]] NodeVouchingTestPacket {
    NodePacketHeader header{NodePacketType::Test, sizeof(NodeVouchingTestPacket)};
    double vouchedAt = 0;
};
static_assert(sizeof(NodeVouchingTestPacket) == 16);

struct [[gnu::packed]] NodeDirectPacket {
    NodePacketHeader header{NodePacketType::Direct, sizeof(NodeDirectPacket)};
    DirectCommand command = {};
};
static_assert(sizeof(NodeDirectPacket) == 28);

// A control client that announces this protocol, to a server whose STATE does too, sends ORDER in place of DIRECT. The
// server checks it and answers OUTCOME; READY means that it holds the order until the client's COMMIT or the deadline,
// so that an order whose answer is lost on the way back is never carried out. The COMMIT is answered by a second
// OUTCOME, TAKEN once the task has it, and only that tells the client that the command is carried out. Older peers on
// either side keep DIRECT, which is never answered.
constexpr int kConfirmingControlProtocol = 9;

// A client whose COMMIT has had no answer when its connection ended asks a server that announces this protocol, on its
// next connection, what became of the command: QUERY repeats the ORDER, and the OUTCOME tells TAKEN when it was carried
// out, IGNORED when it was not, UNKNOWN when the server cannot tell. Peers of protocol 9 never see a QUERY.
constexpr int kAskingControlProtocol = 10;

// DIRECT with a ticket, which the OUTCOME repeats, and the time (UTC) after which the server must not take it.
struct [[gnu::packed]] NodeOrderPacket {
    NodePacketHeader header{NodePacketType::Order, sizeof(NodeOrderPacket)};
    DirectCommand command = {};
    std::uint32_t ticket = 0;
    double deadline = 0;
};
static_assert(sizeof(NodeOrderPacket) == 40);

enum class NodeOrderResult : std::int32_t {
    Ignored = 0,  // the server's task would not take it
    Taken = 1,    // the answer to a COMMIT: the task has it, and carries it out in its next turn
    TooLate = 2,  // it came after its deadline, and was not handed to the task
    Ready = 3,    // the task would take it, and gets it with the COMMIT
    Unknown = 4,  // the answer to a QUERY whose command the server cannot tell about
};

struct [[gnu::packed]] NodeOutcomePacket {
    NodePacketHeader header{NodePacketType::Outcome, sizeof(NodeOutcomePacket)};
    std::uint32_t ticket = 0;
    NodeOrderResult result = {};
};
static_assert(sizeof(NodeOutcomePacket) == 16);

// An ORDER again, with the type of QUERY: the ticket, the command and its deadline together name it.
struct [[gnu::packed]] NodeQueryPacket {
    NodePacketHeader header{NodePacketType::Query, sizeof(NodeQueryPacket)};
    DirectCommand command = {};
    std::uint32_t ticket = 0;
    double deadline = 0;
};
static_assert(sizeof(NodeQueryPacket) == 40);

struct [[gnu::packed]] NodeCommitPacket {
    NodePacketHeader header{NodePacketType::Commit, sizeof(NodeCommitPacket)};
    std::uint32_t ticket = 0;
};
static_assert(sizeof(NodeCommitPacket) == 12);

}  // namespace velmora
