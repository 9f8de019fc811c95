// The driver against a scripted meter whose frames are written out byte by byte.
#include <gmock/gmock.h>

#include <chrono>
#include <cstring>
#include <tuple>

#include "core/errors/errors.h"
#include "drivers/devices/energometer/ce303_device.h"
#include "drivers/devices/energometer/energometer.h"
#include "drivers/devices/energometer/tests/ce303_frames.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/sandbox.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

using namespace ce303_frames;

constexpr std::uint32_t kVoltaBit = 0x2;
constexpr std::uint32_t kMonthBit = 0x1;
constexpr int kAddress = 25;

template <class T>
T FieldAt(const EnergometerDeviceData& data, int offset) {
    T value;
    std::memcpy(&value, reinterpret_cast<const std::byte*>(&data) + offset, sizeof value);
    return value;
}

class Energometer : public testing::Test {
protected:
    Energometer() {
        meter.On(Hex(kSignOn), Hex(kIdentity));
        meter.On(Hex(kProgramming), Hex(kProgrammingAnswer));
        meter.On(Hex(kPassword), Hex(kAck));
        meter.On(Hex(kTime), Hex(kTimeAnswer));
        meter.On(Hex(kDate), Hex(kDateAnswer));
        meter.On(Hex(kVolta), Hex(kVoltaAnswer));
        meter.On(Hex(kMonth), Hex(kMonthAnswer));
    }
    ~Energometer() override { EnergometerDeleteLine(line); }

    int Open(SerialLineOptions options = kQuick) {
        line = EnergometerCreateLine(1, 1, meter.Path(), options);
        return line;
    }

    int AddMeter(std::array<std::uint32_t, 3> masks = {0, kVoltaBit, kMonthBit}, const char* password = "777777") {
        return EnergometerCreateDevice(line, 4, kAddress, password, masks.data());
    }

    EnergometerDeviceData Data() const {
        EnergometerDeviceData data{};
        EXPECT_EQ(EnergometerGetDeviceData(line, 0, WritableBytesOf(data)), sizeof data);
        return data;
    }

    bool WaitForVolta(bool good) const {
        return WaitUntil([&] { return ((Data().valid[1] & kVoltaBit) != 0) == good; });
    }

    static constexpr SerialLineOptions kQuick{.baudRate = 9600,
                                              .dataBits = 7,
                                              .parity = 'E',
                                              .stopBits = 1,
                                              .firstByteTimeout = 150,
                                              .lastByteTimeout = 20,
                                              .retryCount = 1,
                                              .scanDelay = 10};

    LogCapture log{kLogDump};
    ScopedVariable quickRetry{"VELMORA_RETRY_MS", "10"};
    ScriptedPty meter;
    int line = -1;
};

TEST_F(Energometer, SignsOnAsksOnlyTheChosenParametersAndStoresWhatCame) {
    ASSERT_GE(Open(), 0);
    ASSERT_EQ(AddMeter(), 0);
    ASSERT_TRUE(WaitUntil([&] { return meter.TimesReceived(Hex(kBreak)) >= 2; }));

    // The month row forces the clock; everything else is skipped, and the break ends the pass.
    const std::string pass =
        StrPrintf("%s %s %s %s %s %s %s %s", kSignOn, kProgramming, kPassword, kTime, kDate, kVolta, kMonth, kBreak);
    EXPECT_THAT(HexText(meter.Received()), testing::StartsWith(pass + " " + pass));

    const EnergometerDeviceData data = Data();
    EXPECT_EQ(data.valid[0], 0x3U);
    EXPECT_EQ(data.valid[1], kVoltaBit);
    EXPECT_EQ(data.valid[2], kMonthBit);
    EXPECT_EQ(FieldAt<std::int32_t>(data, 20), 123045);
    EXPECT_EQ(FieldAt<std::int32_t>(data, 24), 10320);
    const double readAt = data.timeReadAt;  // a packed field, so a copy
    EXPECT_GT(readAt, 40000.0);
    EXPECT_EQ(FieldAt<float>(data, 160), 220.5F);
    EXPECT_EQ(FieldAt<float>(data, 168), 222.5F);
    EXPECT_EQ(FieldAt<float>(data, 656), 1.5F);
    EXPECT_EQ(FieldAt<float>(data, 676), 6.5F);
    EXPECT_TRUE(log.WaitFor("Identification, manufacturer \"XYZ\", model \"CE303\""));
    EXPECT_TRUE(log.WaitFor("Device 25 is online"));
    EXPECT_THAT(log.Text(), testing::Not(testing::HasSubstr("777777")));
    EXPECT_THAT(log.Text(), testing::HasSubstr("Write 14 bytes: <SOH>P1<STX>(******)<ETX><21>"));
}

