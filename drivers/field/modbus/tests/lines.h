// Lines of the two Modbus drivers as tests want them: open on construction, patient, and deleted with the object.
// Also one end of a TCP connection on which the test itself speaks Modbus.
#pragma once

#include "drivers/field/modbus/framing.h"
#include "drivers/field/modbusmaster/modbusmaster.h"
#include "drivers/field/modbusslave/modbusslave.h"
#include "platform/os/io/socket.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/wait_until.h"

namespace velmora {

inline constexpr int kPatienceMs = 30000;
inline constexpr int kTestPort = 1502;

inline ModbusLineOptions PatientOptions(int port = kTestPort) {
    return {.serial = {.baudRate = 38400,
                       .dataBits = 8,
                       .parity = 'N',
                       .stopBits = 1,
                       .firstByteTimeout = kPatienceMs,
                       .lastByteTimeout = 10,
                       .retryCount = 1,
                       .scanDelay = 10},
            .port = port,
            .connectTimeout = kPatienceMs,
            .writeTimeout = kPatienceMs,
            .readTimeout = kPatienceMs};
}

struct TestMaster {
    TestMaster(ModbusLineType type, std::string_view name, const ModbusLineOptions& options = PatientOptions())
        : line{ModbusMasterCreateLine(0, type, name, options)} {
        EXPECT_TRUE(WaitUntil([&] { return ModbusMasterGetLineState(line) == 1; }));
    }
    ~TestMaster() { ModbusMasterDeleteLine(line); }

    // "<status>: <response>" of a request function, called with these arguments after the line.
    template <class Function, class... Args>
    std::string Call(Function function, const Args&... args) const {
        Bytes response(modbus::kMaxResponseSize);
        int length = 0;
        int status = 99;
        function(line, args..., {response, &length, &status});
        return StrPrintf("%d: %s", status, HexText(ByteView{response}.first(length)));
    }

    // The cached holding registers, with "?" for those that are not valid; empty while the device is offline.
    std::string Holdings(int device, ModbusRange range) const {
        std::vector<std::uint16_t> values(range.count);
        Bytes validity(range.count);
        const int count = ModbusMasterGetHoldingRegsData(line, device, {&range, 1}, validity, values);
        std::string text;
        for (int i = 0; i < count; ++i) text += modbus::GetBit(validity, i) ? StrPrintf("%X ", values[i]) : "? ";
        return text;
    }

    const int line;
};

// Unit 1 has 2000 coils and 200 holding registers, of which the first 100 are writable, and 16 inputs of each kind.
// What masters write is noted and stored; a register refuses the value 0xDEAD.
struct TestSlave {
    explicit TestSlave(ModbusLineType type = ModbusLineType::Tcp, std::string_view name = "slave")
        : line{ModbusSlaveCreateLine(0, type, name, options)} {
        ModbusSlaveSetWriteProc(Write, this);
        ModbusSlaveCreateDevice(line, 1);
        ModbusSlaveSetCoils(line, 1, {{{0, 2000}}}, ModbusAccess::Served);
        ModbusSlaveAddCoils(line, 1, {{{0, 100}}}, ModbusAccess::Writable);
        ModbusSlaveSetHoldingRegs(line, 1, {{{0, 200}}}, ModbusAccess::Served);
        ModbusSlaveAddHoldingRegs(line, 1, {{{0, 100}}}, ModbusAccess::Writable);
        ModbusSlaveSetDiscreteInputs(line, 1, {{{0, 16}}});
        ModbusSlaveSetInputRegs(line, 1, {{{0, 16}}});
        ModbusSlaveSetDiscreteInputsData(line, 1, {{{1, 3}, {9, 1}}}, Hex("05 01"));
        ModbusSlaveSetInputRegsData(line, 1, {{{2, 2}}}, std::array<std::uint16_t, 2>{0x1234, 0xABCD});
        ModbusSlaveSetExceptionStatus(line, 1, 0x5A);
        ModbusSlaveSetDiagnosticRegister(line, 1, 0x1122);
        EXPECT_TRUE(WaitUntil([&] { return ModbusSlaveGetLineState(line) == 1; }));
    }
    ~TestSlave() {
        ModbusSlaveDeleteLine(line);
        ModbusSlaveSetWriteProc(nullptr, nullptr);
    }

    static int Write(int line, int, int unit, int function, int start, int count, ByteView data, void* user) {
        ++static_cast<TestSlave*>(user)->writes;
        if (HexText(data) == "AD DE") return -1;
        const ModbusRange range{static_cast<std::uint16_t>(start), static_cast<std::uint16_t>(count)};
        if (function == modbus::kWriteSingleCoil || function == modbus::kWriteMultipleCoils) {
            return ModbusSlaveSetCoilsData(line, unit, {&range, 1}, data);
        }
        return ModbusSlaveSetRangesData(line, unit, modbus::kReadHoldingRegs, modbus::kRegisterWidth, {&range, 1},
                                        data);
    }

    ModbusSlaveLineOptions options{PatientOptions().serial, kTestPort, kPatienceMs, -1};
    std::atomic<int> writes = 0;
    const int line;
};

struct TcpEnd {
    static TcpEnd Connect(int port = kTestPort) {
        TcpEnd end;
        EXPECT_EQ(end.socket.Connect({kLoopbackAddress, static_cast<std::uint16_t>(port)}, {kPatience}), IoStatus::Ok);
        return end;
    }

    static TcpEnd Accept(const ListeningSocket& listener) {
        TcpEnd end;
        EXPECT_EQ(listener.Accept(end.socket, {kPatience}), IoStatus::Ok);
        return end;
    }

    void SendRaw(ByteView bytes) const { socket.WriteAll(bytes, {kPatience}); }

    // Under the transaction identifier that was last received.
    void Send(std::string_view message) const {
        Bytes frame;
        SendRaw(modbus::EncodeTcpFrame(transaction, Hex(message), frame));
    }

    // The next message, or "closed".
    std::string Receive() {
        Bytes bytes(modbus::MbapHeader::kSize);
        const IoStatus status = socket.ReadExactly(bytes, {kPatience}).status;
        if (status != IoStatus::Ok) return status == IoStatus::Closed ? "closed" : "silent";
        const modbus::MbapHeader header = modbus::DecodeMbapHeader(bytes);
        transaction = header.transaction;
        bytes.resize(header.length);
        socket.ReadExactly(bytes, {kPatience});
        return HexText(bytes);
    }

    std::string Ask(std::string_view message) {
        Send(message);
        return Receive();
    }

    StreamSocket socket;
    std::uint16_t transaction = 0;
};

inline Bytes RtuFrame(std::string_view message) {
    Bytes frame;
    modbus::EncodeSerialFrame(ModbusLineType::Rtu, Hex(message), frame);
    return frame;
}

}  // namespace velmora
