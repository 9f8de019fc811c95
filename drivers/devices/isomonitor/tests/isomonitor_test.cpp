// The monitor's messages read alone, and the driver listening to a scripted monitor whose bytes are written out.
#include <gmock/gmock.h>

#include <optional>

#include "core/errors/errors.h"
#include "drivers/devices/isomonitor/isomonitor.h"
#include "drivers/devices/isomonitor/message.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/scripted_pty.h"
#include "tests/support/wait_until.h"

namespace velmora {
namespace {

using isomonitor::MessageStream;
using isomonitor::ParseMessage;
using testing::HasSubstr;

// STX SI "150" SI "100" SI "50" SI "1" SI "2" SI "0" SI ETX LF CR
constexpr std::string_view kGood = "02 0F 31 35 30 0F 31 30 30 0F 35 30 0F 31 0F 32 0F 30 0F 03 0A 0D";

TEST(IsomonitorMessage, AGoodMessageGivesEveryReading) {
    const LineLog log{"ttyS0"};
    const std::optional<IrdhLineData> data = ParseMessage(Hex(kGood), log);
    ASSERT_TRUE(data);
    EXPECT_EQ(+data->online, 1);
    EXPECT_EQ(+data->value, 150);
    EXPECT_EQ(+data->threshold1, 100);
    EXPECT_EQ(+data->threshold2, 50);
    EXPECT_EQ(+data->k1, 1);
    EXPECT_EQ(+data->k2, 0);
    EXPECT_EQ(+data->alarm1, 0);
    EXPECT_EQ(+data->alarm2, 1);
    EXPECT_EQ(+data->measurement, '0');
}

TEST(IsomonitorMessage, FaultyMessagesAreRefusedWithTheirReason) {
    struct Case {
        std::string_view bytes;
        std::string_view reason;
    };
    const Case cases[] = {
        {"02 0F 31 0F 03 0A 0D", "Message length to smoll 7"},
        {"0F 0F 31 35 30 0F 31 30 30 0F 35 30 0F 31 0F 32 0F 30 0F 03 0A 0D", "Error start or end message"},
        {"02 0F 31 35 30 0F 31 30 30 0F 35 30 0F 34 0F 32 0F 30 0F 03 0A 0D", "0x34 - illegal value for K1 K2 state"},
        {"02 0F 31 35 30 0F 31 30 30 0F 35 30 0F 31 0F 34 0F 30 0F 03 0A 0D",
         "0x34 - illegal value for Alarm1 Alarm2 state"},
        {"02 0F 31 35 30 0F 31 30 30 0F 35 30 0F 31 0F 32 0F 33 0F 03 0A 0D", "0x33 - illegal value for AC DC+ DC-"},
        {"02 0F 31 2D 30 0F 31 30 30 0F 35 30 0F 31 0F 32 0F 30 0F 03 0A 0D",
         "1-0 - illegal string for measuring value"},
        {"02 0F 31 35 30 0F 31 30 30 0F 0F 31 0F 32 0F 30 0F 30 0F 03 0A 0D", " - illegal string for threshold 2"},
        {"02 0F 31 35 30 0F 31 30 30 0F 35 30 0F 31 0F 32 0F 30 30 30 03 0A 0D", "Error start or end message"},
        {"02 0F 31 35 30 0F 31 30 30 0F 35 30 0F 31 0F 32 0F 03 0A 0D", "Unexpected message (AC DC+ DC-)"},
    };
    for (const Case& faulty : cases) {
        const LogCapture log{kLogDataError};
        EXPECT_FALSE(ParseMessage(Hex(faulty.bytes), LineLog{"ttyS0"})) << faulty.bytes;
        EXPECT_THAT(log.Text(), HasSubstr(faulty.reason)) << faulty.bytes;
    }
}

TEST(IsomonitorMessage, TheStreamJoinsPiecesAndSkipsNoiseBeforeAMessage) {
    const Bytes whole = Hex(kGood);
    MessageStream stream;
    stream.Feed(Hex("55 AA"));
    stream.Feed(ByteView{whole}.first(5));
    EXPECT_TRUE(stream.Next().empty());
    stream.Feed(ByteView{whole}.subspan(5));
    stream.Feed(whole);
    EXPECT_EQ(HexText(stream.Next()), HexText(whole));
    EXPECT_EQ(HexText(stream.Next()), HexText(whole));
    EXPECT_TRUE(stream.Next().empty());

    const Bytes endless(3 * MessageStream::kCapacity, std::byte{'7'});
    stream.Feed(endless);
    stream.Feed(whole);
    EXPECT_EQ(HexText(stream.Next()), HexText(whole)) << "a bounded buffer keeps the latest bytes";
}

class Isomonitor : public testing::Test {
protected:
    ~Isomonitor() override { IrdhDeleteLine(line); }

    int Open(std::int32_t dataSilence = 0, std::int32_t lineSilence = 0) {
        IrdhLineOptions options{.inactivityTimeData = dataSilence, .inactivityTimeLine = lineSilence};
        IrdhCheckLineOptions("", options);
        line = IrdhCreateLine(1, monitor.Path(), options);
        return line;
    }

    IrdhLineData Data() const {
        IrdhLineData data{};
        EXPECT_EQ(IrdhGetLineData(line, WritableBytesOf(data)), 0);
        return data;
    }

