// The data client: a line to each peer's data port, which hands the task the POINTS packets that arrive.
// The functions are described in docs/reference/node-link.md.
#pragma once

#include "runtime/link/drivers/line_options.h"

namespace velmora {

VELMORA_API int Velda4cCreateLine(int owner, std::string_view host, const DataClientLineOptions& options);
VELMORA_API int Velda4cDeleteLine(int line);
VELMORA_API int Velda4cCheckLineOptions(int line, DataClientLineOptions& options);
VELMORA_API int Velda4cSetLineOptions(int line, const DataClientLineOptions& options);
VELMORA_API int Velda4cGetLineState(int line);
VELMORA_API std::string Velda4cGetLineName(int line, int client);

VELMORA_DECLARE_LOG_EXPORTS(Velda4c);

}  // namespace velmora
