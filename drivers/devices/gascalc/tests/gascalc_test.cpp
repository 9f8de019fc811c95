// The driver against a scripted calculator whose frames are written out byte by byte.
#include <gmock/gmock.h>

#include "drivers/devices/gascalc/gascalc.h"
#include "drivers/devices/gascalc/tests/spg_frames.h"
#include "platform/os/cp1251.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/sandbox.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

using namespace spg_frames;

constexpr std::uint32_t kDiffPressBit = 0x2;    // word 0
constexpr std::uint32_t kCompositionBit = 0x8;  // word 1

class Gascalc : public testing::Test {
protected:
    Gascalc() {
        for (const auto& [request, answer] : {std::pair{kGateValue, kGateValueAnswer},
                                              {kGateType, kGateTypeAnswer},
                                              {kSpecification3, kSpecification3Answer},
                                              {kSpecification4, kSpecification4Answer},
                                              {kDeviceType, kDeviceTypeAnswer},
                                              {kDiffPress1, kDiffPress1Answer},
                                              {kComposition1, kComposition1Answer}}) {
            calculator.On(Hex(request), Hex(answer));
        }
        line = SpgCreateLine(1, 1, calculator.Path(), kQuick);
    }
    ~Gascalc() override { SpgDeleteLine(line); }

    SpgDeviceData Data() const {
        SpgDeviceData data{};
        EXPECT_EQ(SpgGetDeviceData(line, 0, WritableBytesOf(data)), sizeof data);
        return data;
    }

    static constexpr SerialLineOptions kQuick{.baudRate = 9600,
                                              .dataBits = 8,
                                              .parity = 'N',
                                              .stopBits = 1,
                                              .firstByteTimeout = 150,
                                              .lastByteTimeout = 20,
                                              .retryCount = 1,
                                              .scanDelay = 10};

    LogCapture log{kLogDebug};
    ScopedVariable quickRetry{"VELMORA_RETRY_MS", "10"};
    ScriptedPty calculator;
    int line = -1;
};

TEST_F(Gascalc, AsksTheSecondGatesRowsAndTheChosenPipeRowsAndFillsAllNineElements) {
    ASSERT_EQ(SpgCreateDevice(line, 3, 0x1, 0, {kDiffPressBit, kCompositionBit}, 2), 0);
    ASSERT_TRUE(WaitUntil([&] { return calculator.TimesReceived(Hex(kComposition1)) >= 2; }));

    const std::string pass = StrPrintf("%s %s %s %s %s %s %s", kGateValue, kGateType, kSpecification3, kSpecification4,
                                       kDeviceType, kDiffPress1, kComposition1);
    EXPECT_THAT(HexText(calculator.Received()), testing::StartsWith(pass + " " + std::string{kGateValue}));
    const SpgDeviceData data = Data();
    EXPECT_EQ(+data.gateAddress, 45);
    EXPECT_EQ(std::tuple(+data.specification3, +data.specification4), std::tuple(761, 2));
    EXPECT_EQ(+data.valid, 0x1FU);
    EXPECT_EQ(+data.pipes[0].values[1], 2.5F);
    EXPECT_EQ(+data.pipes[0].valid[0], kDiffPressBit);
    EXPECT_EQ(+data.pipes[0].valid[1], kCompositionBit);
    for (int element = 0; element < 9; ++element) EXPECT_EQ(+data.pipes[0].composition[element], 90.5F + element);
    EXPECT_TRUE(log.WaitFor("Gate param 004 value 45678"));
}

TEST_F(Gascalc, UnknownValuesAndOtherPipesLeaveTheRowInvalid) {
    ASSERT_EQ(SpgCreateDevice(line, 3, 0x1, 0, {kDiffPressBit, 0}, 2), 0);
    ASSERT_TRUE(WaitUntil([&] { return (Data().pipes[0].valid[0] & kDiffPressBit) != 0; }));
    for (const std::string_view answer : {kUnknownAnswer, kPipe9Answer}) {
        calculator.On(Hex(kDiffPress1), Hex(answer));
        ASSERT_TRUE(WaitUntil([&] { return (Data().pipes[0].valid[0] & kDiffPressBit) == 0; }));
        EXPECT_EQ(+Data().pipes[0].values[1], 2.5F);
        EXPECT_EQ(+Data().valid, 0x1FU) << "the device still answers";
        calculator.On(Hex(kDiffPress1), Hex(kDiffPress1Answer));
        ASSERT_TRUE(WaitUntil([&] { return (Data().pipes[0].valid[0] & kDiffPressBit) != 0; }));
    }
}

TEST_F(Gascalc, APipeWithoutParametersIsNotAsked) {
    ASSERT_EQ(SpgCreateDevice(line, 3, 0x1, 0, {0, 0}, 2), 0);
    ASSERT_TRUE(WaitUntil([&] { return calculator.TimesReceived(Hex(kDeviceType)) >= 2; }));
    EXPECT_EQ(calculator.TimesReceived(Hex(kDiffPress1)), 0U);
    EXPECT_TRUE(log.WaitFor(StrPrintf("Param %s skipped", "150т01"_cp)));
    EXPECT_EQ(SpgCreateLine(1, 2, "other", kQuick), -1);
}

}  // namespace
}  // namespace velmora
