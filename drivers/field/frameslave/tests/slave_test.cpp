#include <gmock/gmock.h>

#include <numeric>

#include "core/time/date_time.h"
#include "drivers/field/frameslave/responder.h"
#include "drivers/field/frameslave/tests/master.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"

namespace velmora::ft3 {
namespace {

using testing::EndsWith;
using testing::StartsWith;

constexpr int kCapacity = 4000;
constexpr double kSecondDay = 36527;  // 80 97 06 00

// Of a reply with entries, without the time of the request.
std::string Untimed(std::string reply) {
    return reply.size() > 17 ? reply.erase(5, 12) : reply;
}

class FrameSlave : public testing::Test, public TestMaster {
protected:
    FrameSlave() {
        FrameslaveSetTUProc(Obey, nullptr);
        FrameslaveSetDAProc(Read, nullptr);
        FrameslaveLineOptions options{{.lastByteTimeout = 20}, {3, kCapacity, 0}, kCapacity};
        FrameslaveCheckLineOptions({}, options);
        line = FrameslaveCreateLine(1, kFrameslaveSerialLine, pty.Path(), options);
        std::iota(parameters.begin(), parameters.end(), 0x100);
        Configure({1, 2, 3, 4}, 2, 1, 1);
        EXPECT_TRUE(
            WaitUntilTheLineReads([&] { return log.Text().find("FT3 Marker not found") != std::string::npos; }));
    }
    ~FrameSlave() override { FrameslaveDeleteLine(line); }

    void Configure(const std::vector<int>& points, int class1, int class2, int class3) {
        ASSERT_EQ(FrameslaveConfigDevice(line, 1, points, parameters, class1, class2, class3), 0);
    }

    int Update(int pointNo, std::int8_t dataClass, double value, PointStatusWord status = {}) const {
        const FrameslavePointUpdate record{pointNo, {kSecondDay, value, status}};
        return FrameslaveUpdateDevice(line, {&record, 1}, {&dataClass, 1});
    }

    static int Obey(int, const FrameslaveTuCommand& command, void*) {
        if (command.code == DirectCommandCode::SetTime) lastTime = command.value;
        LogPrintf(kLogStart, "Obeyed %d %d %d %g %X\n", command.code, command.kind, command.parameter, command.value,
                  command.mask);
        return command.parameter == 9 ? 0 : kFrameslaveAccepted;
    }

    static int Read(int, int parameter, FrameslavePointUpdate* record, void*) {
        record->point = {.value = 1.5, .status = parameter == 2 ? PointStatus::BoolType : PointStatus::H};
        return parameter == 9 ? -1 : kFrameslaveAccepted;
    }

