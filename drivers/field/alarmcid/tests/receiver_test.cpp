// The receiver's messages as literal bytes on a pty, and the codec by a table.
#include <gmock/gmock.h>

#include <array>

#include <fcntl.h>
#include <termios.h>

#include "drivers/common/line_loops.h"
#include "drivers/field/alarmcid/alarmcid.h"
#include "drivers/field/alarmcid/message.h"
#include "tests/support/log_capture.h"
#include "tests/support/scripted_pty.h"

namespace velmora::alarmcid {
namespace {

constexpr char kEndOfFile = '\x04';

struct Case {
    std::string_view bytes;
    Verdict verdict;
    std::int32_t number = 0;
};

const Case kCases[] = {
    {"", Verdict::Nothing},
    {"P11310100", Verdict::TooShort},
    {"P11310100300\r\n", Verdict::BadChecksum},
    {"P4013020086c\r\n", Verdict::Accepted, 401302008},  // lower-case checksum digits
    {"P11310100360\r\n", Verdict::Accepted, 113101003},
    {"P40130200561\r\n", Verdict::Accepted, 401302005},
    {"xxP11310100360\r\nP", Verdict::Accepted, 113101003},  // bytes before the P are skipped
    {"P11310100360\n\r", Verdict::BadEnd},
    {"xxxxxxxxxxxxxx", Verdict::NoStart},
    {"P11310A00310\r\n", Verdict::BadFormat},
};

TEST(ContactIdMessage, IsCheckedByStartEndChecksumAndDigits) {
    for (const Case& test : kCases) {
        const MessageCheck check = CheckMessage(AsBytes(test.bytes));
        EXPECT_EQ(check.verdict, test.verdict) << test.bytes;
        EXPECT_EQ(check.number, test.number) << test.bytes;
    }
}

TEST(ContactIdMessage, DecodesTheFourParts) {
    std::int32_t type = 0, code = 0, group = 0, zone = 0;
    AlarmcidDecodeMsg(313101003, type, code, group, zone);
    EXPECT_THAT((std::array{type, code, group, zone}), testing::ElementsAre(3, 131, 1, 3));
}

std::string WithChecksum(std::string_view digits) {
    std::string message = "P" + std::string{digits};
    unsigned sum = 0;
    for (const char c : message) sum ^= static_cast<unsigned char>(c);
    return message + StrPrintf("%02X", sum) + "\r\n";
}

class ReceiverLine : public testing::Test {
protected:
    void SetUp() override {
        setenv("VELMORA_RETRY_MS", "50", 1);
        SerialLineOptions options{.firstByteTimeout = 400, .lastByteTimeout = 30};
        AlarmcidCheckLineOptions(0, 1, options);
        line = AlarmcidCreateLine(0, 1, kAlarmcidFormatContactId, pty.Path(), options);
        ASSERT_GE(line, 0);
        ASSERT_TRUE(WaitUntil([&] { return AlarmcidGetLineState(line) == 1; }));
    }
    void TearDown() override { AlarmcidDeleteLine(line); }

    std::vector<std::int32_t> Take(std::size_t most) const {
        std::vector<std::int32_t> events(most);
        const int taken = AlarmcidGetLineData(line, events);
        events.resize(std::max(taken, 0));
        return events;
    }

