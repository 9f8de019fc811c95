// The driver against a scripted meter whose frames are written out byte by byte.
#include <gmock/gmock.h>

#include <cstring>

#include "core/errors/errors.h"
#include "drivers/devices/pschmeter/psch_device.h"
#include "drivers/devices/pschmeter/pschmeter.h"
#include "drivers/devices/pschmeter/tests/psch_frames.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/sandbox.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

using namespace psch_frames;
using Block = std::array<std::byte, kPschDataSize>;

template <class T>
T At(const Block& block, int offset) {
    T value;
    std::memcpy(&value, block.data() + offset, sizeof value);
    return value;
}

constexpr std::uint32_t kDate = 0x1;
constexpr std::uint32_t kTariffs = 0x8 | 0x10;
constexpr std::uint32_t kSwitchBits = 0x18000;
constexpr std::uint32_t kOne4 = 0x40000;
constexpr std::uint32_t kPowers = 0x3000000;

class Pschmeter : public testing::Test {
protected:
    Pschmeter() {
        for (const auto& [request, answer] : {std::pair{kDateTime, kDateTimeAnswer},
                                              {kTariff1, kTariff1Answer},
                                              {kTariff2, kTariff2Answer},
                                              {kSwitch, kSwitchAnswer},
                                              {kPower30, kPower30Answer}}) {
            meter.On(Hex(request), Hex(answer));
        }
    }
    ~Pschmeter() override { PschDeleteLine(line); }

    void Open(int variant, std::uint32_t mask, const char* password = "93641") {
        SerialLineOptions options{.firstByteTimeout = 150, .lastByteTimeout = 20, .retryCount = 1, .scanDelay = 10};
        PschCheckLineOptions("", options);
        line = PschCreateLine(1, 1, meter.Path(), options);
        ASSERT_GE(line, 0);
        ASSERT_EQ(PschCreateDevice(line, variant, 7, password, mask), 0);
    }

    Block Data() const {
        Block block{};
        EXPECT_EQ(PschGetDeviceData(line, 0, block), static_cast<int>(kPschDataSize));
        return block;
    }

    bool WaitForValid(std::uint32_t bits, std::uint32_t expected) const {
        return WaitUntil([&] { return (At<std::uint32_t>(Data(), 0) & bits) == expected; });
    }

    LogCapture log{kLogDump};
    ScopedVariable quickRetry{"VELMORA_RETRY_MS", "10"};
    ScriptedPty meter;
    int line = -1;
};

TEST_F(Pschmeter, AsksTheChosenCommandsAndDecodesEachForm) {
    Open(0, kDate | kTariffs | kSwitchBits | kPowers);
    ASSERT_TRUE(WaitForValid(0xFFFFFFFF, kDate | kTariffs | kSwitchBits | kPowers)) << log.Text();
    ASSERT_TRUE(WaitUntil([&] { return meter.TimesReceived(Hex(kPower30)) >= 2; }));
    const std::string pass = StrPrintf("%s %s %s %s %s", kDateTime, kTariff1, kTariff2, kSwitch, kPower30);
    EXPECT_THAT(HexText(meter.Received()), testing::StartsWith(pass + " " + pass));

    const Block data = Data();
    EXPECT_EQ(HexText(ByteView{data}.subspan(4, 8)), "01 0E 1E 0F 1C 0C 1A 00");
    EXPECT_EQ(At<double>(data, 20), 510.0);
    EXPECT_EQ(At<double>(data, 28), 123.4567);
    EXPECT_EQ(HexText(ByteView{data}.subspan(104, 2)), "31 00");
    EXPECT_EQ(At<float>(data, 144), 160.0F);
    EXPECT_EQ(At<float>(data, 148), 15.0F);
    EXPECT_TRUE(log.WaitFor("Receive command \"E\", device 007, param 4, data 9 bytes"));
    EXPECT_TRUE(log.WaitFor("Write 13 bytes: #007*****D05<0D>")) << log.Text();
    EXPECT_THAT(log.Text(), testing::Not(testing::HasSubstr("93641")));
}

