// The bus frames read and written alone, and the port image shared between a line that works it and one that only
// attaches to it.
#include <gmock/gmock.h>

#include "core/errors/errors.h"
#include "drivers/devices/kmunit/bus_frames.h"
#include "drivers/devices/kmunit/kmunit.h"
#include "drivers/devices/kmunit/port_image.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/scripted_pty.h"
#include "tests/support/wait_until.h"

namespace velmora {
namespace {

using namespace kmunit;

const LineLog kLog{"bus"};

TEST(KmunitFrames, GetIdAsksEverySlotInGroupsAndLeavesTheSixteenthPositionEmpty) {
    const Transaction getId{.command = BusCommand::GetId,
                            .device = 1,
                            .groupSize = 2,
                            .registers = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
    const Bytes frame = BuildFrame(getId);
    ASSERT_EQ(frame.size(), 288U);
    EXPECT_EQ(
        HexText(ByteView{frame}.first(36)),
        HexText(
            Hex("1100 1200  1154 1254  1100 1200  1100 1200  1100 1200  1100 1200  1100 1200  1100 1200  1100 1200")));
    EXPECT_EQ(HexText(ByteView{frame}.last(4)), "1F 00 10 00") << "card 16 carries card number 0";
}

TEST(KmunitFrames, WriteSendsEachRegisterTwiceAndClosesWithTheCardsAddress) {
    Transaction write{.command = BusCommand::Write, .device = 2, .groupSize = 1};
    write.registers[1] = 1;
    write.output[1][0] = 0x34;
    write.output[1][1] = 0x12;
    EXPECT_EQ(HexText(BuildFrame(write)), HexText(Hex("2200 2218 2255 2255 2234 2234 2212 2212 2200")));
}

TEST(KmunitFrames, RepliesAreCheckedCardByCard) {
    Transaction read{.command = BusCommand::Read, .device = 1, .groupSize = 2};
    read.registers[0] = 1;
    read.registers[1] = 1;
    read.registers[2] = 17;  // counts as none
    struct Case {
        std::string_view reply;
        int first;
        int second;
    };
    const Case cases[] = {
        {"01 02  00 00  04 04  55 55  55 55  AB CD  AB CD  01 02  01 02", kCardOk, kCardOk},
        {"01 07  00 00  04 04  55 55  55 55  AB CD  AB CD  01 02  01 02", kCardOk, kHeaderError},
        {"01 02  00 00  04 04  55 55  55 54  AB CD  AB CD  01 02  01 02", kCardOk, kHeaderError + 4},
        {"01 02  00 00  04 04  55 55  55 55  AB CD  AA CD  01 02  01 03", kDataCheckError, kDataCheckError},
        {"01 02  00 00  04 04  55 55  55 55  AB CD  AB CD  01 02  01", kIncompleteReply, kIncompleteReply},
    };
    for (const Case& c : cases) {
        const TransactionReply reply = CheckReply(read, Hex(c.reply), kLog);
        EXPECT_EQ(reply.codes[0], c.first) << c.reply;
        EXPECT_EQ(reply.codes[1], c.second) << c.reply;
        EXPECT_EQ(reply.codes[2], c.first == kIncompleteReply ? kIncompleteReply : kNotRead) << "not asked";
    }
    const TransactionReply good = CheckReply(read, Hex(cases[0].reply), kLog);
    EXPECT_EQ(good.data[0][0], 0xAB);
    EXPECT_EQ(good.data[0][1], 0x01);
}

TEST(KmunitFrames, AWriteThatIsNotEchoedFails) {
    Transaction write{.command = BusCommand::Write, .device = 1, .groupSize = 1};
    write.registers[0] = 1;
    write.output[0] = {0x34, 0x12};
    EXPECT_EQ(CheckReply(write, Hex("01 00 18 55 55 34 34 12 12"), kLog).codes[0], kCardOk);
    EXPECT_EQ(CheckReply(write, Hex("01 00 18 55 55 35 35 12 12"), kLog).codes[0], kEchoError);
}

TEST(KmunitFrames, TheReplyTimeoutGrowsWithTheFrame) {
    EXPECT_EQ(ReplyTimeout(115200, 288, 1.5), 38 + 306);
    EXPECT_EQ(ReplyTimeout(833000, 10, 2.5), 5 + 74);
}

TEST(KmunitPorts, NamesAndListsAreTakenApart) {
    EXPECT_EQ(PortNames(" /dev/pts/3, /dev/pts/4;x", 2), (std::vector<std::string_view>{"/dev/pts/3", "/dev/pts/4"}));
    EXPECT_EQ(PortNames("a b c").size(), 3U);
    EXPECT_EQ(PortNames(std::string(70, 'x')).front().size(), 63U);
    EXPECT_EQ(FirstPortName("\tCOM1;COM2"), "COM1");
    EXPECT_THAT(PortObjectName(3, "/dev/pts/3"), testing::EndsWith("kmunit__dev_pts_3"));
    EXPECT_THAT(PortObjectName(3, "\\\\.\\COM1"), testing::EndsWith("kmunit___._COM1"));
}

class KmunitImage : public testing::Test {
protected:
    KmunitLineOptions options{.baudRate = 115200, .dataBits = 8, .parity = 'N', .stopBits = 1};
};

TEST_F(KmunitImage, ASecondLineOnAWorkedImageOnlyAttaches) {
    KmunitCheckLineOptions(0, options);
    const int worker = KmunitCreateLine(7, "/nonexistent/ttyA", options);
    ASSERT_GE(worker, 0) << _wingeterrno() << " " << LastErrorText();
    EXPECT_EQ(KmunitCreateLine(7, "/nonexistent/ttyA", options), worker);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kEEXIST));

