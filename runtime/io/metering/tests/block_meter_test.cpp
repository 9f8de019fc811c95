#include <gmock/gmock.h>

#include <cstring>

#include "core/time/date_time.h"
#include "runtime/io/metering/block_meter.h"

namespace velmora {
namespace {

// A block of a common word and two sections of a quality word, a real and a device time.
constexpr int kCommon = 0;
constexpr int kPipe = 1;
constexpr BlockParameter kRows[] = {
    {kCommon, 1, 4, BlockType::Int16, 0, 0, 0.1, "Scaled", "001"},
    {kPipe, 1, 4, BlockType::Real32, 0, 2, 1, "Flow", "150t%02d"},
    {kPipe, 2, 8, BlockType::DeviceTime, 0, 3, 1, "Clock", "060t%02d"},
    {kPipe, 3, 0, BlockType::Zero, 0, -1, 1, "None", "none"},
};
constexpr BlockSection kSections[] = {{0, 0, 1}, {8, 16, 2}};

class BlockMeterTest : public testing::Test {
protected:
    template <class T>
    void Put(std::size_t at, T value) {
        std::memcpy(block.data() + at, &value, sizeof value);
    }

    BlockMeter meter{kRows, kSections};
    Bytes block = Bytes(40);
};

TEST_F(BlockMeterTest, ValuesComeFromTheirSectionWithTheirScaleAndQuality) {
    Put<std::int16_t>(4, 123);
    Put<std::uint32_t>(0, 0x1);
    Put<float>(8 + 16 + 4, 2.5F);
    Put<std::uint32_t>(8 + 16, 0x4);

    const auto [scaled, scaledGood] = meter.Read(block, *meter.Find(kCommon, 1), 1, std::nullopt);
    EXPECT_DOUBLE_EQ(scaled, 12.3);
    EXPECT_TRUE(scaledGood);
    const auto [flow, flowGood] = meter.Read(block, *meter.Find(kPipe, 1), 2, std::nullopt);
    EXPECT_EQ(flow, 2.5);
    EXPECT_TRUE(flowGood);
    // The same parameter of the other section has its own quality word, which is clear.
    EXPECT_FALSE(meter.Read(block, *meter.Find(kPipe, 1), 1, std::nullopt).second);
    // Out of range sections and rows without a bit are never good.
    EXPECT_FALSE(meter.Read(block, *meter.Find(kPipe, 1), 3, std::nullopt).second);
    EXPECT_FALSE(meter.Read(block, *meter.Find(kPipe, 3), 1, std::nullopt).second);
    EXPECT_EQ(meter.Find(kPipe, 4), nullptr);
    EXPECT_EQ(meter.Text(block, *meter.Find(kCommon, 1), 1), "12.300000");
}

TEST_F(BlockMeterTest, DeviceTimesTurnUtcInTheDevicesZone) {
    const std::uint8_t time[] = {23, 59, 30, 5, 12, 26};  // 2026-12-05 23:59:30 device time
    std::memcpy(block.data() + 8 + 8, time, sizeof time);
    Put<std::uint32_t>(8, 0x8);
    const std::optional<TzRecord> moscow = TzStrToTimeZone("MSK-3");
    ASSERT_TRUE(moscow);

    const auto [utc, good] = meter.Read(block, *meter.Find(kPipe, 2), 1, moscow);
    EXPECT_TRUE(good);
    const DtRecord fields = DtDecodeDateTime(utc);
    EXPECT_EQ(fields.year, 2026);
    EXPECT_EQ(fields.day, 5);
    EXPECT_EQ(fields.hour, 20);
    EXPECT_EQ(fields.second, 30);
}

}  // namespace
}  // namespace velmora
