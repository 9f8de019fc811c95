#include <fcntl.h>
#include <sys/ioctl.h>

#include <atomic>
#include <future>

#include "core/errors/errors.h"
#include "drivers/field/modbus/tests/lines.h"
#include "tests/support/log_capture.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// After a request without a reply the slave keeps what follows the gap that ended it, so one probe for the exception
// status is answered however long the slave takes to listen again; probing again would leave a second reply behind.
void AwaitListening(const Pty& wire) {
    wire.Write(RtuFrame("01 07"));
    EXPECT_EQ(wire.Read(5), RtuFrame("01 07 5A"));
}

struct TcpSlave : testing::Test {
    LogCapture log{kLogDump};
    TestSlave slave;
    TcpEnd master = TcpEnd::Connect();
};

TEST_F(TcpSlave, RefusesWithTheRightException) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"07 03 0000 0001", "07 83 0A"},  // no such unit
        {"01 41 0000 0001", "01 C1 01"},  // no such function
        {"01 08 0001 0000", "01 88 01"},  // no such sub-function
        {"01 03 0000 0000", "01 83 03"},  // too few
        {"01 03 0000 007E", "01 83 03"},  // too many
        {"01 01 0000 07D1", "01 81 03"},
        {"01 03 00C7 0002", "01 83 02"},  // past the end
        {"01 04 FFFF 0002", "01 84 02"},
        {"01 05 0000 1234", "01 85 03"},  // neither ON nor OFF
        {"01 05 0064 FF00", "01 85 02"},  // read-only
        {"01 06 0064 0001", "01 86 02"},
        {"01 16 0064 0000 0000", "01 96 02"},
        {"01 0F 0063 0002 01 03", "01 8F 02"},  // partly read-only
        {"01 10 0063 0002 04 0001 0002", "01 90 02"},
        {"01 17 00C7 0002 0000 0001 02 0001", "01 97 02"},  // the read half is past the end
        {"01 0F 0000 0009 01 FF", "01 8F 03"},              // the byte count does not suit the count
        {"01 10 0000 0002 02 0001", "01 90 03"},
        {"01 17 0000 0001 0000 0002 02 0001", "01 97 03"},
    };
    for (const auto& [request, reply] : cases) EXPECT_EQ(master.Ask(request), reply) << request;
    EXPECT_EQ(slave.writes, 0);

    EXPECT_EQ(master.Ask("01 06 0000 DEAD"), "01 86 04");
    ModbusSlaveSetWriteProc(nullptr, nullptr);
    EXPECT_EQ(master.Ask("01 06 0000 0001"), "01 86 04");
}

TEST_F(TcpSlave, AcceptedWriteLeavesTheImageToTheTask) {
    ModbusSlaveSetWriteProc(
        [](int, int, int, int, int, int, ByteView data, void*) { return HexText(data) == "FF 00" ? 0 : -1; }, nullptr);
    EXPECT_EQ(master.Ask("01 05 0000 FF00"), "01 05 00 00 FF 00");
    EXPECT_EQ(master.Ask("01 01 0000 0001"), "01 01 01 00");
}

// A write that the task took on, and whose end it cannot tell, is answered with ACKNOWLEDGE: neither done nor refused.
TEST_F(TcpSlave, WriteWhoseEndIsNotKnownIsAcknowledged) {
    ModbusSlaveSetWriteProc([](int, int, int, int, int, int, ByteView, void*) { return kModbusSlaveAcknowledge; },
                            nullptr);
    EXPECT_EQ(master.Ask("01 06 0000 0001"), "01 86 05");
    EXPECT_EQ(master.Ask("01 10 0000 0001 02 0001"), "01 90 05");
    ModbusSlaveSetWriteProc(nullptr, nullptr);
}

