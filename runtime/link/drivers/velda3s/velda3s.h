// The previous generation's data server: answers its clients' requests with the task's LegacyPointsPackets.
// The functions are described in docs/reference/node-link.md.
#pragma once

#include "runtime/link/drivers/line_options.h"

namespace velmora {

VELMORA_API int Velda3sCreateLine(int owner, std::string_view name, const NodeServerLineOptions& options);
VELMORA_API int Velda3sDeleteLine(int line);
VELMORA_API int Velda3sCheckLineOptions(int line, NodeServerLineOptions& options);
VELMORA_API int Velda3sSetLineOptions(int line, const NodeServerLineOptions& options);
VELMORA_API int Velda3sGetLineState(int line);
VELMORA_API std::string Velda3sGetLineName(int line, int client);
VELMORA_API int Velda3sSendNewData(int line);  // also closes every client that has no request standing

VELMORA_API GetPacketProc Velda3sSetGetPacketProc(GetPacketProc procedure, void* user);
VELMORA_API FreePacketProc Velda3sSetFreePacketProc(FreePacketProc procedure, void* user);
VELMORA_API FindPacketProc Velda3sSetFindPacketProc(FindPacketProc procedure, void* user);

VELMORA_DECLARE_LOG_EXPORTS(Velda3s);

}  // namespace velmora
