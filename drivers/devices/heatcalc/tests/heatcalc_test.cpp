// The driver against a scripted calculator whose frames are written out byte by byte.
#include <gmock/gmock.h>

#include <chrono>
#include <map>

#include "core/errors/errors.h"
#include "drivers/devices/heatcalc/heatcalc.h"
#include "drivers/devices/heatcalc/tests/spt_frames.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/sandbox.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

using namespace spt_frames;

constexpr std::uint32_t kPressureBit = 0x1;
constexpr int kAddress = 5;

class Heatcalc : public testing::Test {
protected:
    Heatcalc() {
        calculator.On(Hex(kGateValue), Hex(kGateValueAnswer));
        calculator.On(Hex(kGateType), Hex(kGateTypeAnswer));
        calculator.On(Hex(kSpecification), Hex(kSpecificationAnswer));
        calculator.On(Hex(kDeviceType), Hex(kDeviceTypeAnswer));
        calculator.On(Hex(kPressure1), Hex(kPressure1Answer));
    }
    ~Heatcalc() override { SptDeleteLine(line); }

    int Open(SerialLineOptions options = kQuick) {
        line = SptCreateLine(1, 1, calculator.Path(), options);
        return line;
    }

    int AddDevice(int model = 2, std::uint32_t commonMask = 0) {
        return SptCreateDevice(line, kAddress, model, 0x1, 0, commonMask, kPressureBit, 0, 1);
    }

    SptDeviceData Data(int device = 0) const {
        SptDeviceData data{};
        EXPECT_EQ(SptGetDeviceData(line, device, WritableBytesOf(data)), sizeof data);
        return data;
    }