    LogCapture log;
    Pty pty;
    int line = -1;
};

// The test turns the port's terminal canonical behind the driver's back, so that an end-of-file character makes its
// read fail; the port opens again as before, and must not be tried again at once.
TEST(ReceiverPort, ThatFailsAReadIsOpenedAgainOnlyAfterAPause) {
    const LogCapture log{kLogDump};
    const Pty pty;
    SerialLineOptions options{.firstByteTimeout = 400, .lastByteTimeout = 30};
    AlarmcidCheckLineOptions(0, 1, options);
    const int line = AlarmcidCreateLine(0, 1, kAlarmcidFormatContactId, pty.Path(), options);
    ASSERT_GE(line, 0);
    const auto opened = [&] {
        const std::string text = log.Text();
        int count = 0;
        for (std::size_t at = 0; (at = text.find("Port opened", at)) != text.npos; ++at) ++count;
        return count;
    };
    ASSERT_TRUE(WaitUntil([&] { return opened() == 1; }));

    const Descriptor terminal{::open(pty.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)};
    termios settings{};
    ASSERT_EQ(::tcgetattr(terminal.Fd(), &settings), 0);
    settings.c_lflag |= ICANON;
    settings.c_cc[VEOF] = kEndOfFile;
    ASSERT_EQ(::tcsetattr(terminal.Fd(), TCSANOW, &settings), 0);
    const auto failed = std::chrono::steady_clock::now();
    pty.Write(std::string_view{&kEndOfFile, 1});

    ASSERT_TRUE(WaitUntil([&] { return opened() == 2; })) << log.Text();
    EXPECT_GE(std::chrono::steady_clock::now() - failed, kPauseAfterFailure);
    EXPECT_THAT(log.Text(), testing::HasSubstr("Port closed"));
    AlarmcidDeleteLine(line);
}

TEST_F(ReceiverLine, OpeningAndUpdatingThePortAreToldApart) {
    EXPECT_TRUE(log.WaitFor("Opening port, 9600/8-N-1, FBT 400, LBT 30\n")) << log.Text();
    SerialLineOptions options{.firstByteTimeout = 400, .lastByteTimeout = 40};
    AlarmcidCheckLineOptions(0, 1, options);
    ASSERT_EQ(AlarmcidSetLineOptions(line, options), 0);
    EXPECT_TRUE(log.WaitFor("Updating port options, 9600/8-N-1, LBT 40\n")) << log.Text();
}

TEST_F(ReceiverLine, AcknowledgesEventsAndHandsThemOverOldestFirst) {
    EXPECT_EQ(Take(4).size(), 0u);
    EXPECT_EQ(AlarmcidGetLineData(line, std::span<std::int32_t>{}), -1) << "offline at the start";
    for (const std::string_view digits : {"401302005", "301302005", "313101003", "318101004", "400100001"}) {
        pty.Write(WithChecksum(digits));
        EXPECT_EQ(pty.ReadText(4), kAcknowledgement);
    }
    EXPECT_THAT(Take(2), testing::ElementsAre(401302005, 301302005));
    EXPECT_THAT(Take(8), testing::ElementsAre(313101003, 318101004, 400100001));
    EXPECT_EQ(AlarmcidGetLineData(line, std::span<std::int32_t>{}), 0) << "online";
}

TEST_F(ReceiverLine, TestReportsKeepTheLineOnlineWithoutAnEventAndSilenceEndsIt) {
    pty.Write(WithChecksum("160201000"));
    EXPECT_TRUE(WaitUntil([&] { return AlarmcidGetLineData(line, std::span<std::int32_t>{}) == 0; }));
    EXPECT_EQ(pty.ReadText(4, std::chrono::milliseconds{200}), "") << "a test report is not acknowledged";
    EXPECT_TRUE(WaitUntil([&] { return AlarmcidGetLineData(line, std::span<std::int32_t>{}) == -1; }));
}

TEST_F(ReceiverLine, AFaultyMessageIsNeitherStoredNorAcknowledgedAndAFullBufferDelays) {
    pty.Write("P40130200562\r\n");
    EXPECT_EQ(pty.ReadText(4, std::chrono::milliseconds{300}), "");
    for (int i = 0; i < kAlarmcidEventBuffer; ++i) {
        pty.Write(WithChecksum(StrPrintf("4%08d", i)));
        ASSERT_EQ(pty.ReadText(4), kAcknowledgement) << i;
    }
    pty.Write(WithChecksum("400000999"));
    EXPECT_EQ(pty.ReadText(4, std::chrono::milliseconds{300}), "") << "no room";
    EXPECT_EQ(Take(kAlarmcidEventBuffer + 1).size(), static_cast<std::size_t>(kAlarmcidEventBuffer));
}

}  // namespace
}  // namespace velmora::alarmcid
