#include <gmock/gmock.h>

#include "runtime/io/signalgen/waveform.h"
#include "runtime/io/testing/stepped_io.h"

namespace velmora {
namespace {

using testing::HasSubstr;
using namespace std::chrono_literals;

constexpr int kGenerator = 1600;
constexpr int kCounter = Underlying(Shape::Counter);

TEST(Waveform, FollowsItsShapeAlsoAfterFiftyDays) {
    const std::pair<Shape, std::array<double, 6>> cases[] = {
        {Shape::Sine, {6, 10, 6, 2, 6, 10}},    {Shape::Triangle, {10, 8, 6, 4, 2, 4}},
        {Shape::RisingSaw, {2, 4, 6, 8, 2, 4}}, {Shape::FallingSaw, {10, 8, 6, 4, 10, 8}},
        {Shape::Pulse, {2, 2, 2, 10, 2, 2}},
    };
    for (const auto& [shape, values] : cases) {
        const Waveform waveform{.shape = shape, .min = 2, .max = 10, .periodMs = 4000};
        for (int second = 0; second < std::ssize(values); ++second) {
            EXPECT_NEAR(waveform.At(second * 1s), values[second], 1e-9) << waveform.Name() << second;
            EXPECT_NEAR(waveform.At(50 * 24h + second * 1s), values[second], 1e-9) << waveform.Name() << second;
        }
    }
    EXPECT_EQ((Waveform{.shape = Shape::Counter, .min = 1, .max = 5, .periodMs = 1000, .step = 2}).At(10'999ms), 21);
}

TEST(SignalGenerator, ServesItsOwnChannelsKeepsTheirPhaseAndMarksThemAtTheStop) {
    SteppedIo io{{"signalgen", 19}};
    const auto input = [&](const std::vector<DeviceRow>& chain) -> PointRecord& {
        return io.config.AddInput("Signal", TBasicType::Lreal, io.config.AddChain(chain));
    };
    const PointRecord& counter = input({{9}, {kGenerator}, {kCounter, 1, "T=1"}});
    const PointRecord& badDuty = input({{kGenerator}, {kCounter, 2, "D=1.5"}});
    const PointRecord& disabled = input({{kGenerator, 2}, {kCounter, 3, "T=0"}});
    const PointRecord& grandchild = input({{kGenerator}, {1006}, {kCounter, 4}});
    io.config.Get<DeviceRecord>(io.config.Get<DeviceRecord>(disabled.deviceNo).parentNo).flags =
        DeviceFlags::IoDisabled;
    io.Point(grandchild).value = -1;

    const ChildProcess& task = io.Start();
    EXPECT_THAT(io.TakeJournal(), HasSubstr("invalid \"D\" option value 1.500000"));
    ASSERT_TRUE(io.CycleUntil([&] { return io.Value(counter) > 20; }));
    EXPECT_EQ(io.Faults(counter), PointStatusWord{});
    EXPECT_EQ(io.Faults(badDuty), PointStatus::ConfigError);
    EXPECT_EQ(io.Faults(disabled), PointStatus::IoDisabled);
    EXPECT_EQ(io.Value(grandchild), -1);

    io.config.Get<DeviceRecord>(counter.deviceNo).options = "T=1\nI=-1";
    io.Reload();
    io.Cycle();
    EXPECT_LT(io.Value(counter), -20);
    const std::string dump = io.Dump();
    EXPECT_THAT(dump, HasSubstr("Channels: input 1\n  Channel 1: type COUNTER, Min=0, Max=0, T=1, I=-1, value -"));
    EXPECT_THAT(dump, HasSubstr("  Point 2: disabled, status CFG\n  Point 3: disabled, status OFF\n"));

    EXPECT_EQ(task.Stop(), 0);
    EXPECT_EQ(io.Faults(counter), PointStatus::ConfigError);
    EXPECT_EQ(io.Faults(grandchild), PointStatusWord{});
}

}  // namespace
}  // namespace velmora
