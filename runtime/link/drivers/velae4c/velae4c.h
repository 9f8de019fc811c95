// The event client: a line to each peer's event port, which hands the task the EVENTS packets that arrive.
// The functions are described in docs/reference/node-link.md.
#pragma once

#include "runtime/link/drivers/line_options.h"

namespace velmora {

VELMORA_API int Velae4cCreateLine(int owner, std::string_view host, const NodeClientLineOptions& options);
VELMORA_API int Velae4cDeleteLine(int line);
VELMORA_API int Velae4cCheckLineOptions(int line, NodeClientLineOptions& options);
VELMORA_API int Velae4cSetLineOptions(int line, const NodeClientLineOptions& options);
VELMORA_API int Velae4cGetLineState(int line);
VELMORA_API std::string Velae4cGetLineName(int line, int client);

// For all lines, and from one thread; the last two count from a line's next STATE.
VELMORA_API PacketProc Velae4cSetPacketProc(PacketProc procedure, void* user);
// Where an archiving task keeps its place in each peer's history, and who takes the present state that a line asks
// for first when it goes on from such a place (see Subscription).
VELMORA_API void Velae4cSetResumeMarks(ResumeMarks* marks, PacketProc stateProc);
// Who is told that a line has started with a peer, and whether it is the peer's run of before (see Subscription).
VELMORA_API void Velae4cSetStartedProc(StartedProc procedure);
// Whether a line that comes back to the same run of its peer asks for the present state first; a peer that owns no
// events sends none, and the line goes on with the history without it (see Subscription).
VELMORA_API void Velae4cSetStateOnReturn(bool on);
// Who is told what a peer's server vouches for in its TEST (see Subscription).
VELMORA_API void Velae4cSetVouchedProc(VouchedProc procedure);
VELMORA_API void Velae4cSetProjectGuid(std::string_view guid);
VELMORA_API void Velae4cSetArchiveMode(int mode);

VELMORA_DECLARE_LOG_EXPORTS(Velae4c);

}  // namespace velmora
