// What tasks give to the node-link drivers: the options of their lines, and the procedures that they call back.
// Time-outs are in ms. Procedures run on the drivers' threads, several at a time.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "drivers/common/log_exports.h"
#include "platform/os/bytes.h"
#include "runtime/link/protocol/node_packets.h"

namespace velmora {

// Gives the packet after `*packetNo`, which it advances. Returns the packet's size, 0 when there is nothing further,
// or -1, which drops the client. A size with a null packet means that one was skipped, and it is asked again at once.
using GetPacketProc = int (*)(int line, int client, double* packetNo, std::byte** packet, bool allData, void* user);
// Takes back what GetPacketProc gave, sent or not.
using FreePacketProc = int (*)(int line, int client, std::byte* packet, void* user);
// The number after which the data of that moment begin.
using FindPacketProc = double (*)(int line, int client, double utc, void* user);
// A negative result refuses the packet and drops the connection. The bytes last only as long as the call.
using PacketProc = int (*)(int line, int client, ByteView packet, void* user);
// What a control task returns for a COMMIT that it has passed on and cannot say is carried out or not: the COMMIT is
// left unanswered, and the client tells its user just that once its wait runs out.
constexpr int kCommitOutcomeUnknown = 2;
// A client's connection has taken the server's STATE and asks for packets; `sameRun` says that the server has not
// restarted since the last connection of the line.
using StartedProc = void (*)(int line, bool sameRun, void* user);
// The server vouches that it had sent, by `vouchedAt` (UTC, its clock), all that its queue then held.
using VouchedProc = void (*)(int line, double vouchedAt, void* user);

struct NodeServerLineOptions {
    int port = 0;
    int writeTimeout = 0;
    int keepAliveTimeout = 0;
};

struct NodeClientLineOptions {
    int port = 0;
    int connectTimeout = 0;
    int writeTimeout = 0;
    int keepAliveTimeout = 0;
    int lineBreakTimeout = 0;  // after a longer break, a client that does not archive asks for the present state
};

// How far an archiving task has taken a peer's history: the peer's run, by the start time of its STATE, and the last
// packet of that run.
struct ResumeMark {
    int startTime = 0;
    double packetNo = 0;
};

// Kept by an archiving task across its own restarts, so that a new line goes on where the last one stopped. Called on
// the lines' threads; Keep after the task has accepted the packet.
class ResumeMarks {
public:
    virtual ~ResumeMarks() = default;
    virtual std::optional<ResumeMark> Recall(std::string_view host) = 0;
    virtual void Keep(std::string_view host, const ResumeMark& mark) = 0;
};

// Who takes a client's packets, and on what terms.
struct Subscription {
    PacketProc packetProc = nullptr;
    void* user = nullptr;
    bool archives = false;
    ProjectGuid projectGuid = {};  // empty accepts any project
    // With both, a line that goes on from a recalled mark first asks for the present state, which it hands to
    // `stateProc`: it is no history, but the task has nothing else of the peer's records yet.
    ResumeMarks* marks = nullptr;
    PacketProc stateProc = nullptr;
    StartedProc startedProc = nullptr;  // before the start packet goes out
    // With `stateProc`, a line that comes back to the same run of its peer asks for the present state first as well,
    // and waits for it however long it takes: a peer that has nothing new sends nothing, and silence cannot tell that
    // from a peer whose cycle stands.
    bool stateOnReturn = false;
    // A peer that owns none of the records has no present state to send: the line then goes on with the history
    // after a few seconds, and the task tells a peer whose cycle stands by what it knows of the peer's records.
    bool stateMayLack = false;
    VouchedProc vouchedProc = nullptr;  // on the line's thread, for every TEST of a server that vouches
};

struct DataClientLineOptions {
    NodeClientLineOptions link = {};
    Subscription subscription = {};
};

struct ControlClientLineOptions {
    NodeClientLineOptions link = {};  // without a line-break time-out
    ProjectGuid projectGuid = {};     // empty accepts any project
};

}  // namespace velmora
