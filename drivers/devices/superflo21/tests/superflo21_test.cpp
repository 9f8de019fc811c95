// The driver against a scripted flow computer whose frames are written out byte by byte.
#include <gmock/gmock.h>

#include <cstring>

#include "core/errors/errors.h"
#include "drivers/devices/common/tests/line_thread_news.h"
#include "drivers/devices/superflo21/superflo21.h"
#include "drivers/devices/superflo21/tests/superflo21_frames.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/sandbox.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

using namespace superflo21_frames;

using Block = std::array<std::byte, kSuperflo21DataSize>;

template <class T>
T At(const Block& block, int offset) {
    T value;
    std::memcpy(&value, block.data() + offset, sizeof value);
    return value;
}

bool Valid(const Block& block, Superflo21Layout layout) {
    return At<std::int16_t>(block, layout.flagAt) == 1;
}

class Superflo21 : public testing::Test {
protected:
    Superflo21() {
        computer.On(Hex(kSystemTime), Hex(kSystemTimeReply));
        computer.On(Hex(kFlowData2), Hex(kFlowData2Reply));
        computer.On(Hex(kPrevHour2), Hex(kPrevHour2Reply));
        computer.On(Hex(kGasOptions3), Hex(kGasOptions3Refused));
    }
    ~Superflo21() override { Superflo21DeleteLine(line); }

    void Open(std::uint32_t dataMask, std::uint32_t runMask) {
        SerialLineOptions options{.firstByteTimeout = 150, .lastByteTimeout = 20, .retryCount = 1, .scanDelay = 10};
        Superflo21CheckLineOptions("", options);
        line = Superflo21CreateLine(1, 1, computer.Path(), options);
        ASSERT_GE(line, 0);
        ASSERT_EQ(Superflo21CreateDevice(line, 5, dataMask, runMask), 0);
    }

    // The block, and what GetDeviceData returned.
    std::pair<Block, int> Data() const {
        Block block{};
        const int result = Superflo21GetDeviceData(line, 0, block);
        return {block, result};
    }

    bool WaitFor(const std::function<bool(const Block&, int)>& holds) const {
        return WaitUntil([&] {
            const auto [block, result] = Data();
            return holds(block, result);
        });
    }

    LogCapture log{kLogDebug};
    ScopedVariable quickRetry{"VELMORA_RETRY_MS", "10"};
    ScriptedPty computer;
    int line = -1;
};

TEST_F(Superflo21, AsksOnlyWhatTheMasksChooseAndKeepsTheRecordsAsTheyCame) {
    Open(0x22, 0x2);  // flow data and the previous hour of run 2
    ASSERT_TRUE(WaitFor([](const Block& block, int) { return Valid(block, Superflo21PrevHour(2)); })) << log.Text();
    ASSERT_TRUE(WaitUntil([&] { return computer.TimesReceived(Hex(kPrevHour2)) >= 2; }));

    const std::string pass = StrPrintf("%s %s %s", kSystemTime, kFlowData2, kPrevHour2);
    EXPECT_THAT(HexText(computer.Received()), testing::StartsWith(pass + " " + pass));
    const auto [block, result] = Data();
    EXPECT_EQ(result, static_cast<int>(kSuperflo21DataSize));
    EXPECT_EQ(At<std::int32_t>(block, 0), 1700000000);
    EXPECT_EQ(At<std::int32_t>(block, 4), 10800);
    EXPECT_EQ(At<double>(block, Superflo21FlowData(2).dataAt + 32), 12.5);
    EXPECT_EQ(At<double>(block, Superflo21PrevHour(2).dataAt + 32), 2000.25);
    EXPECT_FALSE(Valid(block, Superflo21FlowData(1)));
    EXPECT_TRUE(log.WaitFor("Read run 1 from device 5, code 0x91"));
    EXPECT_TRUE(log.WaitFor("Receive data, device 5, code 0x2A, data 80 bytes"));
}

