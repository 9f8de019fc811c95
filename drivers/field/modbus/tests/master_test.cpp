#include <future>

#include "core/errors/errors.h"
#include "drivers/field/modbus/tests/lines.h"
#include "drivers/field/modbusmaster/gateway.h"
#include "tests/support/log_capture.h"
#include "tests/support/sandbox.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

using testing::HasSubstr;

constexpr int kLine = -1;
constexpr ModbusRange kFirst{.start = 100, .count = 2, .period = 1};
constexpr ModbusRange kConstant{.start = 102, .count = 1, .period = 0};
constexpr ModbusRange kBoth{.start = 100, .count = 3};
constexpr std::string_view kPollFirst = "01 03 00 64 00 02";
constexpr std::string_view kPollConstant = "01 03 00 66 00 01";

// The test plays the device. Once it has received a poll, the answer to the one before has been stored.
struct TcpMaster : testing::Test {
    void Poll(ModbusRanges ranges) const {
        ModbusMasterCreateDevice(master.line, 1);
        ModbusMasterSetHoldingRegs(master.line, 1, ranges);
    }

    void GoOnline() {
        Poll({{kFirst, kConstant}});
        ASSERT_EQ(device.Receive(), kPollFirst);
        ASSERT_EQ(device.Ask("01 03 04 0001 0002"), kPollConstant);
        ASSERT_EQ(device.Ask("01 03 02 0003"), kPollFirst);
        ASSERT_EQ(master.Holdings(1, kBoth), "1 2 3 ");
    }

    std::future<std::string> Query(std::string_view request) const {
        return std::async(std::launch::async,
                          [this, request] { return master.Call(ModbusMasterSendQuery, Hex(request)); });
    }

    LogCapture log{kLogDump};
    ScopedVariable quickRetry{"VELMORA_RETRY_MS", "10"};
    ListeningSocket listener = ListeningSocket::Listen({kLoopbackAddress, kTestPort});
    TestMaster master{ModbusLineType::Tcp, "127.0.0.1"};
    TcpEnd device = TcpEnd::Accept(listener);
};

TEST_F(TcpMaster, ExceptionSpoilsOnlyItsOwnRange) {
    GoOnline();
    EXPECT_EQ(device.Ask("01 83 02"), kPollFirst);
    EXPECT_EQ(master.Holdings(1, kBoth), "? ? 3 ");

    ModbusMasterDiagnostic counters;
    ModbusMasterGetDiagnostic(master.line, 1, counters);
    EXPECT_EQ(std::tuple(counters.requests, counters.responses, counters.exceptions, counters.cycles),
              std::tuple(3, 3, 1, 2));
}

TEST_F(TcpMaster, AnswerThatDoesNotFitTakesTheDeviceOfflineUntilEveryRangeIsReadAgain) {
    GoOnline();
    for (const char* wrong : {"02 03 04 0009 0009", "01 04 04 0009 0009", "01 03 02 0009", "01 03 04 0009",
                              "01 03 04 0009 0009 00", "01 03", "01", "01 83", "01 83 0B"}) {
        ASSERT_EQ(device.Ask(wrong), kPollFirst) << wrong;
        EXPECT_EQ(ModbusMasterGetDeviceState(master.line, 1), 0) << wrong;
        EXPECT_EQ(master.Holdings(1, kBoth), "");
        ASSERT_EQ(device.Ask("01 03 04 0004 0005"), kPollConstant);
        EXPECT_EQ(master.Holdings(1, kBoth), "4 5 ? ");
        ASSERT_EQ(device.Ask("01 03 02 0006"), kPollFirst);
    }
}

TEST_F(TcpMaster, AnswerThatDoesNotAnswerTheRequestFailsItAndTheLineGoesOn) {
    struct Wrong {
        std::string_view answer;
        std::string_view message;
        std::string_view after = "";  // bytes beyond the length that the header gives
    };
    constexpr Wrong kWrong[] = {
        {"01 03 14 11 22 33 44", "Invalid response data length (received 20, required 4)"},
        {"01 03 05 11 22 33 44 55", "Invalid response data length (received 5, required 4)"},
        {"01 03 04 11 22 33 44 55", "Invalid response data length (received 5, required 4)"},
        {"01 04 04 11 22 33 44", "Invalid response Function (received 0x04, required 0x03)"},
        {"02 03 04 11 22 33 44", "Invalid response Device Address (received 2, required 1)"},
        {"01 03 04", "Invalid response data length (received 0, required 4)", "11 22 33 44"},
    };
    const auto readTwo = [this] {
        return std::async(std::launch::async, [this] { return master.Call(ModbusMasterReadHoldingRegs, 1, 0, 2); });
    };
    for (const Wrong& wrong : kWrong) {
        auto answer = readTwo();
        ASSERT_EQ(device.Receive(), "01 03 00 00 00 02");
        device.Send(wrong.answer);
        device.SendRaw(Hex(wrong.after));
        EXPECT_EQ(answer.get(), "-1: " + HexText(Hex(wrong.answer)));
        EXPECT_THAT(log.Text(), HasSubstr(wrong.message));

        auto next = readTwo();
        ASSERT_EQ(device.Receive(), "01 03 00 00 00 02");
        device.Send("01 03 04 00 01 00 02");
        EXPECT_EQ(next.get(), "0: 01 03 04 00 01 00 02") << wrong.answer;
    }
}