    ScriptedPty monitor;
    int line = -1;
};

TEST_F(Isomonitor, AMessageInPiecesComesOnlineAndDataSilenceTakesItOffline) {
    const LogCapture log;
    ASSERT_GE(Open(300), 0);
    ASSERT_TRUE(WaitUntil([&] { return IrdhGetLineState(line) == 1; }));
    const Bytes message = Hex(kGood);
    monitor.Send(ByteView{message}.first(7));
    monitor.Send(ByteView{message}.subspan(7));
    ASSERT_TRUE(WaitUntil([&] { return +Data().online == 1; }));
    EXPECT_EQ(+Data().value, 150);
    EXPECT_TRUE(log.WaitFor("device ISOMONITOR online"));

    // Noise is no sign of life.
    int polls = 0;
    EXPECT_TRUE(WaitUntil([&] {
        if (polls++ % 10 == 0) monitor.Send(Hex("31 32 33"));
        return +Data().online == 0;
    }));
    EXPECT_TRUE(log.WaitFor("device ISOMONITOR offline"));
    EXPECT_EQ(+Data().value, 150) << "the readings stay";
    EXPECT_TRUE(monitor.Received().empty()) << "the driver never writes";
}

TEST_F(Isomonitor, WithoutADataSilenceAQuietMonitorStaysOnline) {
    ASSERT_GE(Open(0), 0);
    ASSERT_TRUE(WaitUntil([&] { return IrdhGetLineState(line) == 1; }));
    monitor.Send(Hex(kGood));
    ASSERT_TRUE(WaitUntil([&] { return +Data().online == 1; }));
    const Deadline later{std::chrono::milliseconds{400}};
    while (!later.Passed()) EXPECT_EQ(+Data().online, 1);
}

TEST_F(Isomonitor, LineSilenceOpensThePortAnew) {
    {
        const LogCapture log{kLogDebug};
        ASSERT_GE(Open(0, 200), 0);
        EXPECT_TRUE(log.WaitFor("Reopening port"));
        EXPECT_TRUE(log.WaitFor("Port reopened"));
    }
    // A routine reopen tells of the close only at debug level; a whole one lies between two reopens.
    const LogCapture log{kLogRuntime};
    ASSERT_TRUE(WaitUntil([&] {
        const std::string told = log.Text();
        const std::size_t first = told.find("Port reopened");
        return first != std::string::npos && told.find("Port reopened", first + 1) != std::string::npos;
    }));
    EXPECT_THAT(log.Text(), testing::Not(HasSubstr("Port closed"))) << log.Text();
}

// The line reopens its port every pass here, and new options that come during the pause between closing and opening
// must not be lost: once they arrive, the line stays open.
TEST_F(Isomonitor, NewOptionsAreTakenOnceAndToldOnceAlsoWhileThePortIsReopened) {
    const LogCapture log{kLogDebug};
    ASSERT_GE(Open(0, 1), 0);
    ASSERT_TRUE(log.WaitFor("Port reopened"));
    IrdhLineOptions quiet{.inactivityTimeLine = 0};
    IrdhCheckLineOptions("", quiet);
    ASSERT_EQ(IrdhSetLineOptions(line, quiet), 0);
    ASSERT_TRUE(log.WaitFor("Updating port options, 9600/8-N-1, FBT 500, InactivityData 0, InacticvitiLine 0"));
    const std::string told = log.Text();
    std::size_t updates = 0;
    for (std::size_t at = told.find("Updating port options"); at != std::string::npos;
         at = told.find("Updating port options", at + 1)) {
        ++updates;
    }
    EXPECT_EQ(updates, 1U) << told;
}

TEST(IsomonitorPort, AReadErrorIsToldAndClosesThePort) {
    const LogCapture log;
    std::optional<ScriptedPty> monitor{std::in_place};
    IrdhLineOptions options{};
    IrdhCheckLineOptions("", options);
    const int line = IrdhCreateLine(1, monitor->Path(), options);
    ASSERT_GE(line, 0);
    ASSERT_TRUE(WaitUntil([&] { return IrdhGetLineState(line) == 1; }));
    monitor.reset();
    EXPECT_TRUE(log.WaitFor("Unexpected read error. Error code")) << log.Text();
    EXPECT_TRUE(WaitUntil([&] { return IrdhGetLineState(line) == 0; }));
    EXPECT_EQ(IrdhDeleteLine(line), 0);
}

TEST_F(Isomonitor, LinesNeedANameAndAreKnownByIt) {
    EXPECT_EQ(IrdhCreateLine(1, "", {}), -1);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kEINVAL));
    ASSERT_GE(Open(), 0);
    EXPECT_EQ(IrdhCreateLine(1, monitor.Path(), {}), line);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kEEXIST));
    EXPECT_STREQ(IrdhGetLineAddr(line), monitor.Path().c_str());
    std::byte small[8];
    EXPECT_EQ(IrdhGetLineData(line, small), -1);
    EXPECT_EQ(IrdhGetLineAddr(line + 1), nullptr);
    EXPECT_EQ(IrdhGetLineState(line + 1), -1);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kEINVAL));
}

TEST(IsomonitorOptions, CheckFillsTheDefaults) {
    IrdhLineOptions options{.inactivityTimeData = -5, .inactivityTimeLine = -1};
    EXPECT_EQ(IrdhCheckLineOptions("", options), 0);
    EXPECT_EQ(options.serial, (SerialLineOptions{.baudRate = 9600,
                                                 .dataBits = 8,
                                                 .parity = 'N',
                                                 .stopBits = 1,
                                                 .firstByteTimeout = 500,
                                                 .lastByteTimeout = 100}));
    EXPECT_EQ(options.inactivityTimeData, 0);
    EXPECT_EQ(options.inactivityTimeLine, 0);
}

}  // namespace
}  // namespace velmora