// A write that waits until it is decided; a failed check decides it too, so that the test ends.
struct WaitingWrite {
    WaitingWrite() {
        decided = false;
        ModbusSlaveSetWriteProc(
            [](int, int, int, int, int, int, ByteView, void*) {
                decided.wait(false);
                return 0;
            },
            nullptr);
    }
    WaitingWrite(const WaitingWrite&) = delete;
    WaitingWrite& operator=(const WaitingWrite&) = delete;
    ~WaitingWrite() { Decide(); }

    static void Decide() {
        decided = true;
        decided.notify_all();
    }
    static inline std::atomic<bool> decided = false;
};

// A write may wait seconds for the node that owns its point: meanwhile other clients are answered, the task updates
// the tables, and the waiting write is answered once it is decided.
TEST_F(TcpSlave, AWriteThatWaitsHoldsUpNeitherOtherClientsNorTheTask) {
    std::future<int> update;
    const WaitingWrite write;
    master.Send("01 06 0000 0001");
    ASSERT_TRUE(log.WaitFor("Write single register"));

    TcpEnd other = TcpEnd::Connect();
    EXPECT_EQ(other.Ask("01 04 0002 0001"), "01 04 02 12 34");
    update = std::async(std::launch::async, [&] {
        return ModbusSlaveSetInputRegsData(slave.line, 1, {{{2, 1}}}, std::array<std::uint16_t, 1>{0x4321});
    });
    ASSERT_EQ(update.wait_for(kPatience), std::future_status::ready) << "the task's update waits for the write";
    EXPECT_EQ(update.get(), 1);
    EXPECT_EQ(other.Ask("01 04 0002 0001"), "01 04 02 43 21");

    WaitingWrite::Decide();
    EXPECT_EQ(master.Receive(), "01 06 00 00 00 01");
}

TEST_F(TcpSlave, RangesReachTheLastAddressAndItemsWithoutAnOwnerAreCleared) {
    const std::array<std::uint16_t, 2> values{7, 8};
    ASSERT_EQ(ModbusSlaveAddHoldingRegs(slave.line, 1, {{{65534, 2}}}, ModbusAccess::Served), 1);
    EXPECT_EQ(ModbusSlaveSetHoldingRegsData(slave.line, 1, {{{65534, 2}}}, values), 2);
    EXPECT_EQ(master.Ask("01 03 FFFE 0002"), "01 03 04 00 07 00 08");
    EXPECT_THAT(master.Ask("01 03 0000 007D"), StartsWith("01 03 FA"));
    EXPECT_EQ(ModbusSlaveAddHoldingRegs(slave.line, 1, {{{65535, 2}}}, ModbusAccess::Served), -1);

    ModbusSlaveSetHoldingRegsData(slave.line, 1, {{{99, 2}}}, values);
    ModbusSlaveDeleteHoldingRegs(slave.line, 1, {{{99, 2}}}, ModbusAccess::Served);
    EXPECT_EQ(master.Ask("01 03 0063 0002"), "01 03 04 00 07 00 00");

    ModbusSlaveSetHoldingRegs(slave.line, 1, {{{0, 10}}}, ModbusAccess::Both);
    EXPECT_EQ(master.Ask("01 03 000A 0001"), "01 83 02");
    EXPECT_EQ(ModbusSlaveSetHoldingRegsData(slave.line, 1, {{{9, 2}}}, values), -1);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kENOENT));
    EXPECT_EQ(ModbusSlaveSetHoldingRegsData(slave.line, 1, {{{0, 3}}}, values), -1);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kENOMEM));
}

TEST_F(TcpSlave, ServesTablesOfOtherWidthsUnderOtherCodes) {
    ASSERT_EQ(ModbusSlaveSetRanges(slave.line, 1, 0x41, 24, {{{0, 4}}}, ModbusAccess::Served), 1);
    ModbusSlaveSetRangesData(slave.line, 1, 0x41, 24, {{{1, 1}}}, Hex("0A 0B 0C"));
    EXPECT_EQ(master.Ask("01 41 0000 0002"), "01 41 06 00 00 00 0A 0B 0C");
    EXPECT_EQ(ModbusSlaveSetRanges(slave.line, 1, modbus::kWriteSingleReg, 16, {}, ModbusAccess::Served), -1);
}

