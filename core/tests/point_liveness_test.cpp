#include "core/points/point_liveness.h"

#include <gtest/gtest.h>

#include "core/points/point_io.h"

namespace velmora {
namespace {

using enum PointStatus;
using Reason = NotLiveReason;

constexpr double kNow = 46000;

TEST(PointLiveness, EveryFaultThatStopsAValueIsNamedAndTheFirstOneGivesTheReason) {
    const struct {
        PointStatusWord status;
        double time;
        NotLiveReason reason;
        bool old;
        bool unusable;
    } cases[] = {
        {{}, kNow, Reason::None, false, false},
        {H | HH | Gradient | ShortCircuit | Simulated | Masked, kNow, Reason::None, false, false},
        {NetError, kNow, Reason::NoLink, true, false},
        {NetError | IoError, kNow, Reason::NoLink, true, false},
        {NetError | Invalid, kNow, Reason::Invalid, false, true},  // a value that was not good is not only old
        {kLostKeeperMark, kNow, Reason::ConfigError, false, true},
        {IoDisabled, kNow, Reason::Disabled, false, true},
        {Init, kNow, Reason::AwaitingFirst, false, true},
        {IoError | Invalid, kNow, Reason::IoError, true, true},
        {{}, 0, Reason::NeverReceived, false, true},
        {NetError, 0, Reason::NoLink, true, true},
        {SensorBreak | Invalid, kNow, Reason::Invalid, false, true},
    };
    for (const auto& [status, time, reason, old, unusable] : cases) {
        const PointLiveness liveness = PointLivenessOf(status, time);
        EXPECT_EQ(liveness.reason, reason) << std::hex << status.Bits() << " at " << time;
        EXPECT_EQ(liveness.old, old) << std::hex << status.Bits() << " at " << time;
        EXPECT_EQ(liveness.unusable, unusable) << std::hex << status.Bits() << " at " << time;
        EXPECT_EQ(liveness.Live(), reason == Reason::None);
        EXPECT_EQ(IsPointLive(status, time), reason == Reason::None);
    }
}

}  // namespace
}  // namespace velmora