TEST_F(Energometer, BadAnswersClearOnlyTheirRowSilenceClearsAllAndTheMeterRecovers) {
    SerialLineOptions slow = kQuick;
    slow.scanDelay = 400;  // so that the state between two passes lasts
    ASSERT_GE(Open(slow), 0);
    ASSERT_EQ(AddMeter(), 0);
    ASSERT_TRUE(WaitForVolta(true));

    struct Case {
        std::string_view answer;
        std::uint32_t clockBits;  // what stays of word 0
    };
    // A wrong BCC, which is never taken and so is silence; a refusal, a cut answer, another parameter's answer;
    // silence.
    for (const auto& [answer, clockBits] :
         {Case{"02 56 4F 4C 54 41 28 32 32 30 2E 35 29 0D 0A 03 00", 0}, Case{kVoltaRefused, 0x3},
          Case{"02 56 4F 4C 54 41 28 32 32 30 2E", 0x3}, Case{kTimeAnswer, 0x3}, Case{"", 0}}) {
        meter.On(Hex(kVolta), Hex(answer));
        EXPECT_TRUE(WaitUntil([&] {
            const EnergometerDeviceData data = Data();
            return (data.valid[1] & kVoltaBit) == 0 && data.valid[0] == clockBits &&
                   FieldAt<float>(data, 160) == 220.5F;
        })) << answer;
        meter.On(Hex(kVolta), Hex(kVoltaAnswer));
        ASSERT_TRUE(WaitForVolta(true)) << answer;
    }
    EXPECT_TRUE(log.WaitFor("Invalid response BCC (read 17 bytes)"));
    EXPECT_TRUE(log.WaitFor("Param is not suported or invalid value format"));
    EXPECT_TRUE(log.WaitFor("Device 25 is offline"));

    // A wrong password ends the pass with the break, and nothing is good.
    meter.On(Hex(kPassword), Hex("15"));
    EXPECT_TRUE(WaitUntil([&] {
        const EnergometerDeviceData data = Data();
        return data.valid[0] == 0 && data.valid[1] == 0 && data.valid[2] == 0;
    }));
    EXPECT_TRUE(log.WaitFor("Invalid password"));
    const std::size_t breaks = meter.TimesReceived(Hex(kBreak));
    ASSERT_TRUE(WaitUntil([&] { return meter.TimesReceived(Hex(kBreak)) > breaks + 1; }));
    const std::string received = HexText(meter.Received());
    const std::string afterPassword = StrPrintf("%s %s %s", kPassword, kBreak, kSignOn);
    EXPECT_THAT(received, testing::HasSubstr(afterPassword));
}

TEST_F(Energometer, WithoutTheMetersDateTheDayAndMonthRowsAreNotSent) {
    meter.On(Hex(kDate), Hex("02 44 41 54 45 5F 28 30 38 2E 30 31 2E 30 33 2E 32 30 29 0D 0A 03 00"));
    ASSERT_GE(Open(), 0);
    ASSERT_EQ(AddMeter({0, 0, kMonthBit}), 0);
    ASSERT_TRUE(WaitUntil([&] { return meter.TimesReceived(Hex(kBreak)) >= 2; }));
    EXPECT_EQ(meter.TimesReceived(Hex(kMonth)), 0U);
    EXPECT_GE(meter.TimesReceived(Hex(kTime)), 1U);
}