TEST_F(Superflo21, RefusalsShortRepliesAndSilenceEachMarkOnlyWhatTheyMust) {
    computer.On(Hex(kFlowData2), Hex(kFlowData2Short));
    Open(0x02, 0x2);
    // Run 2's flow data came short: kept as far as it came, zero after, and not valid.
    ASSERT_TRUE(WaitFor([](const Block& block, int result) {
        return Valid(block, kSuperflo21SystemTime) && result == static_cast<int>(kSuperflo21DataSize) &&
               At<double>(block, Superflo21FlowData(2).dataAt + 24) == 351.825;
    })) << log.Text();
    const Block shortOne = Data().first;
    EXPECT_FALSE(Valid(shortOne, Superflo21FlowData(2)));
    EXPECT_EQ(At<double>(shortOne, Superflo21FlowData(2).dataAt + 32), 12.5);
    EXPECT_EQ(At<double>(shortOne, Superflo21FlowData(2).dataAt + 40), 0.0);

    // Run 3's gas options are refused, and the device stays online; without its closing Checkcode the record is whole.
    ASSERT_EQ(Superflo21SetDeviceMask(line, 0, 0x04, 0x4), 0);
    EXPECT_TRUE(log.WaitFor("Exception response, code 0x02"));
    EXPECT_FALSE(Valid(Data().first, Superflo21GasOptions(3)));
    EXPECT_GT(Data().second, 0);
    computer.On(Hex(kGasOptions3), Hex(kGasOptions3NoCheckcode));
    EXPECT_TRUE(WaitFor([](const Block& data, int) { return Valid(data, Superflo21GasOptions(3)); }));

    // Silence: offline, 0 from GetDeviceData, every flag cleared; and back.
    computer.On(Hex(kSystemTime), ScriptedPty::Frame{});
    EXPECT_TRUE(WaitFor([](const Block& data, int copied) {
        return copied == 0 && !Valid(data, kSuperflo21SystemTime) && !Valid(data, Superflo21GasOptions(3));
    }));
    EXPECT_TRUE(log.WaitFor("Device 5 is offline"));
    computer.On(Hex(kSystemTime), Hex(kSystemTimeReply));
    EXPECT_TRUE(
        WaitFor([](const Block& data, int copied) { return copied > 0 && Valid(data, kSuperflo21SystemTime); }));
}

TEST_F(Superflo21, ABadCrcOrAnotherAddressIsNoReply) {
    computer.On(Hex(kSystemTime), Hex("FF FF FF AA 05 41 00 00 00 00"));
    Open(0x01, 0);
    EXPECT_TRUE(log.WaitFor("Invalid response CRC (read 7 bytes)"));
    computer.On(Hex(kSystemTime), Hex("FF FF FF AA 06 41 00 00 6C 84"));
    EXPECT_TRUE(log.WaitFor("Invalid response Device Address (received 6, required 5)")) << log.Text();
    EXPECT_EQ(Data().second, 0);
}

// Its start and end are news at level 7, below the runtime messages of level 6.
TEST(Superflo21Thread, TellsOfItsStartAndEndAtInfoLevel) {
    const LineExports driver{Superflo21CheckLineOptions, Superflo21CreateLine, Superflo21GetLineState,
                             Superflo21DeleteLine};
    for (const int level : {kLogRuntime, kLogInfo}) {
        std::string journal;
        EXPECT_EQ(LineThreadTellsOfItself(driver, "superflo21.com", level, journal), level == kLogInfo) << journal;
    }
}

TEST(Superflo21Devices, AddressesAndCopies) {
    SerialLineOptions options{};
    ASSERT_EQ(Superflo21CheckLineOptions("", options), 0);
    EXPECT_EQ(options.baudRate, 38400);
    EXPECT_EQ(options.firstByteTimeout, 200);
    const Pty port;
    const int line = Superflo21CreateLine(1, 1, port.Path(), options);
    ASSERT_GE(line, 0);
    EXPECT_EQ(Superflo21CreateDevice(line, 255, 1, 0), -1);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kEINVAL));
    EXPECT_EQ(Superflo21CreateDevice(line, 0, 1, 0), 0);
    EXPECT_EQ(Superflo21CreateDevice(line, 0, 1, 0), 0);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kEEXIST));
    std::array<std::byte, 2000> buffer{};
    buffer[1500] = std::byte{7};
    EXPECT_EQ(Superflo21GetDeviceData(line, 0, buffer), 0) << "offline";
    EXPECT_EQ(buffer[1500], std::byte{7});
    EXPECT_EQ(Superflo21CreateLine(1, 2, "other", options), -1);
    Superflo21DeleteLine(line);
}

}  // namespace
}  // namespace velmora
