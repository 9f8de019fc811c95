#include <algorithm>
#include <atomic>

#include "core/errors/errors.h"
#include "drivers/devices/kmbus/kmbus.h"
#include "platform/os/last_error.h"

namespace velmora {
namespace {

constexpr int kNoLine = -1;
constexpr int kShortestSleep = 30;
constexpr int kCards = 15;

// Nothing here ever opens a line; the index stays for the checks that a working bus would make.
std::atomic<int> openLine = kNoLine;
std::atomic<int> sleepTime = kShortestSleep;

int CardAccess(int line, int card, std::span<std::byte> image) {
    const bool ours = line >= 0 && line == openLine && !image.empty() && card >= 1 && card <= kCards;
    return Fail(ours ? kENOENT : kEINVAL);
}

}  // namespace

int KmbusCreateLine(int /*owner*/) {
    if (const int line = openLine; line >= 0) return line;
    SetSystemError(kErrorCallNotImplemented);
    return -1;
}

void KmbusDeleteLine(int line) {
    int open = line;
    if (line >= 0) openLine.compare_exchange_strong(open, kNoLine);
}

int KmbusGetLineState(int /*line*/) {
    return 0;
}

int KmbusSetCardData(int line, int card, std::span<std::byte> image, int /*image2*/) {
    return CardAccess(line, card, image);
}

int KmbusGetCardData(int line, int card, std::span<std::byte> image, int /*image2*/) {
    return CardAccess(line, card, image);
}

int KmbusDriverSetSleepTime(int milliseconds) {
    sleepTime = std::max(milliseconds, kShortestSleep);
    return sleepTime;
}

VELMORA_DEFINE_LOG_EXPORTS(Kmbus)

}  // namespace velmora