TEST_F(TcpMaster, SkipsStaleAnswersAndJoinsSplitOnes) {
    auto answer = Query("01 07");
    ASSERT_EQ(device.Receive(), "01 07");
    device.SendRaw(Hex("0000 0000 0003 01 07 11  0001 00"));
    ASSERT_TRUE(log.WaitFor("Old response Transaction ID (received 0, required 1), response dropped"));
    device.SendRaw(Hex("00 0003 01 07 22"));
    EXPECT_EQ(answer.get(), "0: 01 07 22");
}

TEST_F(TcpMaster, BrokenConnectionFailsTheQueueAndNoOldRequestIsSentLater) {
    for (const char* damage : {"0001 0001 0003 01 07 00", "0001 0000 0100", ""}) {
        auto sent = Query("01 07");
        ASSERT_EQ(device.Receive(), "01 07");
        auto waiting = Query("01 06 0000 0001");
        ASSERT_TRUE(WaitUntil([&] { return ModbusMasterGetQueryState(master.line, 2 * device.transaction) == 0; }));
        device.SendRaw(Hex(damage));
        if (*damage == '\0') device.socket.Close();
        EXPECT_EQ(sent.get(), "-1: ");
        EXPECT_EQ(waiting.get(), "-1: ");

        device = TcpEnd::Accept(listener);
        ASSERT_TRUE(WaitUntil([&] { return ModbusMasterGetLineState(master.line) == 1; }));
    }
    GoOnline();
}

TEST_F(TcpMaster, RequestsGoBeforeTheNextPoll) {
    GoOnline();
    auto write = Query("01 06 0000 0001");
    ASSERT_TRUE(WaitUntil([&] { return ModbusMasterGetQueryState(master.line, 1) == 0; }));
    EXPECT_EQ(device.Ask("01 03 04 0001 0002"), "01 06 00 00 00 01");
    EXPECT_EQ(device.Ask("01 86 00"), kPollFirst);
    EXPECT_EQ(write.get(), "-1: 01 86 00");
}

TEST_F(TcpMaster, AnswerOvertakenByAChangeOfRangesIsDroppedAndAskedForAgain) {
    Poll({{kConstant}});
    ASSERT_EQ(device.Receive(), kPollConstant);
    ModbusMasterAddInputRegs(master.line, 1, {{{65535, 1, 1}}});
    EXPECT_EQ(device.Ask("01 03 02 0009"), kPollConstant);
    EXPECT_EQ(ModbusMasterGetDeviceState(master.line, 1), 0);
    EXPECT_EQ(device.Ask("01 03 02 0003"), "01 04 FF FF 00 01");
    EXPECT_EQ(master.Holdings(1, kConstant), "3 ");
}

TEST_F(TcpMaster, NewOptionsKeepTheConnectionAndSilenceIsRetried) {
    ModbusLineOptions options = PatientOptions();
    options.readTimeout = 20;
    options.serial.retryCount = 3;
    // Options are taken between two passes, so the changes are made while this request holds the present one.
    auto holding = Query("01 07");
    ASSERT_EQ(device.Receive(), "01 07");
    ModbusMasterSetLineOptions(master.line, options);
    ModbusMasterCreateDevice(master.line, 9);
    ModbusMasterSetCoils(master.line, 9, {{{0, 1, 1}}});
    device.Send("01 07 00");
    for (int attempt = 0; attempt < 3; ++attempt) EXPECT_EQ(device.Receive(), "09 01 00 00 00 01");

    ModbusMasterDiagnostic counters;
    EXPECT_TRUE(
        WaitUntil([&] { return ModbusMasterGetDiagnostic(master.line, kLine, counters) == 0 && counters.cycles > 0; }));
    EXPECT_GE(counters.timeouts, 3);
    EXPECT_EQ(counters.timeouts % 3, 0);
}

TEST_F(TcpMaster, DeletingTheLineReleasesACallerWhoWaitsForASilentDevice) {
    auto answer = Query("01 07");
    ASSERT_EQ(device.Receive(), "01 07");
    EXPECT_EQ(ModbusMasterDeleteLine(master.line), 0);
    EXPECT_EQ(answer.get(), "-1: ");
    EXPECT_THAT(log.Text(), testing::Not(HasSubstr("Receive timeout")));
    EXPECT_EQ(ModbusMasterGetLineState(master.line), -1);
}

