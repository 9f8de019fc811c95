#include "drivers/field/iec60870/tests/ft12_text.h"
#include "drivers/field/iec60870/tests/lines.h"
#include "tests/support/scripted_pty.h"

namespace velmora::iec60870 {
namespace {

std::size_t Occurrences(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

struct IecSerialStation : testing::Test {
    void Expect(std::string_view request, std::string_view answer) {
        pty.Write(Hex(Framed(request)));
        EXPECT_EQ(HexText(pty.Read(Hex(Framed(answer)).size())), Framed(answer)) << "after " << request;
    }

    // The station keeps what follows the gap that ended a frame it leaves unanswered, so one request for the link's
    // status is answered however long it takes to listen again; asking again would leave a second answer behind.
    void ExpectDropped(std::string_view frame, std::string_view reason) {
        pty.Write(Hex(frame));
        EXPECT_TRUE(log.WaitFor(reason)) << log.Text();
        pty.Write(Hex("10 49 01 4A 16"));
        EXPECT_EQ(HexText(pty.Read(5)), "10 0B 01 0C 16");
    }

    LogCapture log{kLogDebug};
    Pty pty;
    TestStation station{IecLineType::Serial, pty.Path()};
};

TEST_F(IecSerialStation, PollsAreServedAfterAResetAndRepeatedExactly) {
    ExpectDropped(Framed("7A 01"), "link must be reset first");
    pty.Write(Hex("10 49 01 4A 16"));
    EXPECT_EQ(HexText(pty.Read(5)), "10 0B 01 0C 16");
    Expect("40 01", "00 01");
    Expect("5A 01", "01 01");

    station.Announce({{1, 1, 5, 0, 1}, {3, 1, 6, 0, 2}});
    Expect("7A 01", "28 01 01 01 03 01 05 00 01");
    Expect("7A 01", "28 01 01 01 03 01 05 00 01");
    Expect("5A 01", "08 01 03 01 03 01 06 00 02");
    Expect("7B 01", "09 01");
    Expect("7B 01", "09 01");
    Expect("52 01", "0F 01");
}

TEST_F(IecSerialStation, CommandRunsOnceAndNeverFromADamagedFrame) {
    const std::string command = "73 01 2D 01 06 01 05 00 01";
    Expect("40 01", "00 01");
    ExpectDropped("68 09 09 68" + command + "00 16", "Invalid query LRC");
    ExpectDropped(Framed("73 01 2D 01 06 01 05 00"), "Request is too short");
    ExpectDropped(Framed("73 01 2D 01 06 02 05 00 01"), "does not match LPCI addr");
    EXPECT_THAT(station.Commands(), testing::IsEmpty());

    Expect(command, "00 01");
    Expect(command, "01 01");
    ASSERT_TRUE(log.WaitFor("USER DATA is ready")) << log.Text();
    Expect("5B 01", "08 01 2D 01 07 01 05 00 01");
    EXPECT_EQ(station.Commands().size(), 1U);
}

// The master waits for the link's answer only a first-byte time-out; the task may take much longer over a command.
TEST_F(IecSerialStation, CommandIsAcknowledgedAtOnceAndConfirmedOnceDecided) {
    Expect("40 01", "00 01");
    station.answer = -kActivationConfirmed;
    std::unique_lock undecided{station.deciding};
    Expect("73 01 2D 01 06 01 05 00 01", "00 01");
    Expect("5B 01", "09 01");
    EXPECT_TRUE(log.Text().find("USER DATA is ready") == std::string::npos);
    undecided.unlock();

    ASSERT_TRUE(log.WaitFor("USER DATA is ready")) << log.Text();
    Expect("7B 01", "08 01 2D 01 47 01 05 00 01");
    Expect("5B 01", "09 01");
    EXPECT_EQ(station.Commands().size(), 1U);
}

// Two answers made at once and one decided later each wait for a class 2 request of their own, in that order.
TEST_F(IecSerialStation, EveryConfirmationWaitsForAClass2RequestOfItsOwn) {
    station.Hold({{1, 1, 5, 0, 1}});
    Expect("40 01", "00 01");
    Expect("73 01 2D 01 07 01 05 00 01", "00 01");
    Expect("53 01 64 01 06 01 00 00 14", "00 01");
    Expect("73 01 2D 01 06 01 06 00 01", "00 01");
    ASSERT_TRUE(WaitUntil([&] { return Occurrences(log.Text(), "USER DATA is ready") == 3; })) << log.Text();

    Expect("5B 01", "08 01 2D 01 6D 01 05 00 01");
    Expect("7B 01", "08 01 64 01 07 01 00 00 14");
    Expect("5B 01", "08 01 2D 01 07 01 06 00 01");
    Expect("7B 01", "08 01 01 01 14 01 05 00 01");
}

// A master that never fetches them cannot pile them up: user data beyond 64 waiting answers are refused, and not
// taken, nor is their frame count bit, so the master may send them again once it has fetched some.
TEST_F(IecSerialStation, UserDataBeyond64UnfetchedAnswersAreRefused) {
    Expect("40 01", "00 01");
    for (int answer = 0; answer < 64; ++answer)
        Expect(answer % 2 == 0 ? "73 01 2D 01 07 01 05 00 01" : "53 01 2D 01 07 01 05 00 01", "00 01");
    Expect("73 01 2D 01 06 01 05 00 01", "01 01");
    Expect("7B 01", "08 01 2D 01 6D 01 05 00 01");
    Expect("53 01 2D 01 06 01 05 00 01", "00 01");
    ASSERT_TRUE(WaitUntil([&] { return station.Commands().size() == 1; }));
}

// Behind a command that the task is slow over, the others are refused once they have waited 5 s since they came,
// and never put to the task afterwards, so that none is carried out after its master was told it failed.
TEST_F(IecSerialStation, CommandsThatWaitTooLongForTheirTurnAreRefusedAndNeverCarriedOut) {
    Expect("40 01", "00 01");
    std::unique_lock undecided{station.deciding};
    Expect("73 01 2D 01 06 01 05 00 01", "00 01");
    const auto sent = std::chrono::steady_clock::now();
    Expect("53 01 2D 01 06 01 06 00 01", "00 01");
    Expect("73 01 2E 01 08 01 07 00 01", "00 01");
    Expect("5B 01", "09 01");
    ASSERT_TRUE(WaitUntil([&] { return std::chrono::steady_clock::now() - sent > std::chrono::milliseconds{5100}; }));

    Expect("7B 01", "08 01 2D 01 47 01 06 00 01");
    Expect("5B 01", "08 01 2E 01 49 01 07 00 01");
    Expect("7B 01", "09 01");
    EXPECT_TRUE(log.WaitFor("ca 1, ioa 7 refused: not begun within 5000 ms")) << log.Text();
    undecided.unlock();

    ASSERT_TRUE(WaitUntil([&] { return Occurrences(log.Text(), "USER DATA is ready") == 3; })) << log.Text();
    Expect("5B 01", "08 01 2D 01 07 01 05 00 01");
    Expect("7B 01", "09 01");
    EXPECT_THAT(station.Commands(), testing::ElementsAre(testing::HasSubstr("at 5 ")));
}

struct IecSerialMaster : testing::Test {
    void Expect(std::string_view request, std::string_view answer) {
        ASSERT_EQ(HexText(pty.Read(Hex(Framed(request)).size())), Framed(request));
        pty.Write(Hex(Framed(answer)));
    }

    Pty pty;
    TestMaster master{IecLineType::Serial, pty.Path(), PatientOptions(IecLineType::Serial)};
};

TEST_F(IecSerialMaster, PollsBothClassesAndRecoversAtEitherFrameCountBit) {
    constexpr std::string_view kAnotherStation = "09 02";
    Expect("40 01", "00 01");
    Expect("7B 01", "29 01");
    Expect("5A 01", "08 01 01 01 03 01 05 00 01");
    Expect("7B 01", kAnotherStation);
    Expect("49 01", "0B 01");
    Expect("40 01", "00 01");
    Expect("7B 01", "09 01");
    Expect("5B 01", kAnotherStation);
    Expect("49 01", "0B 01");
    Expect("40 01", "00 01");
    Iec870cAsyncCmd(master.line, master.device, 0);
    Expect("7B 01", "09 01");
    Expect("53 01 64 01 06 01 00 00 14", "00 01");
    EXPECT_EQ(master.Take(1).at(0).objectAddress, 5);
}

TEST_F(IecSerialMaster, AnotherStationsAcknowledgementConfirmsNoCommand) {
    IpcEventRecord done{};
    IpcCreateEvent({}, 0, done);
    Expect("40 01", "00 01");
    for (const auto& [acknowledgement, expected] : {std::pair{"00 01", 0}, {"00 02", -1}}) {
        ASSERT_EQ(HexText(pty.Read(5)), Framed("7B 01"));
        int result = 1;
        Iec870cSendQuery(master.line, {45, 1, 5, 0, 1}, 0, 0, &result, &done);
        pty.Write(Hex(Framed("09 01")));
        Expect("53 01 2D 01 06 01 05 00 01", acknowledgement);
        ASSERT_EQ(IpcWaitEvent(done, 30000), 1);
        EXPECT_EQ(result, expected);
    }
    IpcCloseEvent(done);
}

TEST(IecSerialMasterLife, DeviceDeletedWhileItIsPolledIsNotReportedOffline) {
    const LogCapture log{kLogDebug};
    Pty pty;
    const TestMaster master{IecLineType::Serial, pty.Path(), PatientOptions(IecLineType::Serial)};
    const auto expect = [&](std::string_view request) {
        ASSERT_EQ(HexText(pty.Read(Hex(Framed(request)).size())), Framed(request));
    };
    expect("40 01");
    pty.Write(Hex(Framed("00 01")));
    expect("7B 01");
    Iec870cDeleteDevice(master.line, master.device);
    pty.Write(Hex(Framed("09 01")));
    ASSERT_TRUE(log.WaitFor("Response ingored, device deleted")) << log.Text();

    // The next device's first request comes after anything that the thread said of the deleted one.
    Iec870cCreateDevice(master.line, 2);
    expect("40 02");
    EXPECT_THAT(log.Text(), testing::HasSubstr("Device 1 is online"));
    EXPECT_THAT(log.Text(), testing::Not(testing::HasSubstr("Device 1 is offline")));
}

TEST(IecSerialLink, MasterAndStationWorkTogetherAcrossARestartOfTheStation) {
    const PtyCable cable;
    IecLineOptions options = PatientOptions(IecLineType::Serial);
    options.serial.firstByteTimeout = 300;
    options.serial.retryCount = 2;
    const TestMaster master{IecLineType::Serial, cable.PathA(), options};
    for (const double value : {1.5, 2.5}) {
        TestStation station{IecLineType::Serial, cable.PathB()};
        ASSERT_TRUE(WaitUntil([&] {
            station.Announce({{36, 1, 5, kSampleTime, value}});
            IecInfoObject got;
            return Iec870cGetDeviceData(master.line, master.device, {&got, 1}) == 1 && got.value == value;
        }));
    }
}

}  // namespace
}  // namespace velmora::iec60870