// Ranges set with some items refused answer those only once they are made available; a refused range that is not within
// the ranges is an error and changes nothing.
TEST_F(TcpSlave, RangesSetWithRefusedItemsAnswerThemOnlyOnceAvailable) {
    using modbus::kReadHoldingRegs, modbus::kRegisterWidth;
    const auto set = [&](ModbusRanges refused) {
        return ModbusSlaveSetRangesRefusing(slave.line, 1, kReadHoldingRegs, kRegisterWidth, {{{0, 4}}},
                                            ModbusAccess::Served, refused);
    };
    EXPECT_EQ(set({{{3, 2}}}), -1);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kEINVAL));
    EXPECT_EQ(master.Ask("01 03 0010 0001"), "01 03 02 00 00");

    ASSERT_EQ(set({{{1, 2}}}), 1);
    EXPECT_EQ(master.Ask("01 03 0010 0001"), "01 83 02");
    EXPECT_EQ(master.Ask("01 03 0000 0001"), "01 03 02 00 00");
    EXPECT_EQ(master.Ask("01 03 0000 0002"), "01 83 04");
    EXPECT_EQ(master.Ask("01 03 0002 0002"), "01 83 04");
    ModbusSlaveSetRangesAvailable(slave.line, 1, kReadHoldingRegs, kRegisterWidth, {{{1, 2}}}, true);
    EXPECT_EQ(master.Ask("01 03 0000 0004"), "01 03 08 00 00 00 00 00 00 00 00");
}

// The task may mark a register not good while a read/write waits for its write procedure: the read half is refused
// then too, not answered with the value that is no longer good.
TEST_F(TcpSlave, AReadAndWriteRefusesWhatTurnedNotGoodWhileItsWriteWaited) {
    ModbusSlaveSetWriteProc(
        [](int line, int, int unit, int, int, int, ByteView, void*) {
            const ModbusRange read{.start = 0, .count = 1};
            return ModbusSlaveSetRangesAvailable(line, unit, modbus::kReadHoldingRegs, modbus::kRegisterWidth,
                                                 {&read, 1}, false);
        },
        nullptr);
    EXPECT_EQ(master.Ask("01 17 0000 0001 0001 0001 02 0007"), "01 97 04");
    EXPECT_EQ(master.Ask("01 03 0000 0001"), "01 83 04");
}

// A mask write keeps the bits of the register's value that the masks leave: of a value that is not good it would
// command bits nobody knows, so it is refused before the write procedure sees it.
TEST_F(TcpSlave, AMaskWriteOfARegisterNotGoodIsRefusedUnwritten) {
    const ModbusRange reg{.start = 0, .count = 1};
    ModbusSlaveSetRangesAvailable(slave.line, 1, modbus::kReadHoldingRegs, modbus::kRegisterWidth, {&reg, 1}, false);
    EXPECT_EQ(master.Ask("01 16 0000 00F2 0025"), "01 96 04");
    EXPECT_EQ(slave.writes, 0);
    ModbusSlaveSetRangesAvailable(slave.line, 1, modbus::kReadHoldingRegs, modbus::kRegisterWidth, {&reg, 1}, true);
    EXPECT_EQ(master.Ask("01 16 0000 00F2 0025"), "01 16 00 00 00 F2 00 25");
    EXPECT_EQ(slave.writes, 1);
}

TEST_F(TcpSlave, CountsMessagesForTheDiagnosticsFunction) {
    master.Ask("01 03 0000 0000");
    master.Ask("09 07");
    EXPECT_EQ(master.Ask("01 08 000B 0000"), "01 08 00 0B 00 02");
    EXPECT_EQ(master.Ask("01 08 000D 0000"), "01 08 00 0D 00 01");
    EXPECT_EQ(master.Ask("01 08 000E 0000"), "01 08 00 0E 00 03");
    EXPECT_EQ(master.Ask("01 08 000A 0000"), "01 08 00 0A 00 00");
    EXPECT_EQ(master.Ask("01 08 000B 0000"), "01 08 00 0B 00 01");
}

