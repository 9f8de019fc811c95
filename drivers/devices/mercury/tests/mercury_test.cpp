// The driver against a scripted meter whose frames are written out byte by byte.
#include <gmock/gmock.h>

#include <cstring>

#include "core/errors/errors.h"
#include "drivers/devices/mercury/mercury.h"
#include "drivers/devices/mercury/mrc_device.h"
#include "drivers/devices/mercury/tests/mrc_frames.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/sandbox.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

using namespace mrc_frames;
using Block = std::array<std::byte, kMrcDataSize>;

template <class T>
T At(const Block& block, int offset) {
    T value;
    std::memcpy(&value, block.data() + offset, sizeof value);
    return value;
}

class Mercury : public testing::Test {
protected:
    Mercury() {
        meter.On(Hex(kOpen), Hex(kOpenAnswer));
        meter.On(Hex(kCurrentTime), Hex(kCurrentTimeAnswer));
        meter.On(Hex(kVoltage), Hex(kVoltageAnswer));
        meter.On(Hex(kRow5), Hex(kRow5Answer));
        for (const std::string_view request : kMonth) meter.On(Hex(request), Hex(kMonthAnswer));
    }
    ~Mercury() override { MrcDeleteLine(line); }

    void Open() {
        SerialLineOptions options{.firstByteTimeout = 150, .lastByteTimeout = 20, .retryCount = 1, .scanDelay = 10};
        MrcCheckLineOptions("", options);
        line = MrcCreateLine(1, meter.Path(), options);
        ASSERT_GE(line, 0);
        ASSERT_EQ(MrcCreateDevice(line, 1, "582936"), 0);
        MrcSetDeviceQMask(line, 0, 0x8);
        MrcSetDeviceParamMask(line, 0, 0x200);
    }

    Block Data() const {
        Block block{};
        EXPECT_EQ(MrcGetDeviceData(line, 0, block), static_cast<int>(kMrcDataSize));
        return block;
    }

    bool WaitFor(const std::function<bool(const Block&)>& holds) const {
        return WaitUntil([&] { return holds(Data()); });
    }

    LogCapture log{kLogDump};
    ScopedVariable quickRetry{"VELMORA_RETRY_MS", "10"};
    ScriptedPty meter;
    int line = -1;
};

TEST_F(Mercury, WalksThePhasesAskingOnlyTheMaskedRows) {
    Open();
    ASSERT_TRUE(WaitFor([](const Block& data) { return At<std::uint32_t>(data, 8) == 0x220; })) << log.Text();
    ASSERT_TRUE(WaitUntil([&] { return meter.TimesReceived(Hex(kVoltage)) >= 2; }));
    const std::string pass = StrPrintf("%s %s %s %s %s %s %s %s %s %s", kOpen, kCurrentTime, kMonth[0], kMonth[1],
                                       kMonth[2], kMonth[3], kMonth[4], kRow5, kVoltage, kOpen);
    EXPECT_THAT(HexText(meter.Received()), testing::StartsWith(pass));

    const Block data = Data();
    EXPECT_EQ(At<std::uint32_t>(data, 0), 0x1U);
    EXPECT_EQ(At<std::uint32_t>(data, 4), 0x8U);
    EXPECT_EQ(HexText(ByteView{data}.subspan(mrc::kCurrentTimeAt, 8)), "2D 1E 0E 1C 03 1A 01 01");
    EXPECT_EQ(At<std::uint32_t>(data, mrc::kVoltageAt), 23015U);
    EXPECT_EQ(At<std::uint32_t>(data, mrc::kVoltageAt + 4), 0x3FFFFFU);
    EXPECT_EQ(At<std::uint32_t>(data, mrc::kVoltageAt + 8), 23100U);
    EXPECT_EQ(std::to_integer<int>(data[mrc::kConstantCodeAt]), 1);
    const int record = mrc::EnergyAt(3, 2, 1);  // the current month, tariff 2, A-
    EXPECT_EQ(At<std::int32_t>(data, record), 1);
    EXPECT_EQ(At<std::int32_t>(data, record + 4), 8);
    EXPECT_EQ(At<std::int32_t>(data, record + 8), 2);
    EXPECT_EQ(At<std::uint32_t>(data, record + 12), 50000U);
    EXPECT_EQ(MrcMultiplier(1), 25000);
    EXPECT_EQ(MrcMultiplier(0x12), 1250);
    EXPECT_EQ(MrcMultiplier(9), 1);
    // Operators tell the driver's build by its thread's banner.
    EXPECT_THAT(log.Text(), testing::HasSubstr("Thread mercury.com started, version 4.0.22.7"));
}

TEST_F(Mercury, CutAnswersRefusalsAndSilence) {
    meter.On(Hex(kOpen), Hex(kOpenRefused));
    meter.On(Hex(kVoltage), Hex(kVoltageShort));
    meter.On(Hex(kMonth[2]), Hex(kMonthShort));
    Open();
    // A cut answer is not taken; a cut energy answer leaves its tariff without values and the others counted.
    ASSERT_TRUE(WaitFor([](const Block& data) {
        return At<std::uint32_t>(data, 4) == 0x8 && At<std::uint32_t>(data, mrc::EnergyAt(3, 2, 0) + 12) == 0xFFFFFFFF;
    })) << log.Text();
    const Block data = Data();
    EXPECT_EQ(At<std::uint32_t>(data, 8) & 0x200, 0U);
    EXPECT_EQ(At<std::uint32_t>(data, mrc::EnergyAt(3, 1, 0) + 12), 25000U);
    EXPECT_TRUE(log.WaitFor("MRC device 1 incorrect password ******"));
    EXPECT_TRUE(log.WaitFor("Write 11 bytes: 010101************66B0")) << log.Text();
    EXPECT_THAT(log.Text(), testing::Not(testing::HasSubstr("582936")));

    meter.On(Hex(kCurrentTime), ScriptedPty::Frame{});
    EXPECT_TRUE(WaitFor([](const Block& block) {
        return At<std::uint32_t>(block, 0) == 0 && At<std::uint32_t>(block, 4) == 0 && At<std::uint32_t>(block, 8) == 0;
    }));
    EXPECT_TRUE(log.WaitFor("device 1 is offline"));
}

TEST(MercuryDevices, AddressesAndMasks) {
    SerialLineOptions options{};
    EXPECT_EQ(MrcCreateLine(1, "", options), -1);
    const Pty port;
    MrcCheckLineOptions("", options);
    const int line = MrcCreateLine(1, port.Path(), options);
    ASSERT_GE(line, 0);
    EXPECT_EQ(MrcCreateDevice(line, 255, "1"), -1);
    ASSERT_EQ(MrcCreateDevice(line, 254, "111111"), 0);
    EXPECT_EQ(MrcSetDeviceTimeMask(line, 0, 0), 1);
    EXPECT_EQ(MrcSetDeviceTimeMask(line, 0, 6), 1) << "bit 0 is always set";
    EXPECT_EQ(MrcSetDeviceParamMask(line, 0, 0), 0x20);
    std::array<std::byte, 12> words{};
    EXPECT_EQ(MrcGetDeviceData(line, 0, words), 12);
    MrcDeleteLine(line);
}

}  // namespace
}  // namespace velmora
