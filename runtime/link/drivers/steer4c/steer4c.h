// The control client: a line to each peer's control port, with room for one command at a time.
// The functions are described in docs/reference/node-link.md.
#pragma once

#include "core/ipc/ipc.h"
#include "runtime/link/drivers/line_options.h"

namespace velmora {

VELMORA_API int Steer4cCreateLine(int owner, std::string_view host, const ControlClientLineOptions& options);
VELMORA_API int Steer4cDeleteLine(int line);
VELMORA_API int Steer4cCheckLineOptions(int line, ControlClientLineOptions& options);
VELMORA_API int Steer4cSetLineOptions(int line, const ControlClientLineOptions& options);
VELMORA_API int Steer4cGetLineState(int line);
VELMORA_API std::string Steer4cGetLineName(int line, int client);

// These return the command's id; 0 when the line is not started, or with EBUSY while another command waits.
// `result` becomes 0 once the command is on the wire, else -1; then `done` is signalled. Without an event the call
// itself waits for that. The peer never says whether it has executed the command.
VELMORA_API int Steer4cSendCommand(int line, const DirectCommand& command, int* result, const IpcEventRecord* done);
VELMORA_API int Steer4cSetValue(int line, int point, double value, int mode, int* result, const IpcEventRecord* done);
VELMORA_API int Steer4cSetStatus(int line, int point, std::uint32_t mask, int mode, int* result,
                                 const IpcEventRecord* done);
VELMORA_API int Steer4cSetTime(int line, double utc, int* result, const IpcEventRecord* done);

// Sends the command to a peer that confirms as an order that it must not take after `deadline` (UTC), and waits for
// its outcome, or for a second after the deadline; to an older peer as above. Returns as Steer4cSendCommand, and
// `result` becomes one of these.
constexpr int kOrderTaken = 0;
constexpr int kOrderHanded = 1;        // on the wire to a peer that confirms nothing
constexpr int kOrderNotSent = -1;      // no connection
constexpr int kOrderUnconfirmed = -2;  // no outcome in time: the connection was reset, the peer will not get it later
constexpr int kOrderIgnored = -3;      // the peer's task did not take it
constexpr int kOrderTooLate = -4;      // it reached the peer after its deadline
constexpr int kOrderUnanswered = -5;   // it was committed, but its outcome did not come: it may have been carried out
VELMORA_API int Steer4cSendOrder(int line, const DirectCommand& command, double deadline, int* result,
                                 const IpcEventRecord* done);

// A command whose result was kOrderUnanswered is asked about once the line to its peer is back; the procedure is then
// told what became of it, on the line's thread: kOrderTaken, kOrderIgnored (not carried out), or kOrderUnanswered when
// the peer cannot tell, keeps no outcomes, or was not reached within 15 minutes. Null removes it.
using Steer4cLateOutcomeProc = void (*)(int line, const DirectCommand& command, int result, void* user);
VELMORA_API Steer4cLateOutcomeProc Steer4cSetLateOutcomeProc(Steer4cLateOutcomeProc procedure, void* user);

// 0 until the command has its result, then 1.
VELMORA_API int Steer4cGetCommandState(int line, int id);
// Id 0 cancels whichever command waits.
VELMORA_API int Steer4cCancelCommand(int line, int id);

VELMORA_DECLARE_LOG_EXPORTS(Steer4c);

}  // namespace velmora