TEST_F(TcpSlave, CutsFramesFromTheStreamAndIgnoresWrongLengths) {
    for (const char* ignored :
         {"01", "01 03 00", "01 06 0000 0001 00", "01 10 0000", "01 10 0000 0001 02 00", "01 17 00", "01 08"}) {
        master.Send(ignored);
    }
    master.SendRaw(Hex("0001 0000 0002 01 07  0002 0000 0006 01 04 00"));
    EXPECT_EQ(master.Receive(), "01 07 5A");
    master.SendRaw(Hex("02 0001"));
    EXPECT_EQ(master.Receive(), "01 04 02 12 34");
    EXPECT_EQ(master.transaction, 2);
    EXPECT_EQ(slave.writes, 0);
}

TEST_F(TcpSlave, BadHeaderEndsOnlyThatConnection) {
    for (const char* header : {"0001 0001 0002", "0001 0000 0000", "0001 0000 0100"}) {
        TcpEnd other = TcpEnd::Connect();
        other.SendRaw(Hex(header));
        EXPECT_EQ(other.Receive(), "closed");
    }
    EXPECT_EQ(master.Ask("01 07"), "01 07 5A");
}

TEST_F(TcpSlave, RequestProcedureAnswersSwallowsOrPassesOn) {
    const auto procedure = [](int line, int client, ByteView request, std::span<std::byte> reply, void*) {
        if (modbus::HeadOf(request).unit == 1) return -1;
        if (modbus::HeadOf(request).unit == 2) return 0;
        std::ranges::copy(AsBytes(ModbusSlaveGetLineName(line, client)), reply.begin());
        return 10;
    };
    ModbusSlaveSetDriverProc(procedure, nullptr);
    master.Send("02 07");
    EXPECT_EQ(master.Ask("01 07"), "01 07 5A");
    EXPECT_EQ(master.Ask("03 07"), HexText(AsBytes("127.0.0.1/")));
    ModbusSlaveSetDriverProc(nullptr, nullptr);
}

// With every place held by a master that works, a newcomer is served in the place of the one quiet longest.
TEST_F(TcpSlave, HoldsSixtyFourClientsAndTheQuietestMakesRoomForTheNext) {
    ASSERT_EQ(master.Ask("01 07"), "01 07 5A");
    std::vector<TcpEnd> others;
    while (others.size() < 63) others.push_back(TcpEnd::Connect());
    for (TcpEnd& other : others) ASSERT_EQ(other.Ask("01 07"), "01 07 5A");
    EXPECT_EQ(TcpEnd::Connect().Ask("01 07"), "01 07 5A");
    EXPECT_EQ(master.Receive(), "closed");
    for (TcpEnd& other : others) EXPECT_EQ(other.Ask("01 07"), "01 07 5A");
    EXPECT_THAT(log.Text(), Not(HasSubstr("Server is full")));
}

TEST_F(TcpSlave, OnlyANewPortDropsTheClients) {
    slave.options.writeTimeout += 1;
    ModbusSlaveSetLineOptions(slave.line, slave.options);
    EXPECT_EQ(master.Ask("01 07"), "01 07 5A");

    slave.options.port += 1;
    ModbusSlaveSetLineOptions(slave.line, slave.options);
    EXPECT_EQ(master.Receive(), "closed");
    ASSERT_TRUE(log.WaitFor("Listening on port 1503/tcp started"));
    EXPECT_EQ(TcpEnd::Connect(slave.options.port).Ask("01 07"), "01 07 5A");
}

TEST_F(TcpSlave, DropsASilentClient) {
    slave.options.keepAliveTimeout = 20;
    ModbusSlaveSetLineOptions(slave.line, slave.options);
    EXPECT_EQ(TcpEnd::Connect().Receive(), "closed");
    EXPECT_THAT(log.Text(), HasSubstr("Session expired due to inactivity (20 ms)"));
}