TEST_F(TcpMaster, RefusesWhatTheProtocolCannotCarry) {
    const auto failure = [](int result) { return result == -1 ? _wingeterrno() : 0; };
    const int invalid = _winmaperr(kEINVAL);
    GoOnline();
    EXPECT_EQ(ModbusMasterCreateDevice(master.line, 300), 44);
    EXPECT_EQ(ModbusMasterCreateLine(0, ModbusLineType::Tcp, "127.0.0.1", {}), master.line);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kEEXIST));
    EXPECT_EQ(failure(ModbusMasterSetCoils(master.line, 44, {{{0, 2000}}})), 0);
    EXPECT_EQ(failure(ModbusMasterSetCoils(master.line, 44, {{{0, 2001}}})), invalid);
    EXPECT_EQ(failure(ModbusMasterSetCoils(master.line, 44, {{{65535, 2}}})), invalid);
    EXPECT_EQ(failure(ModbusMasterAddRanges(master.line, 44, modbus::kReadCoils, 16, {{{0, 1}}})), invalid);
    EXPECT_EQ(failure(ModbusMasterWriteMultipleRegs(master.line, 1, 0, std::vector<std::uint16_t>(124), {})), invalid);

    std::array<std::uint16_t, 2> values{};
    EXPECT_EQ(failure(ModbusMasterGetHoldingRegsData(master.line, 1, {{{102, 2}}}, {}, values)), _winmaperr(kENOENT));
    EXPECT_EQ(failure(ModbusMasterGetHoldingRegsData(master.line, 1, {{kBoth}}, {}, values)), _winmaperr(kENOMEM));
    ModbusMasterDeleteHoldingRegs(master.line, 1, {{kFirst}});
    EXPECT_EQ(master.Holdings(1, kBoth), "? ? 3 ");
}

TEST_F(TcpMaster, RequestAfterTheServerDroppedAnIdleConnectionGoesOutOnANewOne) {
    device.socket.Close();
    auto answer = Query("01 07");
    device = TcpEnd::Accept(listener);
    ASSERT_EQ(device.Receive(), "01 07");
    device.Send("01 07 5A");
    EXPECT_EQ(answer.get(), "0: 01 07 5A");
    EXPECT_THAT(log.Text(), HasSubstr("Connection closed by server"));
}

TEST(SerialMaster, RetriesDamagedAnswersAndDoesNotWaitForABroadcast) {
    const LogCapture log{kLogDump};
    const Pty wire;
    ModbusLineOptions options = PatientOptions();
    options.serial.retryCount = 3;
    const TestMaster master{ModbusLineType::Rtu, wire.Path(), options};

    auto answer = std::async(std::launch::async, [&] { return master.Call(ModbusMasterReadExceptionStatus, 1); });
    for (const Bytes& reply : {Hex("01 07 11"), Hex("01 07 11 00 00"), RtuFrame("01 07 22")}) {
        ASSERT_EQ(wire.Read(4), RtuFrame("01 07"));
        wire.Write(reply);
    }
    EXPECT_EQ(answer.get(), "0: 01 07 22");
    EXPECT_THAT(log.Text(), HasSubstr("Invalid response CRC (read 3 bytes)"));

    EXPECT_EQ(master.Call(ModbusMasterWriteSingleReg, 0, 1, 2), "0: ");
    EXPECT_EQ(wire.Read(8), RtuFrame("00 06 0001 0002"));
    ModbusMasterDiagnostic counters;
    ModbusMasterGetDiagnostic(master.line, kLine, counters);
    EXPECT_EQ(std::tuple(counters.requests, counters.badFrames, counters.broadcasts), std::tuple(4, 2, 1));
}

TEST(SerialMaster, BroadcastThatCannotBeWrittenFails) {
    const LogCapture log{kLogDump};
    std::optional<Pty> wire{std::in_place};
    const TestMaster master{ModbusLineType::Rtu, wire->Path()};
    wire.reset();
    EXPECT_EQ(master.Call(ModbusMasterWriteSingleReg, 0, 1, 2), "-1: ");
    EXPECT_EQ(ModbusMasterGetLineState(master.line), 0);
}

TEST(SerialMaster, GatewayRefusesAnAnswerLongerThanAMessage) {
    const LogCapture log{kLogDump};
    ScriptedPty device;
    device.On(RtuFrame("01 07"), RtuFrame("01 07" + std::string(600, '1')));
    const TestMaster master{ModbusLineType::Rtu, device.Path()};
    Bytes reply(modbus::kMaxMessageSize);
    reply.resize(modbus::ForwardRequest(master.line, Hex("01 07"), reply));
    EXPECT_EQ(HexText(reply), "01 87 0B");
}

}  // namespace
}  // namespace velmora
