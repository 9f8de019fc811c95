// Without a card bus nothing opens and no card is reached.
#include <gmock/gmock.h>

#include <array>

#include "core/errors/errors.h"
#include "drivers/devices/kmbus/kmbus.h"
#include "platform/os/last_error.h"

namespace velmora {
namespace {

TEST(Kmbus, NoLineOpensAndNoCardIsReached) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(KmbusCreateLine(1), -1);
        EXPECT_EQ(_wingeterrno(), kErrorCallNotImplemented);
    }
    EXPECT_EQ(KmbusGetLineState(0), 0);
    std::array<std::byte, 68> image{};
    EXPECT_EQ(KmbusGetCardData(0, 1, image, 0), -1);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kEINVAL));
    EXPECT_EQ(KmbusSetCardData(0, 1, image, 1), -1);
    KmbusDeleteLine(0);
}

TEST(Kmbus, TheBusPauseIsAtLeast30Ms) {
    EXPECT_EQ(KmbusDriverSetSleepTime(10), 30);
    EXPECT_EQ(KmbusDriverSetSleepTime(100), 100);
}

}  // namespace
}  // namespace velmora
