// The control server: hands the task every command that a peer sends. A client of protocol 8 hears nothing of it; one
// that announces a later protocol is answered for each ORDER and each COMMIT with what the task returned.
// The functions are described in docs/reference/node-link.md.
#pragma once

#include "runtime/link/drivers/line_options.h"

namespace velmora {

VELMORA_API int Steer4sCreateLine(int owner, std::string_view name, const NodeServerLineOptions& options);
VELMORA_API int Steer4sDeleteLine(int line);
VELMORA_API int Steer4sCheckLineOptions(int line, NodeServerLineOptions& options);
VELMORA_API int Steer4sSetLineOptions(int line, const NodeServerLineOptions& options);
VELMORA_API int Steer4sGetLineState(int line);
VELMORA_API std::string Steer4sGetLineName(int line, int client);

// What STATE tells a client.
VELMORA_API void Steer4sSetProjectGuid(std::string_view guid);
VELMORA_API int Steer4sSetStartTime(int startTime);

// The procedure returns 1 for a command that it takes, 0 for one that it refuses, -1 to end the connection, and for a
// COMMIT perhaps kCommitOutcomeUnknown.
VELMORA_API PacketProc Steer4sSetPacketProc(PacketProc procedure, void* user);

VELMORA_DECLARE_LOG_EXPORTS(Steer4s);

}  // namespace velmora
