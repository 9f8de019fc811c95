// The previous generation's control server: hands the task every LegacyControlPacket that a client sends.
// The functions are described in docs/reference/node-link.md.
#pragma once

#include "runtime/link/drivers/line_options.h"

namespace velmora {

VELMORA_API int Steer3sCreateLine(int owner, std::string_view name, const NodeServerLineOptions& options);
VELMORA_API int Steer3sDeleteLine(int line);
VELMORA_API int Steer3sCheckLineOptions(int line, NodeServerLineOptions& options);
VELMORA_API int Steer3sSetLineOptions(int line, const NodeServerLineOptions& options);
VELMORA_API int Steer3sGetLineState(int line);
VELMORA_API std::string Steer3sGetLineName(int line, int client);
VELMORA_API int Steer3sSendNewData(int line);  // sends nothing

VELMORA_API PacketProc Steer3sSetPacketProc(PacketProc procedure, void* user);

VELMORA_DECLARE_LOG_EXPORTS(Steer3s);

}  // namespace velmora
