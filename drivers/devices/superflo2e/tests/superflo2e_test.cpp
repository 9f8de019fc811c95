// The driver against a scripted flow computer whose frames are written out byte by byte.
#include <gmock/gmock.h>

#include <cstring>

#include "core/errors/errors.h"
#include "drivers/devices/common/tests/line_thread_news.h"
#include "drivers/devices/superflo2e/superflo2e.h"
#include "drivers/devices/superflo2e/tests/superflo2e_frames.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/sandbox.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

using namespace superflo2e_frames;

using Block = std::array<std::byte, kSuperflo2eDataSize>;

bool Valid(const Block& block, Superflo2eLayout layout) {
    return block[layout.flagAt] == std::byte{1};
}

float RealAt(const Block& block, int offset) {
    float value;
    std::memcpy(&value, block.data() + offset, sizeof value);
    return value;
}

class Superflo2e : public testing::Test {
protected:
    Superflo2e() {
        computer.On(Hex(kIdentity), Hex(kIdentityReply));
        computer.On(Hex(kStatic2), Hex(kStatic2Ru5Reply));
        computer.On(Hex(kCalculated1), Hex(kCalculated1Ru5Reply));
    }
    ~Superflo2e() override { Superflo2eDeleteLine(line); }

    void Open(std::uint32_t dataMask, std::uint32_t runMask) {
        SerialLineOptions options{.firstByteTimeout = 150, .lastByteTimeout = 20, .retryCount = 1, .scanDelay = 10};
        Superflo2eCheckLineOptions("", options);
        line = Superflo2eCreateLine(1, 1, computer.Path(), options);
        ASSERT_GE(line, 0);
        ASSERT_EQ(Superflo2eCreateDevice(line, 5, dataMask, runMask), 0);
    }

    std::pair<Block, int> Data() const {
        Block block{};
        const int result = Superflo2eGetDeviceData(line, 0, block);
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

TEST_F(Superflo2e, AsksOnlyWhatTheMasksChooseAndTakesTheShorterRu5Records) {
    Open(0x02, 0x2);
    ASSERT_TRUE(WaitFor([](const Block& block, int) { return Valid(block, Superflo2eStatic(2)); })) << log.Text();
    ASSERT_TRUE(WaitUntil([&] { return computer.TimesReceived(Hex(kStatic2)) >= 2; }));
    EXPECT_THAT(HexText(computer.Received()),
                testing::StartsWith(StrPrintf("%s %s %s %s", kIdentity, kStatic2, kIdentity, kStatic2)));
    const auto [block, result] = Data();
    EXPECT_EQ(result, static_cast<int>(kSuperflo2eDataSize));
    EXPECT_TRUE(Valid(block, kSuperflo2eIdentity));
    EXPECT_EQ(block[kSuperflo2eIdentity.dataAt], std::byte{3});
    EXPECT_EQ(RealAt(block, Superflo2eStatic(2).dataAt + 17), 0.68F);
    EXPECT_EQ(block[Superflo2eStatic(2).dataAt + 59], std::byte{0}) << "after the reply, zero";
    EXPECT_FALSE(Valid(block, Superflo2eStatic(1)));
    EXPECT_TRUE(log.WaitFor("Read run 1 from device 5, func 0x02"));
    EXPECT_TRUE(log.WaitFor("Receive data, device 5, func 0x02, data 63 bytes"));

    ASSERT_EQ(Superflo2eSetDeviceMask(line, 0, 0x04, 0x1), 0);
    EXPECT_TRUE(WaitFor([](const Block& data, int) {
        return Valid(data, Superflo2eCalculated(1)) && !Valid(data, Superflo2eStatic(2));
    }));
}

TEST_F(Superflo2e, ShortRefusedAndLyingRepliesEachMarkOnlyWhatTheyMust) {
    computer.On(Hex(kStatic2), Hex(kStatic2Short));
    Open(0x02, 0x2);
    ASSERT_TRUE(WaitFor([](const Block& block, int) {
        return Valid(block, kSuperflo2eIdentity) && RealAt(block, Superflo2eStatic(2).dataAt + 17) == 0.68F;
    }));
    EXPECT_FALSE(Valid(Data().first, Superflo2eStatic(2)));

    computer.On(Hex(kStatic2), Hex(kStatic2Ru5Reply));
    ASSERT_TRUE(WaitFor([](const Block& block, int) { return Valid(block, Superflo2eStatic(2)); }));
    computer.On(Hex(kStatic2), Hex(kStatic2Refused));
    EXPECT_TRUE(
        WaitFor([](const Block& block, int copied) { return copied > 0 && !Valid(block, Superflo2eStatic(2)); }));
    EXPECT_TRUE(log.WaitFor("Exception response, code 0x02"));

    // A length byte that lies is no reply: offline, every flag cleared, 0 from GetDeviceData.
    computer.On(Hex(kStatic2), Hex(kStatic2WrongLength));
    EXPECT_TRUE(
        WaitFor([](const Block& block, int copied) { return copied == 0 && !Valid(block, kSuperflo2eIdentity); }));
    EXPECT_TRUE(log.WaitFor("Invalid response length (received 63, required 20)"));
    EXPECT_TRUE(log.WaitFor("Device 5 is offline"));
}

// Its start and end are news at level 7, below the runtime messages of level 6.
TEST(Superflo2eThread, TellsOfItsStartAndEndAtInfoLevel) {
    const LineExports driver{Superflo2eCheckLineOptions, Superflo2eCreateLine, Superflo2eGetLineState,
                             Superflo2eDeleteLine};
    for (const int level : {kLogRuntime, kLogInfo}) {
        std::string journal;
        EXPECT_EQ(LineThreadTellsOfItself(driver, "superflo2e.com", level, journal), level == kLogInfo) << journal;
    }
}

TEST(Superflo2eDevices, AddressesAndCopies) {
    SerialLineOptions options{};
    Superflo2eCheckLineOptions("", options);
    const Pty port;
    const int line = Superflo2eCreateLine(1, 1, port.Path(), options);
    ASSERT_GE(line, 0);
    EXPECT_EQ(Superflo2eCreateDevice(line, 0, 1, 0), -1);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kEINVAL));
    EXPECT_EQ(Superflo2eCreateDevice(line, 255, 1, 0), 0);
    std::array<std::byte, 1000> buffer{};
    buffer[800] = std::byte{7};
    EXPECT_EQ(Superflo2eGetDeviceData(line, 0, buffer), 0);
    EXPECT_EQ(buffer[800], std::byte{7}) << "701 bytes only";
    Superflo2eDeleteLine(line);
}

}  // namespace
}  // namespace velmora
