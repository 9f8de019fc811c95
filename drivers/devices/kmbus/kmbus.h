// The card bus driver: a controller's local bus to up to 15 I/O cards. This system has no access to such a bus, so
// no line opens and every card access fails; the exports are kept so that the card bus task links and runs.
// Any thread may call.
#pragma once

#include <cstdint>
#include <span>

#include "drivers/common/log_exports.h"

namespace velmora {

// Always -1, with the system error kErrorCallNotImplemented as the thread's last error.
VELMORA_API int KmbusCreateLine(int owner);
VELMORA_API void KmbusDeleteLine(int line);
// Always 0.
VELMORA_API int KmbusGetLineState(int line);
// Always -1: EINVAL, or ENOENT for a card of the open line.
VELMORA_API int KmbusSetCardData(int line, int card, std::span<std::byte> image, int image2);
VELMORA_API int KmbusGetCardData(int line, int card, std::span<std::byte> image, int image2);
// The pause of the bus loop in ms, at least 30; returns what it keeps.
VELMORA_API int KmbusDriverSetSleepTime(int milliseconds);

// KmbusSetLogLevel, KmbusGetLogLevel, KmbusSetLogProc and KmbusSetLogContext.
VELMORA_DECLARE_LOG_EXPORTS(Kmbus);

}  // namespace velmora