TEST_F(Pschmeter, AVariant1MeterIsNeverAskedWhatItLacks) {
    meter.On(Hex(kOneTariff4), Hex("7E 30 30 37 5F 31 39 30 0D"));
    Open(1, kDate | 0x8000 | kOne4 | kPowers);
    ASSERT_TRUE(WaitUntil([&] { return meter.TimesReceived(Hex(kDateTime)) >= 3; }));
    const std::string received = HexText(meter.Received());
    EXPECT_THAT(received, testing::HasSubstr(std::string{kSwitch}));
    EXPECT_THAT(received, testing::Not(testing::HasSubstr(std::string{kOneTariff4})));
    EXPECT_THAT(received, testing::Not(testing::HasSubstr(std::string{kPower30})));
}

TEST_F(Pschmeter, BadAnswersClearOnlyTheirRowAndSilenceTakesTheMeterOffline) {
    Open(0, kDate | kTariffs);
    ASSERT_TRUE(WaitForValid(kDate | kTariffs, kDate | kTariffs));
    struct Case {
        std::string_view answer;
        std::string_view logged;
    };
    for (const auto& [answer, logged] :
         {Case{"7E 30 30 37 45 30 30 30 30 30 58 35 31 31 33 39 0D", "Invalid command \"E\" response format"},
          Case{kTariff1OtherMeter, "Invalid response Device Address (received 008, expected 007)"},
          Case{kTariff2Answer, "Invalid response Command (received \"W\", expected \"E\")"},
          Case{"7E 30 30 37 45 30 30 30 30 30 30 35 31 31 30 30 0D", "Invalid response CRC (read 17 bytes)"},
          Case{"3D 30 30 37 45 30 30 30 30 30 30 35 31 31 33 39 0D",
               "Invalid response marker (found \"=\", expected \"~\")"},
          Case{"7E 30 30 37 45 30 30 30 30 30 30 35 31 31 33 39 0A",
               "Invalid response terminator (found <0A>, expected <0D>)"},
          Case{"7E 30 30 37 45 69 6E 66 69 6E 69 74 79 43 34 0D", "Invalid command \"E\" response format"}}) {
        meter.On(Hex(kTariff1), Hex(answer));
        EXPECT_TRUE(WaitForValid(kDate | kTariffs, kDate | 0x10)) << answer;
        EXPECT_TRUE(log.WaitFor(logged)) << log.Text();
        meter.On(Hex(kTariff1), Hex(kTariff1Answer));
        ASSERT_TRUE(WaitForValid(kDate | kTariffs, kDate | kTariffs));
    }
    meter.On(Hex(kDateTime), Hex(kDateTimeHour24));
    EXPECT_TRUE(WaitForValid(kDate, 0));
    EXPECT_EQ(At<double>(Data(), 20), 510.0);

    meter.SetResponder([](ScriptedPty::Frame& input) {
        input.clear();
        return ScriptedPty::Frame{};
    });
    EXPECT_TRUE(WaitForValid(0xFFFFFFFF, 0));
    EXPECT_TRUE(log.WaitFor("Device 007 is offline"));
}

TEST(PschmeterDevices, PasswordsAddressesAndMasks) {
    ScriptedPty meter;
    SerialLineOptions options{.firstByteTimeout = 150, .lastByteTimeout = 20, .retryCount = 1, .scanDelay = 10};
    PschCheckLineOptions("", options);
    EXPECT_EQ(options.baudRate, 9600);
    const int line = PschCreateLine(1, 1, meter.Path(), options);
    EXPECT_EQ(PschCreateDevice(line, 0, 1000, "1", 0), -1);
    EXPECT_EQ(PschCreateDevice(line, 0, 7, nullptr, 0), -1);
    ASSERT_EQ(PschCreateDevice(line, 0, 7, "12", kDate), 0);
    EXPECT_TRUE(WaitUntil([&] { return meter.TimesReceived(Hex(kShortPassword)) >= 1; }));
    EXPECT_EQ(PschSetDeviceParamMask(line, 0, 0), static_cast<int>(kDate));
    EXPECT_EQ(PschCreateDevice(line, 2, 7, "1", 0), 0);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kEEXIST));
    PschDeleteLine(line);
}

}  // namespace
}  // namespace velmora
