#include "drivers/field/iec60870/tests/lines.h"

namespace velmora::iec60870 {
namespace {

using testing::ElementsAre;
using testing::StartsWith;

constexpr std::string_view kInterrogate = "64 01 06 00 01 00 00 00 00 14";
constexpr std::string_view kSwitchOn = "2D 01 06 00 01 00 05 00 00 01";
constexpr std::string_view kSetDelay = "6A 01 03 00 01 00 00 00 00 FA 00";

IecObjects Floats(int count, double value = 1) {
    IecObjects objects;
    for (int address = 1; address <= count; ++address) objects.push_back({13, 1, address, kSampleTime, value});
    return objects;
}

struct IecTcpStation : testing::Test {
    void SetUp() override { ASSERT_TRUE(wire.Start()); }

    void Set(std::int32_t IecLineOptions::*option, int value) {
        station.options.*option = value;
        Iec870sSetLineOptions(station.line, station.options);
    }

    LogCapture log;
    TestStation station;
    Wire wire;
};

TEST_F(IecTcpStation, NothingMovesWhileTheTransferIsStopped) {
    wire.Send(kStopActFrame);
    EXPECT_EQ(wire.Next(), kStopConFrame);
    station.Announce({{30, 1, 7, kSampleTime, 1}});
    wire.SendAsdu(kSwitchOn);
    EXPECT_TRUE(wire.IsQuiet());

    ASSERT_TRUE(wire.Start());
    EXPECT_EQ(HexText(wire.NextFrame()), "68 15 00 00 02 00 1E 01 03 00 01 00 07 00 00 01 " + std::string{kSampleTag});
    EXPECT_THAT(station.Commands(), testing::IsEmpty());
}

TEST_F(IecTcpStation, InterrogationSendsUntimedObjectsInFullFramesAndEnds) {
    IecObjects objects = Floats(31);
    objects.push_back({15, 1, 40});
    objects.push_back({30, 1, 41, kSampleTime, 1});
    station.Hold(objects);
    EXPECT_EQ(wire.Ask(kInterrogate), "64 01 07 00 01 00 00 00 00 14");
    EXPECT_THAT(wire.Next(), StartsWith("0D 1E 14 00 01 00 01 00 00 00 00 80 3F 00 02 00 00"));
    EXPECT_EQ(wire.Next(), "0D 01 14 00 01 00 1F 00 00 00 00 80 3F 00");
    EXPECT_EQ(wire.Next(), "01 01 14 00 01 00 29 00 00 01");
    EXPECT_EQ(wire.Next(), "64 01 0A 00 01 00 00 00 00 14");
    EXPECT_EQ(wire.Ask("66 01 05 00 01 00 02 00 00"), "0D 01 05 00 01 00 02 00 00 00 00 80 3F 00");
}

TEST_F(IecTcpStation, InterrogationThatWaitsNeverSendsAnOlderValueThanAChange) {
    Set(&IecLineOptions::k, 1);
    station.Hold(Floats(1));
    EXPECT_THAT(wire.Ask(kInterrogate), StartsWith("64 01 07"));
    station.Announce(Floats(1, 2));
    EXPECT_THAT(wire.Ask(kInterrogate), StartsWith("64 01 47"));
    wire.Confirm();
    EXPECT_EQ(wire.Next(), "0D 01 03 00 01 00 01 00 00 00 00 00 40 00");
    wire.Confirm();
    EXPECT_EQ(wire.Next(), "0D 01 14 00 01 00 01 00 00 00 00 00 40 00");
    EXPECT_THAT(wire.Ask("64 01 08 00 01 00 00 00 00 14"), StartsWith("64 01 09"));
    wire.Confirm();
    EXPECT_TRUE(wire.IsQuiet());
}

TEST_F(IecTcpStation, SendsKFramesAndDropsAMasterThatStopsConfirming) {
    station.Announce(Floats(30 * 30));
    for (int window = 0; window < 2; ++window) {
        if (window > 0) wire.Confirm();
        for (int frame = 0; frame < 12; ++frame) ASSERT_THAT(wire.Next(), StartsWith("0D 1E 03"));
        EXPECT_TRUE(wire.IsQuiet());
    }
    Set(&IecLineOptions::t1, 50);
    EXPECT_EQ(wire.Next(), Wire::kClosed);
    EXPECT_TRUE(log.WaitFor("SUPERVISORY timeout (50 ms)"));
}

TEST_F(IecTcpStation, AnswersBeyondTheWindowWaitInOrderAheadOfLaterData) {
    Set(&IecLineOptions::k, 2);
    Set(&IecLineOptions::w, 2);
    std::unique_lock undecided{station.deciding};
    for (const char address : {'1', '2', '3', '4'}) wire.SendAsdu(StrPrintf("2D 01 06 00 01 00 0%c 00 00 01", address));
    EXPECT_EQ(wire.Next(), "68 04 01 00 04 00") << "the frames that no answer confirms while they are decided";
    EXPECT_EQ(wire.Next(), "68 04 01 00 08 00");
    undecided.unlock();
    // Commands are decided in turn, so once a fifth is asked about, the four confirmations have reached the
    // connection. It is sent before the first two are read, so that it confirms none of them.
    ASSERT_TRUE(WaitUntil([&] { return station.Commands().size() == 4; }));
    undecided.lock();
    wire.SendAsdu("2D 01 06 00 01 00 05 00 00 01");
    ASSERT_TRUE(WaitUntil([&] { return station.asked == 5; }));
    station.Announce(Floats(1));
    EXPECT_EQ(wire.Next(), "2D 01 07 00 01 00 01 00 00 01");
    EXPECT_EQ(wire.Next(), "2D 01 07 00 01 00 02 00 00 01");
    EXPECT_TRUE(wire.IsQuiet());

    wire.Confirm();
    EXPECT_EQ(wire.Next(), "2D 01 07 00 01 00 03 00 00 01");
    EXPECT_EQ(wire.Next(), "2D 01 07 00 01 00 04 00 00 01");
    EXPECT_TRUE(wire.IsQuiet());
    wire.Confirm();
    EXPECT_THAT(wire.Next(), StartsWith("0D 01 03"));
    undecided.unlock();
    EXPECT_EQ(wire.Next(), "2D 01 07 00 01 00 05 00 00 01");
    EXPECT_EQ(station.Commands().size(), 5u);
}

TEST_F(IecTcpStation, MasterThatConfirmsNothingCannotPileUpAnswers) {
    Set(&IecLineOptions::k, 1);
    for (int command = 0; command < 4098; ++command) wire.SendAsdu(kSwitchOn);
    // Frames are confirmed by S-frames, and the one answer that the window admits goes out when it is decided.
    int answers = 0;
    std::string frame;
    for (int frames = 0; frames < 1000; ++frames) {
        frame = wire.Next();
        if (frame == "2D 01 07 00 01 00 05 00 00 01") {
            ++answers;
        } else if (!frame.starts_with("68 04 01 00")) {
            break;
        }
    }
    EXPECT_EQ(frame, Wire::kClosed);
    EXPECT_LE(answers, 1);
    EXPECT_TRUE(log.WaitFor("Too many answers wait for the window (4096)"));
}

TEST_F(IecTcpStation, FramesThatNothingAnswersAreConfirmedAfterWOrT2) {
    Set(&IecLineOptions::w, 3);
    for (int frame = 0; frame < 3; ++frame) wire.SendAsdu(kSetDelay);
    EXPECT_EQ(wire.Next(), "68 04 01 00 06 00");
    EXPECT_TRUE(wire.IsQuiet());

    Set(&IecLineOptions::t2, 50);
    wire.SendAsdu(kSetDelay);
    EXPECT_EQ(wire.Next(), "68 04 01 00 08 00") << "one frame, after t2";
    EXPECT_TRUE(wire.IsQuiet());
}

TEST_F(IecTcpStation, FramesUnconfirmedAtAStopAreConfirmedBeforeIt) {
    wire.SendAsdu(kSetDelay);
    wire.Send(kStopActFrame);
    EXPECT_EQ(wire.Next(), "68 04 01 00 02 00");
    EXPECT_EQ(wire.Next(), kStopConFrame);
    EXPECT_TRUE(wire.IsQuiet());
}

TEST_F(IecTcpStation, ClientThatNeverSpeaksIsTestedAndLosesItsSlot) {
    Wire mute;
    Set(&IecLineOptions::t3, 50);
    EXPECT_EQ(mute.Next(), kTestActFrame);
    Set(&IecLineOptions::t1, 50);
    EXPECT_EQ(mute.Next(), Wire::kClosed);
    EXPECT_TRUE(log.WaitFor("Client t1 timeout (50 ms)"));
}

TEST_F(IecTcpStation, CommandsReachTheTaskAndItsAnswerIsMirrored) {
    EXPECT_EQ(wire.Ask("2E 01 06 09 01 00 05 00 00 86 AA"), "2E 01 07 09 01 00 05 00 00 86 AA");
    station.answer = -kActivationConfirmed;
    EXPECT_THAT(wire.Ask("3F 01 86 00 01 00 06 00 00 00 00 C0 3F 00" + std::string{kSampleTag}),
                StartsWith("3F 01 C7"));
    EXPECT_EQ(DtCompareDateTime(station.commandTime, kSampleTime), 0);

    wire.SendAsdu("6A 01 03 00 01 00 00 00 00 FA 00");
    wire.Ask("67 01 06 00 01 00 00 00 00" + std::string{kSampleTag});
    EXPECT_EQ(DtCompareDateTime(station.commandTime, DtIncDateTime(kSampleTime, 250)), 0);
    EXPECT_THAT(station.Commands(),
                ElementsAre("type 46 at 5 = 2, cause 6, qu 1, select 1", "type 63 at 6 = 1.5, cause 6, qu 3, select 0",
                            "type 103 at 0 = 0, cause 6, qu 0, select 0"));
}

// The task may take seconds over a command (one for another node's point waits for its owner). Meanwhile the master
// is served as ever, and the confirmation goes out once the task has decided; a second command waits its turn.
TEST_F(IecTcpStation, ConnectionIsServedWhileACommandIsDecided) {
    station.Hold(Floats(1));
    station.answer = -kActivationConfirmed;
    std::unique_lock undecided{station.deciding};
    wire.SendAsdu(kSwitchOn);
    wire.SendAsdu("2D 01 06 00 01 00 05 00 00 00");

    EXPECT_EQ(wire.Ask(kInterrogate), "64 01 07 00 01 00 00 00 00 14");
    EXPECT_EQ(wire.Next(), "0D 01 14 00 01 00 01 00 00 00 00 80 3F 00");
    EXPECT_EQ(wire.Next(), "64 01 0A 00 01 00 00 00 00 14");
    station.Announce(Floats(1, 2));
    EXPECT_EQ(wire.Next(), "0D 01 03 00 01 00 01 00 00 00 00 00 40 00");
    EXPECT_TRUE(wire.IsQuiet()) << "a test frame is confirmed";
    EXPECT_THAT(station.Commands(), testing::IsEmpty());

    undecided.unlock();
    EXPECT_EQ(wire.Next(), "2D 01 47 00 01 00 05 00 00 01");
    EXPECT_EQ(wire.Next(), "2D 01 47 00 01 00 05 00 00 00");
    EXPECT_THAT(station.Commands(),
                ElementsAre("type 45 at 5 = 1, cause 6, qu 0, select 0", "type 45 at 5 = 0, cause 6, qu 0, select 0"));
}

// A command whose end the task cannot tell gets no confirmation: either would be false, and the master's own time-out
// for it says that its end is not known. The next command is confirmed as ever.
TEST_F(IecTcpStation, CommandWhoseEndIsNotKnownIsNotConfirmed) {
    station.answer = kIecNoConfirmation;
    wire.SendAsdu(kSwitchOn);
    ASSERT_TRUE(WaitUntil([&] { return station.asked == 1; }));
    station.answer = kActivationConfirmed;
    EXPECT_EQ(wire.Ask("2D 01 06 00 01 00 05 00 00 00"), "2D 01 07 00 01 00 05 00 00 00");
}

// A command still waiting for its turn when its connection ends is never carried out: its master cannot hear of it.
TEST_F(IecTcpStation, CommandsNotYetDecidedEndWithTheirConnection) {
    LogSetLevel(kLogDebug);
    std::optional<Wire> other{std::in_place};
    ASSERT_TRUE(other->Start());
    std::unique_lock undecided{station.deciding};
    other->SendAsdu(kSwitchOn);
    other->SendAsdu("2D 01 06 00 01 00 05 00 00 00");
    ASSERT_TRUE(WaitUntil([&] {
        const std::string text = log.Text();
        return station.asked == 1 && text.find("Receive C_SC_NA_1") != text.rfind("Receive C_SC_NA_1");
    }));
    other.reset();
    ASSERT_TRUE(log.WaitFor("Commands dropped before they were carried out: 1"));
    undecided.unlock();

    ASSERT_TRUE(log.WaitFor("Connection closed by client"));
    EXPECT_THAT(station.Commands(), ElementsAre("type 45 at 5 = 1, cause 6, qu 0, select 0"));
}

TEST_F(IecTcpStation, FaultyRequestsAreRefusedAndRunNothing) {
    const std::pair<std::string_view, std::string_view> refusals[] = {
        {"2D 01 07 00 01 00 05 00 00 01", "2D 01 6D"}, {"2D 01 06 00 02 00 05 00 00 01", "2D 01 6E"},
        {"2F 01 06 00 01 00 05 00 00 01", "2F 01 6C"}, {"66 01 05 00 01 00 05 00 00", "66 01 6F"},
        {"66 01 06 00 01 00 05 00 00", "66 01 6D"},    {kInterrogate, "64 01 47"},
    };
    for (const auto& [request, answer] : refusals) EXPECT_THAT(wire.Ask(request), StartsWith(std::string{answer}));
    wire.SendAsdu("2D 01 06 00 01 00 05 00 00");
    wire.SendAsdu("3A 01 06 00 01 00 05 00 00 01 00 00");
    EXPECT_TRUE(wire.IsQuiet());

    for (const std::string_view frame : {"69 04 07 00 00 00", "68 04 07 01 00 00", "68 02 07 00", "68 00",
                                         "68 0E 02 00 00 00 2D 01 06 00 01 00 05 00 00 01"}) {
        Wire other;
        ASSERT_TRUE(other.Start());
        other.Send(frame);
        EXPECT_EQ(other.Next(), Wire::kClosed) << frame;
    }
    EXPECT_THAT(station.Commands(), testing::IsEmpty());
}

TEST_F(IecTcpStation, AConfirmationOfFramesNeverSentOrConfirmedBeforeIsAPacketError) {
    EXPECT_THAT(wire.Ask(kSwitchOn), StartsWith("2D 01 07"));
    EXPECT_THAT(wire.Ask(kSwitchOn), StartsWith("2D 01 07"));
    wire.Send("68 04 01 00 06 00");
    EXPECT_EQ(wire.Next(), Wire::kClosed);
    EXPECT_TRUE(log.WaitFor("Packets sequence error, received APCI nr 6, expected 2 to 4"));

    Wire again;
    ASSERT_TRUE(again.Start());
    EXPECT_THAT(again.Ask(kSwitchOn), StartsWith("2D 01 07"));
    again.Confirm();
    again.Send("68 04 01 00 00 00");
    EXPECT_EQ(again.Next(), Wire::kClosed);
    EXPECT_TRUE(log.WaitFor("Packets sequence error, received APCI nr 0, expected 2 to 2"));
    EXPECT_TRUE(log.WaitFor("Connection closed due to the packet error"));
}

TEST_F(IecTcpStation, SequenceNumbersWrapInBothDirections) {
    constexpr int kBatch = 10;  // within the window, which the answers' own numbers reopen
    for (int sent = 0; sent < 33000; sent += kBatch) {
        for (int i = 0; i < kBatch; ++i) wire.SendAsdu(kSwitchOn);
        for (int i = 0; i < kBatch; ++i) {
            constexpr std::uint32_t kSFrame = 0x01;
            std::uint32_t control = kSFrame;
            while (control == kSFrame) control = ByteReader{wire.NextFrame()}.U32Le() >> 16;
            ASSERT_EQ(control, (sent + i) * 2U % 65536);
        }
    }
    wire.Confirm();
    station.Announce(Floats(1));
    EXPECT_THAT(wire.Next(), StartsWith("0D 01 03"));
}

// Our master confirms by t2 alone here, since the station sends one frame a window.
TEST(IecTcpPair, OurMasterStaysConnectedToAStationThatHoldsAnswersForItsWindow) {
    const LogCapture log{kLogDebug};
    TestStation station;
    station.options.k = 1;
    Iec870sSetLineOptions(station.line, station.options);
    IecLineOptions options = PatientOptions(IecLineType::Tcp);
    options.t2 = 100;
    const TestMaster master{IecLineType::Tcp, "127.0.0.1", options};

    constexpr int kFloatSetPoint = 50;
    const IecInfoObject setPoint{kFloatSetPoint, 1, 2001, 0, 1.5};
    ASSERT_TRUE(WaitUntil([&] { return master.Command(setPoint) == 0; }));  // once the transfer runs
    for (int command = 1; command < 20; ++command) ASSERT_EQ(master.Command(setPoint), 0);
    const IecObjects confirmations = master.Take(20);
    ASSERT_EQ(confirmations.size(), 20u);
    for (const IecInfoObject& confirmation : confirmations) EXPECT_EQ(confirmation.status, kActivationConfirmed);
    EXPECT_EQ(station.Commands().size(), 20u);
    EXPECT_THAT(log.Text(), testing::Not(testing::HasSubstr("Connection closed")));
}

}  // namespace
}  // namespace velmora::iec60870
