#include "drivers/field/iec60870/tests/lines.h"

namespace velmora::iec60870 {
namespace {

constexpr std::string_view kOneBit = "01 01 03 00 01 00 05 00 00 01";

struct IecTcpMaster : testing::Test, ScriptedMaster {
    void Set(std::int32_t IecLineOptions::*option, int value) {
        options.*option = value;
        Iec870cSetLineOptions(master.line, options);
    }

    IecLineOptions options = PatientOptions(IecLineType::Tcp);
};

TEST_F(IecTcpMaster, StoresOnlyWholeAsdusOfKnownTypesFromKnownStations) {
    const LogCapture log{kLogDump};
    wire.SendAsdu("0D 05 03 00 01 00 90 01 00 00 00 1C 41 00");  // five announced, one there
    wire.SendAsdu("01 85 14 00 01 00 0A 00 00 81 00");
    wire.SendAsdu("01 02 14 00 01 00 0A 00 00 81 0B 00 00 00");
    wire.SendAsdu("0F 01 03 00 01 00 05 00 00 01 00 00 00 00");
    wire.SendAsdu("01 01 03 00 02 00 05 00 00 01");
    wire.SendAsdu("23 01 03 00 01 00 01 00 80 FF FF 10" + std::string{kSampleTag});
    wire.SendAsdu("2D 01 47 00 01 00 09 00 00 81");
    wire.SendAsdu("01 82 14 00 01 00 0A 00 00 81 00");

    const IecObjects objects = master.Take(6);
    std::vector<std::string> texts;
    for (const IecInfoObject& o : objects) {
        texts.push_back(StrPrintf("%d at %d = %g, %d %d", o.typeId, o.objectAddress, o.value, o.status, o.select));
    }
    ASSERT_THAT(texts,
                testing::ElementsAre("1 at 10 = 1, 131072 0", "1 at 11 = 0, 0 0", "35 at 8388609 = 65535, 262144 0",
                                     "45 at 9 = 1, -7 1", "1 at 10 = 1, 131072 0", "1 at 11 = 0, 0 0"));
    EXPECT_EQ(DtCompareDateTime(objects[2].time, kSampleTime), 0);
    EXPECT_TRUE(master.IsOnline());
    EXPECT_THAT(log.Text(), testing::HasSubstr("Packet is too short (14 bytes) for 5 objects, ignored"));
    EXPECT_THAT(log.Text(), testing::HasSubstr("Packet is too short (11 bytes) for 5 objects, ignored"));
}

TEST_F(IecTcpMaster, ConfirmsAfterWFramesOrAfterT2) {
    for (int i = 0; i < 9; ++i) wire.SendAsdu(kOneBit);
    EXPECT_EQ(wire.Next(), "68 04 01 00 10 00");
    EXPECT_TRUE(wire.IsQuiet());
    Set(&IecLineOptions::t2, 50);
    EXPECT_EQ(wire.Next(), "68 04 01 00 12 00");
}

TEST_F(IecTcpMaster, SteadyDataDoNotPutOffTheConfirmation) {
    Set(&IecLineOptions::w, 32767);
    Set(&IecLineOptions::t2, 200);
    EXPECT_TRUE(WaitUntil([&] {
        wire.SendAsdu(kOneBit);
        master.Take(1);
        return !wire.IsQuiet();
    }));
}

TEST_F(IecTcpMaster, SilentStationIsTestedDroppedAndCalledAgain) {
    wire.SendAsdu(kOneBit);
    master.Take(1);
    Set(&IecLineOptions::t3, 50);
    EXPECT_EQ(wire.Next(), kTestActFrame);
    Set(&IecLineOptions::t1, 50);
    EXPECT_EQ(wire.Next(), Wire::kClosed);

    Wire again{listener};
    EXPECT_EQ(again.Next(), kStartActFrame);
    EXPECT_FALSE(master.IsOnline());
    EXPECT_EQ(master.Command({45, 1, 5, 0, 1}), -1);
}

TEST(IecTcpMasterStart, StationThatDoesNotConfirmTheStartIsDroppedAfterT1) {
    const LogCapture log{kLogWarning};
    const ListeningSocket listener = ListeningSocket::Listen({kAnyAddress, kStandardPort});
    IecLineOptions options = PatientOptions(IecLineType::Tcp);
    options.t1 = 50;
    const TestMaster master{IecLineType::Tcp, "127.0.0.1", options};
    Wire wire{listener};
    EXPECT_EQ(wire.Next(), kStartActFrame);
    EXPECT_EQ(wire.Next(), Wire::kClosed);
    EXPECT_THAT(log.Text(), testing::HasSubstr("Server t1 timeout (50 ms)"));

    Wire again{listener};
    EXPECT_EQ(again.Next(), kStartActFrame);
    again.Send(kStartConFrame);
    EXPECT_TRUE(again.IsQuiet());
}

TEST(IecTcpMasterStart, CommandThatCannotBeSentFailsAndSaysSo) {
    const LogCapture log{kLogWarning};
    const auto dropped = [&] {
        std::string text = log.Text();
        int count = 0;
        for (std::size_t at = 0; (at = text.find("Command dropped due to data transfer is disabled", at)) != text.npos;
             ++at) {
            ++count;
        }
        return count;
    };
    const TestMaster master{IecLineType::Tcp, "127.0.0.1", PatientOptions(IecLineType::Tcp)};
    EXPECT_EQ(master.Command({45, 1, 5, 0, 1}), -1);  // nobody listens
    EXPECT_EQ(dropped(), 1);

    const ListeningSocket listener = ListeningSocket::Listen({kAnyAddress, kStandardPort});
    Wire wire{listener};
    EXPECT_EQ(wire.Next(), kStartActFrame);
    EXPECT_EQ(master.Command({45, 1, 5, 0, 1}), -1);
    EXPECT_EQ(dropped(), 2);
}

TEST_F(IecTcpMaster, SendsRequestsAndCommandsThatItCanCode) {
    Iec870cAsyncCmd(master.line, master.device, 3);
    EXPECT_EQ(wire.Next(), "64 01 06 00 01 00 00 00 00 17");
    EXPECT_EQ(master.Command({47, 1, 5}), -1);
    EXPECT_EQ(master.Command({46, 1, 5, 0, 1}, kShortPulse, 1), 0);
    EXPECT_EQ(HexText(wire.NextFrame()), "68 0E 02 00 00 00 2E 01 06 00 01 00 05 00 00 86");
}

TEST_F(IecTcpMaster, StopsTheStationUntilTheTaskHasTakenItsData) {
    Set(&IecLineOptions::w, 100);
    const std::string full = "01 FF 03 00 01 00 01 00 00" + std::string(2 * 127, '0');
    for (int i = 0; i < 10; ++i) wire.SendAsdu(full);
    EXPECT_EQ(wire.Next(), kStopActFrame);
    wire.Send(kStopConFrame);
    EXPECT_TRUE(wire.IsQuiet());
    master.Take(100);
    EXPECT_EQ(wire.Next(), kStartActFrame);
}

TEST_F(IecTcpMaster, SequenceNumbersWrapButMayNotSkip) {
    for (int sent = 8; sent <= 33000; sent += 8) {
        for (int i = 0; i < 8; ++i) wire.SendAsdu("01 00 03 00 01 00 05 00 00");
        ASSERT_EQ(wire.Next(), StrPrintf("68 04 01 00 %02X %02X", sent * 2 % 256, sent * 2 / 256 % 256));
    }
    wire.Send("68 0E 00 00 00 00" + std::string{kOneBit});
    EXPECT_EQ(wire.Next(), Wire::kClosed);
}

}  // namespace
}  // namespace velmora::iec60870