TEST(EnergometerBcc, ASevenBitLineComparesTheLowSevenBitsOnly) {
    const LineLog log{"test"};
    // The VOLTA answer's sum is A9h.
    const std::string body{kVoltaAnswer.substr(0, kVoltaAnswer.size() - 2)};
    for (const auto& [dataBits, bcc, taken] :
         {std::tuple{7, "29", true}, {7, "A9", true}, {8, "A9", true}, {8, "29", false}, {7, "28", false}}) {
        Bytes frame = Hex(body + bcc);
        const SerialLineOptions options{.dataBits = static_cast<std::int8_t>(dataBits)};
        EXPECT_EQ(!ce303::CheckAnswer(frame, options, log).empty(), taken) << dataBits << " " << bcc;
    }
}

TEST(EnergometerDates, TheRowsBeforeTheMetersDate) {
    struct Case {
        int date;
        std::string_view day;
        std::string_view month;
    };
    for (const auto& [date, day, month] :
         {Case{10320, "29.2.20", "2.20"}, Case{10121, "31.12.20", "12.20"}, Case{10321, "28.2.21", "2.21"},
          Case{10100, "31.12.99", "12.99"}, Case{150699, "14.6.99", "5.99"}}) {
        EXPECT_EQ(ce303::PreviousDay(date), std::string{day}) << date;
        EXPECT_EQ(ce303::PreviousMonth(date), std::string{month}) << date;
    }
    EXPECT_EQ(ce303::PreviousDay(320), std::nullopt);
    EXPECT_EQ(ce303::IntegerOf("08.01.03.20", EnergometerValue::Date), std::nullopt);
    EXPECT_EQ(ce303::IntegerOf("07.01.03.00", EnergometerValue::Date), std::nullopt);
    EXPECT_EQ(ce303::IntegerOf("24:00:00", EnergometerValue::Time), std::nullopt);
    EXPECT_EQ(ce303::IntegerOf("23:59:59", EnergometerValue::Time), 235959);
}

TEST_F(Energometer, AddressZeroSignsOnWithoutDigitsAndDeletingALineMidReadReturnsAtOnce) {
    meter.On(Hex("2F 3F 21 0D 0A"), {});
    SerialLineOptions patient = kQuick;
    patient.firstByteTimeout = 600'000;
    ASSERT_GE(Open(patient), 0);
    const std::uint32_t masks[3] = {};
    ASSERT_EQ(EnergometerCreateDevice(line, 0, 0, "", masks), 0);
    ASSERT_TRUE(WaitUntil([&] { return meter.TimesReceived(Hex("2F 3F 21 0D 0A")) == 1; }));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(EnergometerDeleteLine(line), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds{60});
    line = -1;
}

TEST_F(Energometer, DevicesLinesAndOptions) {
    ASSERT_GE(Open(), 0);
    EXPECT_EQ(EnergometerCreateLine(1, 2, "other", kQuick), -1);
    EXPECT_EQ(EnergometerCreateDevice(line, 0, -1, "", std::array<std::uint32_t, 3>{}.data()), -1);
    EXPECT_EQ(EnergometerCreateDevice(line, 0, 1, nullptr, std::array<std::uint32_t, 3>{}.data()), -1);
    EXPECT_EQ(EnergometerCreateDevice(line, 0, 1, "", nullptr), -1);
    EXPECT_EQ(AddMeter(), 0);
    EXPECT_EQ(AddMeter(), 0);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kEEXIST));
    EXPECT_EQ(EnergometerSetDeviceParamMask(line, 0, nullptr), -1);
    EXPECT_EQ(EnergometerSetDeviceParamMask(line, 1, std::array<std::uint32_t, 3>{}.data()), -1);
    std::array<std::byte, 8> small{};
    EXPECT_EQ(EnergometerGetDeviceData(line, 0, small), 8);

    SerialLineOptions options{.scanDelay = 5};
    EXPECT_EQ(EnergometerCheckLineOptions({}, options), 0);
    EXPECT_EQ(options, (SerialLineOptions{.baudRate = 9600,
                                          .dataBits = 7,
                                          .parity = 'E',
                                          .stopBits = 1,
                                          .firstByteTimeout = 3500,
                                          .lastByteTimeout = 200,
                                          .retryCount = 3,
                                          .scanDelay = 4000}));
}

}  // namespace
}  // namespace velmora