    bool WaitForPressure(bool good, int device = 0) const {
        return WaitUntil([&] { return ((Data(device).pipes[0].valid & kPressureBit) != 0) == good; });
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

TEST_F(Heatcalc, AsksTheGateAndThenOnlyTheChosenRowsAndStoresWhatCame) {
    ASSERT_GE(Open(), 0);
    ASSERT_EQ(AddDevice(), 0);
    ASSERT_TRUE(WaitForPressure(true));
    ASSERT_TRUE(WaitUntil([&] { return calculator.TimesReceived(Hex(kPressure1)) >= 2; }));

    // One pass is exactly these five requests, and the next pass begins alike.
    const std::string pass =
        StrPrintf("%s %s %s %s %s", kGateValue, kGateType, kSpecification, kDeviceType, kPressure1);
    EXPECT_THAT(HexText(calculator.Received()), testing::StartsWith(pass + " " + std::string{kGateValue}));

    const SptDeviceData data = Data();
    EXPECT_EQ(+data.gateValue, 12345);
    EXPECT_EQ(+data.gateAddress, 12);
    EXPECT_EQ(+data.specification, 961);
    EXPECT_EQ(calc::CalcTextOf(data.deviceType), "SPT961.1");
    EXPECT_EQ(calc::CalcTextOf(data.gateType), "SPNET");
    EXPECT_EQ(+data.pipes[0].values[2], 1.25);
    EXPECT_EQ(+data.valid & 0xF, 0xFU);
    EXPECT_TRUE(log.WaitFor("Device 5 is online"));
}

TEST_F(Heatcalc, SilenceAndBadFramesInvalidateAllButTheGateAndTheDeviceRecovers) {
    SerialLineOptions slow = kQuick;
    slow.scanDelay = 500;  // so that the state between two passes lasts
    ASSERT_GE(Open(slow), 0);
    ASSERT_EQ(AddDevice(), 0);
    ASSERT_TRUE(WaitForPressure(true));

    // A wrong CRC, a cut answer, another device's answer: none is taken, and nothing stays good but the gate.
    for (const std::string_view wrong :
         {"10 01 0C 05 10 1F 03 01 10 02 09 30 31 09 31 35 34 0C 09 39 39 09 09 0C 10 03 CB A8",
          "10 01 0C 05 10 1F 03 01 10 02 09 30 31 09 31 35 34 0C 09 31 2E",
          "10 01 0C 06 10 1F 03 01 10 02 09 30 31 09 31 35 34 0C 09 31 2E 32 35 09 4D 50 61 09 0C 10 03 A6 14", ""}) {
        calculator.On(Hex(kPressure1), Hex(wrong));
        // Offline, until the next pass: nothing is good but the gate, and the last value stays.
        EXPECT_TRUE(WaitUntil([&] {
            const SptDeviceData data = Data();
            return data.valid == 0x3 && data.pipes[0].valid == 0 && data.pipes[0].values[2] == 1.25;
        })) << wrong;
        calculator.On(Hex(kPressure1), Hex(kPressure1Answer));
        ASSERT_TRUE(WaitForPressure(true)) << wrong;
    }
    EXPECT_TRUE(log.WaitFor("Invalid response CRC (read 28 bytes)"));
    EXPECT_TRUE(log.WaitFor("Invalid response Device Address (received 6, expected 5)"));
    EXPECT_TRUE(log.WaitFor("Device 5 is offline"));
}

// Device 255 of model 0, asked without address bytes: the clock twice across a midnight, and 040 but not 035.
TEST_F(Heatcalc, AnUnaddressedModel0TakesTheSecondClockReadingAndKeepsWhatItsModelSkips) {
    const std::map<std::string, std::vector<std::string_view>> answers = {
        {"10 01 10 1F 1D 01 10 02 09 30 30 09 30 36 30 0C 10 03 73 E9",  // 060: 05.12.26, then 06.12.26
         {"10 01 10 1F 03 01 10 02 09 30 30 09 30 36 30 0C 09 30 35 2E 31 32 2E 32 36 09 09 0C 10 03 8E 51",
          "10 01 10 1F 03 01 10 02 09 30 30 09 30 36 30 0C 09 30 36 2E 31 32 2E 32 36 09 09 0C 10 03 8B CE"}},
        {"10 01 10 1F 1D 01 10 02 09 30 30 09 30 36 31 0C 10 03 05 5D",  // 061: 23:59:59, then 00:00:01
         {"10 01 10 1F 03 01 10 02 09 30 30 09 30 36 31 0C 09 32 33 3A 35 39 3A 35 39 09 09 0C 10 03 E4 E7",
          "10 01 10 1F 03 01 10 02 09 30 30 09 30 36 31 0C 09 30 30 3A 30 30 3A 30 31 09 09 0C 10 03 1F F7"}},
        {"10 01 10 1F 1D 01 10 02 09 30 30 09 30 34 30 0C 10 03 37 6A",  // 040: 4.5
         {"10 01 10 1F 03 01 10 02 09 30 30 09 30 34 30 0C 09 34 2E 35 09 09 0C 10 03 39 71"}},
        {std::string{kGateValue}, {kGateValueAnswer}},
        {std::string{kGateType}, {kGateTypeAnswer}},
    };
    std::map<std::string, std::size_t> times;
    calculator.SetResponder([&](ScriptedPty::Frame& input) -> ScriptedPty::Frame {
        for (const auto& [request, replies] : answers) {
            const Bytes asked = Hex(request);
            if (input.size() < asked.size() || !std::equal(asked.begin(), asked.end(), input.begin())) continue;
            input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(asked.size()));
            return Hex(replies[times[request]++ % replies.size()]);
        }
        input.clear();
        return {};
    });
    constexpr std::uint32_t kClockBit = 0x40;
    constexpr std::uint32_t kTcwConstBit = 0x1000;
    ASSERT_GE(Open(), 0);
    ASSERT_EQ(SptCreateDevice(line, 255, 0, 0, 0, kClockBit | kTcwConstBit, 0, 0, 1), 0);
    ASSERT_TRUE(WaitUntil([&] { return (Data().valid & (kClockBit | kTcwConstBit)) == (kClockBit | kTcwConstBit); }));

    const SptDeviceData data = Data();
    EXPECT_EQ(std::tuple(+data.clock.day, +data.clock.hour, +data.clock.second), std::tuple(6, 0, 1));
    EXPECT_EQ(+data.tcwConst, 4.5);
    ASSERT_TRUE(WaitUntil([&] { return calculator.Received().size() > 400; }));
    EXPECT_EQ((Data().valid & kTcwConstBit), kTcwConstBit) << "the rows that the model skips clear nothing";
    EXPECT_TRUE(log.WaitFor("Param 035 skipped"));
}

TEST_F(Heatcalc, DeletingALineInTheMiddleOfAReadReturnsAtOnce) {
    calculator.On(Hex(kGateValue), {});
    SerialLineOptions patient = kQuick;
    patient.firstByteTimeout = 600'000;
    ASSERT_GE(Open(patient), 0);
    ASSERT_EQ(AddDevice(), 0);
    ASSERT_TRUE(WaitUntil([&] { return calculator.TimesReceived(Hex(kGateValue)) == 1; }));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SptDeleteLine(line), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds{60});
    line = -1;
}