    static inline std::atomic<double> lastTime = 0;
    LogCapture log{kLogDebug};
    std::vector<int> parameters = std::vector<int>(kCapacity);
    int line = -1;
};

TEST_F(FrameSlave, AnswersTheLinkFunctionsWithKnownBytes) {
    pty.Write(Hex("FF" + HexText(EncodeFrame(kFromMaster | kResetChannel, 1, {}))));
    EXPECT_EQ(HexText(pty.Read(7)), "05 64 02 00 01 AB 34");
    Send(kTestChannel);
    EXPECT_EQ(HexText(pty.Read(8)), "05 64 03 08 01 04 88 2C");
    EXPECT_EQ(Ask(kResetData), "00");
    EXPECT_EQ(Ask(2), "01");
    EXPECT_EQ(Ask(kAskNewData), "09 00");
    EXPECT_EQ(Repeat(kDataAll), "0A");
    EXPECT_EQ(Next(kDataAddr, "01 00"), "08 04 00 00 00 00 00 C0 3F");
    EXPECT_EQ(Next(kDataAddr, "02 00"), "08 00 00 00 30");
    EXPECT_EQ(Next(kDataAddr, "09 00"), "01");
    EXPECT_EQ(Next(kDataAddr, "01"), "01");
}

TEST_F(FrameSlave, CommandRunsOnceAndNeverFromAShortOrDamagedFrame) {
    Bytes damaged = EncodeFrame(kFromMaster | kFcbOrMore | kSetData, 1, Hex("06 01 00 00 00 C0 3F"));
    damaged[6] ^= std::byte{1};
    pty.Write(damaged);
    ASSERT_TRUE(log.WaitFor("CRC error"));
    Send(kSetTime, "00 00 00");
    ASSERT_TRUE(log.WaitFor("SET TIME command failed"));
    Send(kSetData | kFcbOrMore, "06 01 00 00 00 C0 3F", kBroadcast);
    ASSERT_TRUE(log.WaitFor("broadcast MSG not CLASS 1"));
    EXPECT_EQ(Next(kSetData, "06 01 00 00 00 C0"), "01");
    EXPECT_EQ(Next(kSetData, "07 01 00 00 00 C0 3F"), "01");
    EXPECT_THAT(log.Text(), testing::Not(testing::HasSubstr("Obeyed")));

    EXPECT_EQ(Next(kSetData, "06 01 00 00 00 C0 3F"), "00");
    EXPECT_EQ(Repeat(kSetData, "06 02 00 00 00 C0 3F"), "00");
    EXPECT_EQ(Next(kSetData, "03 09 00 00 00 01 00"), "01");
    Send(kSetTime, "80 51 01 00", kBroadcast);
    for (const char* text : {"Obeyed 1028 2 1 1.5 0", "Obeyed 1027 2 9 0 10000", "Obeyed 1031 0 0 25570 0"}) {
        EXPECT_TRUE(log.WaitFor(text)) << text;
    }
    EXPECT_THAT(log.Text(), testing::Not(testing::HasSubstr("Obeyed 1028 2 2")));
}

TEST_F(FrameSlave, SetTimeTakesTheSecondsAsUnsignedBeyond2038) {
    const std::pair<std::string_view, DtRecord> times[] = {
        {"FF FF FF 7F", {2038, 1, 19, 3, 14, 7}},
        {"00 00 00 80", {2038, 1, 19, 3, 14, 8}},
        {"FF FF FF FF", {2106, 2, 7, 6, 28, 15}},
    };
    for (const auto& [seconds, expected] : times) {
        const double utc = DtEncodeDateTime(expected);
        Send(kSetTime, seconds);
        EXPECT_TRUE(WaitUntil([&] { return DtCompareDateTime(lastTime, utc) == 0; })) << seconds;
    }
}

// The master takes the era nearest to its own clock.
TEST(Ft3Time, KeepsTheLow32BitsAcrossTheWrapOf2027) {
    const std::pair<DtRecord, std::uint32_t> times[] = {
        {{2000, 1, 1, 0, 0, 0, 100}, 0},
        {{2026, 12, 31, 0, 0, 0, 100}, 4'259'952'000},
        {{2027, 3, 22, 1, 17, 39, 100}, 0xFFFF'FFFF},
        {{2027, 3, 22, 1, 17, 39, 300}, 0},
        {{2027, 3, 22, 1, 17, 40, 100}, 4},
        {{2038, 1, 19, 3, 14, 8, 100}, 1'709'026'944},
    };
    for (const auto& [time, units] : times) EXPECT_EQ(Ft3Time(DtEncodeDateTime(time)), units) << time.year;
}

TEST_F(FrameSlave, ClassesGiveChangesOnceAndLastValuesAfterAnOverflow) {
    Update(1, 1, 1, PointStatus::BoolType | PointStatus::Invalid);
    Update(4, 3, -2.9, PointStatus::IntegerType | PointStatus::HH);
    EXPECT_EQ(Untimed(Ask(kAskNewData)), "08 05 01 00 00 00 01 00");
    EXPECT_EQ(Untimed(Next(kDataClass1)), "08 05 01 00 01 01 80 97 06 00 32");
    EXPECT_EQ(Next(kDataClass1), "09 04");
    EXPECT_EQ(Untimed(Next(kDataClass3)), "08 04 01 00 04 01 81 FE FF FF FF");

    for (const double value : {1.0, 2.0, 3.0, 1.5}) Update(2, 1, value);
    EXPECT_EQ(Untimed(Next(kDataClass1)), "08 01 01 00 02 01 80 97 06 00 00 00 00 C0 3F");
    EXPECT_EQ(Update(5, 2, 0), -1);
}

// The master has no other sign of a value that nothing renews, such as one whose link to its owner is lost.
TEST_F(FrameSlave, AValueThatIsNotLiveIsFlaggedInvalid) {
    Update(2, 1, 1.5, PointStatus::NetError);
    EXPECT_EQ(Untimed(Next(kDataClass1)), "08 01 01 00 02 01 80 97 06 00 02 00 00 C0 3F");
}

TEST_F(FrameSlave, NewConfigurationKeepsEachValueWithItsPoint) {
    Update(2, 1, 1.5);
    Configure({2, 7, 1}, 3, 0, 0);
    Update(1, 1, 0, PointStatus::BoolType);
    EXPECT_THAT(Next(kDataAll), EndsWith("03 00 02 01 00 00 00 C0 3F 07 01 02 00 00 00 00 01 01 10"));
}

TEST_F(FrameSlave, LongReplyComesInPacketsAndLeavesWhatDoesNotFit) {
    constexpr int kChanges = 2980;  // three more than fit
    for (int i = 0; i < kChanges; ++i) Update(3, 2, i);
    const std::string first = Next(kDataClass1 + 1);
    EXPECT_THAT(Untimed(first), StartsWith("28 02 A1 0B 03 01"));
    EXPECT_EQ(Repeat(kDataClass1 + 1), first);
    EXPECT_THAT(Next(kDataClass1 + 1), StartsWith("28"));

    Ask(kResetData);
    EXPECT_THAT(Untimed(Next(kDataClass1 + 1)), StartsWith("08 02 03 00 03 01 80 97 06 00 00 00 10 3A 45"));
    EXPECT_EQ(Ft3Time(36526 + 10000), 10000LL * 432000 - (1LL << 32));
}

TEST_F(FrameSlave, OptionsThatThePortRefusesCloseItAsUnset) {
    FrameslaveLineOptions options{{.parity = 'n', .lastByteTimeout = 20}, {3, kCapacity, 0}, kCapacity};
    FrameslaveCheckLineOptions({}, options);
    ASSERT_EQ(FrameslaveSetLineOptions(line, options), 0);
    ASSERT_TRUE(log.WaitFor("Port closed"));
    const std::string text = log.Text();
    const std::size_t update = text.find("Updating port options, 1200/8-n-1, LBT 20");
    EXPECT_LT(update, text.find("Unable to set port options", update));
    EXPECT_LT(text.find("Unable to set port options", update), text.find("Port closed", update));
    EXPECT_THAT(text, testing::Not(testing::HasSubstr("Port opened")));
}

// The line is held in a command while the start of a frame waits for it, and new options come in that frame.
TEST_F(FrameSlave, NewOptionsCutTheFrameBeingReadAndServeTheNextOne) {
    struct Gate {
        LocalEvent release;
        std::atomic<bool> held = false;
    } gate;
    const auto hold = [](int, const FrameslaveTuCommand&, void* user) {
        auto& gate = *static_cast<Gate*>(user);
        gate.held = true;
        WaitAny({gate.release.Fd()}, kPatience);
        return kFrameslaveAccepted;
    };
    const auto setGap = [&](int lastByteTimeout) {
        FrameslaveLineOptions options{{.lastByteTimeout = lastByteTimeout}, {3, kCapacity, 0}, kCapacity};
        FrameslaveCheckLineOptions({}, options);
        EXPECT_EQ(FrameslaveSetLineOptions(line, options), 0);
    };
    constexpr int kEndless = 3600000;
    FrameslaveSetTUProc(hold, &gate);
    Send(kSetTime, "00 00 00 00");
    EXPECT_TRUE(WaitUntil([&] { return gate.held.load(); }));
    pty.Write(ByteView{EncodeFrame(kFromMaster | kTestChannel, 1, {})}.first(3));
    EXPECT_TRUE(WaitUntil([&] { return pty.Unread() == 3; }));
    setGap(kEndless);
    gate.release.Set();
    EXPECT_TRUE(WaitUntil([&] { return pty.Unread() == 0; }));
    FrameslaveSetTUProc(Obey, nullptr);

    setGap(25);
    EXPECT_TRUE(log.WaitFor("Updating port options, 1200/8-N-1, LBT 25"));
    EXPECT_EQ(Ask(kTestChannel), "08 04");
}

}  // namespace
}  // namespace velmora::ft3