    const int attached = KmunitCreateLine(7, "/nonexistent/ttyA /nonexistent/ttyB", options);
    ASSERT_GE(attached, 0);
    ASSERT_NE(attached, worker);
    EXPECT_EQ(KmunitGetPortShm(attached)->line, worker) << "the image is not initialised again";
    EXPECT_EQ(KmunitCreateDevice(attached, 3), 1);
    EXPECT_EQ(KmunitGetPortShm(worker)->users[2], 1) << "one image";

    cards::KmunitCardImage image{};
    EXPECT_EQ(KmunitGetCardData(worker, 3, 1, WritableBytesOf(image), 0, -1), 0);
    EXPECT_EQ(KmunitSetCardData(worker, 3, 1, BytesOf(image), 1, -1), 0) << "offline, but taken";
    image.type = 0x22;
    EXPECT_EQ(KmunitSetCardData(worker, 3, 1, BytesOf(image), 1, -1), -1) << "another card type";
    EXPECT_EQ(_wingeterrno(), _winmaperr(kENOENT));

    EXPECT_EQ(KmunitCreateDevice(worker, 3), 1);
    KmunitDeleteLine(attached);
    EXPECT_EQ(KmunitGetPortShm(worker)->users[2], 1) << "an attached line gives back only its own user";
    EXPECT_EQ(KmunitGetPortShm(worker)->line, worker) << "and does not reset the image";
    KmunitDeleteDevice(worker, 3);
    KmunitDeleteDevice(worker, 3);
    EXPECT_EQ(KmunitGetPortShm(worker)->users[2], 0) << "the count stops at 0";
    EXPECT_EQ(KmunitGetCardData(worker, 3, 1, WritableBytesOf(image), 0, -1), -1);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kENOENT)) << "no user";
    KmunitDeleteLine(worker);
    EXPECT_EQ(KmunitGetPortShm(worker), nullptr);
}

TEST_F(KmunitImage, AnAttachedLineTakesTheImageOverWhenItsWorkerIsGone) {
    KmunitCheckLineOptions(0, options);
    const int worker = KmunitCreateLine(9, "/nonexistent/ttyC", options);
    const int attached = KmunitCreateLine(9, "/nonexistent/ttyC;/nonexistent/ttyD", options);
    ASSERT_GE(attached, 0);
    KmunitCreateDevice(attached, 5);
    cards::KmunitCardImage image{};
    const auto served = [&] { return KmunitGetCardData(attached, 5, 1, WritableBytesOf(image), 0, -1) >= 0; };
    EXPECT_TRUE(served());

    KmunitDeleteLine(worker);
    EXPECT_FALSE(served()) << "nobody works the image";
    EXPECT_EQ(KmunitGetLineState(attached), 0) << "taken over, with no port open";
    EXPECT_TRUE(served()) << "its unit has its user again";
    KmunitDeleteLine(attached);
}

TEST_F(KmunitImage, DeletingALineInTheMiddleOfAReadReturnsAtOnce) {
    ScriptedPty unit;  // silent; at 1200 baud a GET ID waits almost 4 s for its reply
    options.baudRate = 1200;
    const int line = KmunitCreateLine(8, unit.Path(), options);
    ASSERT_GE(line, 0);
    KmunitCreateDevice(line, 1);
    ASSERT_TRUE(WaitUntil([&] { return unit.Received().size() >= 270; }));
    const auto start = std::chrono::steady_clock::now();
    KmunitDeleteLine(line);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds{2});
    EXPECT_EQ(KmunitGetLineState(line), 0);
}

}  // namespace
}  // namespace velmora