TEST_F(Heatcalc, LinesAndDevicesTakeTheHighestFreeSlot) {
    ASSERT_GE(Open(), 0);
    EXPECT_EQ(SptCreateLine(1, 1, calculator.Path(), kQuick), line);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kEEXIST));
    EXPECT_EQ(SptCreateLine(1, 3, "other", kQuick), -1);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kEINVAL));

    const int second = SptCreateLine(1, 1, "/dev/null/a", kQuick);
    const int third = SptCreateLine(1, 1, "/dev/null/b", kQuick);
    const int fourth = SptCreateLine(1, 2, "/dev/null/b", kQuick);
    EXPECT_EQ(std::tuple(second, third, fourth), std::tuple(1, 2, 3));
    EXPECT_EQ(SptGetLineState(second), 0) << "a port that cannot open";
    SptDeleteLine(second);
    SptDeleteLine(third);
    EXPECT_EQ(SptCreateLine(1, 1, "/dev/null/c", kQuick), 2);
    EXPECT_EQ(SptCreateLine(1, 1, "/dev/null/d", kQuick), 1);
    for (const int other : {1, 2, 3}) SptDeleteLine(other);

    EXPECT_EQ(SptCreateDevice(line, 30, 0, 0, 0, 0, 0, 0, 1), -1);
    EXPECT_EQ(SptCreateDevice(line, 1, 0, 0, 0, 0, 0, 0, 3), -1);
    EXPECT_EQ(SptCreateDevice(line, 1, 0, 0, 0, 0, 0, 0, 1), 0);
    EXPECT_EQ(SptCreateDevice(line, 1, 0, 0, 0, 0, 0, 0, 2), 1);
    EXPECT_EQ(SptCreateDevice(line, 255, 0, 0, 0, 0, 0, 0, 2), 2);
    EXPECT_EQ(SptCreateDevice(line, 1, 0, 0, 0, 0, 0, 0, 2), 1);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kEEXIST));
    EXPECT_EQ(SptDeleteDevice(line, 1), 0);
    std::array<std::byte, 8> small{};
    EXPECT_EQ(SptGetDeviceData(line, 1, small), -1);
    EXPECT_EQ(SptGetDeviceData(line, 0, small), 8);
    EXPECT_EQ(SptCreateDevice(line, 7, 0, 0, 0, 0, 0, 0, 1), 1) << "the hole is filled";
    EXPECT_EQ(SptSetDeviceCommonParamMask(line, 1, 0), 0xC) << "003 and 099 are always asked";
    EXPECT_EQ(SptSetDevicePipeMask(line, 9, 0), -1);
}

TEST_F(Heatcalc, CheckingOptionsFillsTheDefaults) {
    SerialLineOptions options{.scanDelay = 5};
    EXPECT_EQ(SptCheckLineOptions({}, options), 0);
    EXPECT_EQ(options, (SerialLineOptions{.baudRate = 9600,
                                          .dataBits = 8,
                                          .parity = 'N',
                                          .stopBits = 1,
                                          .firstByteTimeout = 2000,
                                          .lastByteTimeout = 1500,
                                          .retryCount = 3,
                                          .scanDelay = 250}));
    options.scanDelay = 10;
    SptCheckLineOptions({}, options);
    EXPECT_EQ(options.scanDelay, 10);
}

}  // namespace
}  // namespace velmora