TEST_F(TcpSlave, DeletingTheLineDoesNotWaitForHalfAFrame) {
    master.SendRaw(Hex("0001 0000 0006 01"));
    ASSERT_TRUE(log.WaitFor("Receive 7 bytes"));
    EXPECT_EQ(ModbusSlaveDeleteLine(slave.line), 0);
    EXPECT_EQ(master.Receive(), "closed");
}

TEST(SerialSlave, StaysSilentOnDamageStrangersAndBroadcastsAndServesTheNextRequest) {
    const LogCapture log{kLogDump};
    const Pty wire;
    const TestSlave slave{ModbusLineType::Rtu, wire.Path()};
    ModbusSlaveCreateDevice(slave.line, 0);
    ModbusSlaveSetHoldingRegs(slave.line, 0, {{{0, 1}}}, ModbusAccess::Both);

    Bytes joined = RtuFrame("01 06 0000 0001");
    ByteWriter{joined}.Append(RtuFrame("01 07"));
    const std::pair<Bytes, std::string_view> unanswered[] = {
        {Hex("01 06 00"), "Invalid request CRC (read 3 bytes)"},
        {joined, "Invalid request CRC (read 12 bytes)"},
        {Bytes(600, std::byte{1}), "Invalid request CRC (read 518 bytes)"},  // the rest is dropped before the next
        {RtuFrame("07 07"), "Unknown Device Address, device 7, func 0x07, length 2 bytes, request ignored"},
        {RtuFrame("00 06 0000 0001"), "Reply is dropped due to broadcast request"},
    };
    for (const auto& [frame, message] : unanswered) {
        wire.Write(frame);
        ASSERT_TRUE(log.WaitFor(message)) << log.Text();
        AwaitListening(wire);
    }
    EXPECT_EQ(slave.writes, 1);

    wire.Write(RtuFrame("01 08 000C 0000"));
    EXPECT_EQ(wire.Read(8), RtuFrame("01 08 000C 0003"));
    wire.Write(RtuFrame("01 08 000F 0000"));
    EXPECT_EQ(wire.Read(8), RtuFrame("01 08 000F 0002"));
}

// A broadcast is answered with nothing, so its master goes on at once: a request the bus delivers while the slave is
// still busy with the broadcast is the master's next one. It is answered once the slave listens again, and carried out
// once.
TEST(SerialSlave, AnswersTheRequestThatCameWhileItWasBusyWithABroadcast) {
    struct Bus {
        const Pty& wire;
        Descriptor terminal;  // our own view of the slave's input
        std::atomic<int> writes = 0;
    };
    const LogCapture log{kLogDump};
    const Pty wire;
    const TestSlave slave{ModbusLineType::Rtu, wire.Path()};
    ModbusSlaveCreateDevice(slave.line, 0);
    ModbusSlaveSetHoldingRegs(slave.line, 0, {{{0, 2}}}, ModbusAccess::Both);
    Bus bus{wire, Descriptor{::open(wire.Path().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK)}};
    const Bytes stale = RtuFrame("01 06 0001 0009");
    ModbusSlaveSetWriteProc(
        [](int, int, int, int, int, int, ByteView, void* user) {
            Bus& on = *static_cast<Bus*>(user);
            if (on.writes++ > 0) return 0;
            on.wire.Write(RtuFrame("01 06 0001 0009"));
            EXPECT_TRUE(WaitUntil([&] {
                int waiting = 0;
                return ::ioctl(on.terminal.Fd(), FIONREAD, &waiting) == 0 && waiting == 8;
            }));
            return 0;
        },
        &bus);

    wire.Write(RtuFrame("00 06 0000 0001"));
    EXPECT_EQ(wire.Read(8), stale);
    EXPECT_TRUE(log.WaitFor("Reply is dropped due to broadcast request"));
    AwaitListening(wire);
    EXPECT_EQ(bus.writes, 2);
}

}  // namespace
}  // namespace velmora
