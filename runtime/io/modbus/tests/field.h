// What the tests of the Modbus tasks share: the hardware types, a simulated unit, and mbpoll as an outside master.
// A test can have one simulated unit at a time.
#pragma once

#include <gmock/gmock.h>

#include <mutex>

#include "drivers/field/modbus/tests/lines.h"
#include "tests/support/child_process.h"
#include "tests/support/node/node_config.h"

namespace velmora {

constexpr int kPort = 2;
constexpr int kNetwork = 9;
constexpr int kRtuUnit = 13;
constexpr int kAsciiUnit = 14;
constexpr int kGateway = 19;
constexpr int kBit = 1002;
constexpr int kGroup = 1006;
constexpr int kRegister = 1100;

constexpr PointStatusWord kNoFault{};

using Texts = std::vector<std::string>;

// Unit 1, with 600 items in each table. It stores what is written, and keeps the messages that wrote it.
class SimulatedUnit {
public:
    static constexpr ModbusRange kAll{0, 600};

    explicit SimulatedUnit(ModbusLineType type = ModbusLineType::Tcp, std::string_view name = "unit")
        : line_{ModbusSlaveCreateLine(0, type, name, {PatientOptions().serial, kTestPort, kPatienceMs, -1})} {
        ModbusSlaveSetDriverProc(OnRequest, this);
        ModbusSlaveSetWriteProc(Store, nullptr);
        ModbusSlaveCreateDevice(line_, 1);
        ModbusSlaveSetCoils(line_, 1, {&kAll, 1}, ModbusAccess::Both);
        ModbusSlaveSetHoldingRegs(line_, 1, {&kAll, 1}, ModbusAccess::Both);
        ModbusSlaveSetDiscreteInputs(line_, 1, {&kAll, 1});
        ModbusSlaveSetInputRegs(line_, 1, {&kAll, 1});
        EXPECT_TRUE(WaitUntil([&] { return ModbusSlaveGetLineState(line_) == 1; }));
    }
    ~SimulatedUnit() {
        ModbusSlaveDeleteLine(line_);
        ModbusSlaveSetDriverProc(nullptr, nullptr);
    }

    int Line() const { return line_; }

    void SetHoldings(std::uint16_t first, const std::vector<std::uint16_t>& values) const {
        const ModbusRange range{first, static_cast<std::uint16_t>(values.size())};
        ModbusSlaveSetHoldingRegsData(line_, 1, {&range, 1}, values);
    }

    // Answers the requests of that function with this message; an empty one restores the usual answer.
    void Misanswer(int function, std::string_view message) {
        const std::scoped_lock lock{mutex_};
        wrongAnswers_[function] = Hex(message);
    }

    // The write requests since the last call, in hexadecimal.
    Texts TakeWrites() {
        const std::scoped_lock lock{mutex_};
        return std::exchange(writes_, {});
    }

private:
    static int OnRequest(int, int, ByteView request, std::span<std::byte> reply, void* user) {
        auto& unit = *static_cast<SimulatedUnit*>(user);
        const std::scoped_lock lock{unit.mutex_};
        const int function = modbus::HeadOf(request).function;
        if (function > modbus::kReadInputRegs) unit.writes_.push_back(HexText(request));
        const Bytes& wrong = unit.wrongAnswers_[function];
        std::ranges::copy(wrong, reply.begin());
        return wrong.empty() ? -1 : static_cast<int>(wrong.size());
    }

    static int Store(int line, int, int unit, int function, int first, int count, ByteView data, void*) {
        const ModbusRange range{static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(count)};
        if (function == modbus::kWriteSingleCoil || function == modbus::kWriteMultipleCoils) {
            return ModbusSlaveSetCoilsData(line, unit, {&range, 1}, data);
        }
        return ModbusSlaveSetRangesData(line, unit, modbus::kReadHoldingRegs, modbus::kRegisterWidth, {&range, 1},
                                        data);
    }

    std::mutex mutex_;
    std::map<int, Bytes> wrongAnswers_;
    Texts writes_;
    const int line_;
};

// The options of a TCP line to the test's port that neither hurries nor dawdles.
inline std::string TcpOptions(std::string_view more = {}) {
    return StrPrintf("%s\nPort=%d\nUnitID=1\nScanDelay=10\nReadTimeout=%d\nWriteTimeout=%d", more, kTestPort,
                     kPatienceMs, kPatienceMs);
}

// One exchange with unit 1; gives all that mbpoll prints.
inline std::string Mbpoll(int port, const Texts& options, const Texts& values = {}) {
    Texts words{"mbpoll", "-1", "-o", "10", "-p", std::to_string(port)};
    for (const Texts& part : {options, {"127.0.0.1"}, values}) words.insert(words.end(), part.begin(), part.end());
    const ProgramResult result = RunProgram(words);
    return result.output + result.errors;
}

}  // namespace velmora
