// The event server: pushes the node's event states to every peer that has asked for them.
// The functions are described in docs/reference/node-link.md.
#pragma once

#include "runtime/link/drivers/line_options.h"

namespace velmora {

VELMORA_API int Velae4sCreateLine(int owner, std::string_view name, const NodeServerLineOptions& options);
VELMORA_API int Velae4sDeleteLine(int line);
VELMORA_API int Velae4sCheckLineOptions(int line, NodeServerLineOptions& options);
VELMORA_API int Velae4sSetLineOptions(int line, const NodeServerLineOptions& options);
VELMORA_API int Velae4sGetLineState(int line);
VELMORA_API std::string Velae4sGetLineName(int line, int client);
VELMORA_API int Velae4sSendNewEvents(int line);

// What STATE tells a client.
VELMORA_API void Velae4sSetProjectGuid(std::string_view guid);
VELMORA_API int Velae4sSetStartTime(int startTime);

VELMORA_API GetPacketProc Velae4sSetGetPacketProc(GetPacketProc procedure, void* user);
VELMORA_API FreePacketProc Velae4sSetFreePacketProc(FreePacketProc procedure, void* user);

VELMORA_DECLARE_LOG_EXPORTS(Velae4s);

}  // namespace velmora
