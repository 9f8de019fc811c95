// The data server: pushes the node's point values to every peer that has asked for them.
// The functions are described in docs/reference/node-link.md.
#pragma once

#include "runtime/link/drivers/line_options.h"

namespace velmora {

VELMORA_API int Velda4sCreateLine(int owner, std::string_view name, const NodeServerLineOptions& options);
VELMORA_API int Velda4sDeleteLine(int line);
VELMORA_API int Velda4sCheckLineOptions(int line, NodeServerLineOptions& options);
VELMORA_API int Velda4sSetLineOptions(int line, const NodeServerLineOptions& options);
VELMORA_API int Velda4sGetLineState(int line);
VELMORA_API std::string Velda4sGetLineName(int line, int client);
VELMORA_API int Velda4sSendNewData(int line);

// What STATE tells a client.
VELMORA_API void Velda4sSetProjectGuid(std::string_view guid);
VELMORA_API int Velda4sSetStartTime(int startTime);

VELMORA_API GetPacketProc Velda4sSetGetPacketProc(GetPacketProc procedure, void* user);
VELMORA_API FreePacketProc Velda4sSetFreePacketProc(FreePacketProc procedure, void* user);

VELMORA_DECLARE_LOG_EXPORTS(Velda4s);

}  // namespace velmora
