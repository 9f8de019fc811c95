// Our TCP slave against a libmodbus slave, both asked by the same libmodbus master in alternating rounds.
#include <modbus/modbus.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>

#include "bench/modbus/figures.h"
#include "drivers/field/modbusslave/modbusslave.h"
#include "tests/support/wait_until.h"

namespace velmora::bench {
namespace {

constexpr int kOurPort = 1502;
constexpr int kTheirPort = 1503;
constexpr int kUnit = 1;
constexpr int kRegisters = 100;
constexpr int kRounds = 31;
constexpr int kRequestsPerRound = 2000;
constexpr int kClients = 64;

struct CloseContext {
    void operator()(modbus_t* context) const {
        modbus_close(context);
        modbus_free(context);
    }
};
using Context = std::unique_ptr<modbus_t, CloseContext>;

Context Connect(int port) {
    Context master{modbus_new_tcp("127.0.0.1", port)};
    modbus_set_slave(master.get(), kUnit);
    modbus_set_response_timeout(master.get(), kPatience.count(), 0);
    if (modbus_connect(master.get()) != 0) throw std::runtime_error{"cannot connect to the slave"};
    return master;
}

bool Read(const Context& master) {
    std::array<std::uint16_t, kRegisters> values{};
    return modbus_read_registers(master.get(), 0, kRegisters, values.data()) == kRegisters;
}

Seconds TimePerRequest(const Context& master) {
    const Seconds round = Time([&] {
        for (int i = 0; i < kRequestsPerRound; ++i) {
            if (!Read(master)) throw std::runtime_error{"a request failed"};
        }
    });
    return round / kRequestsPerRound;
}

int StartOurSlave() {
    ModbusSlaveLineOptions options{.port = kOurPort};
    ModbusSlaveCheckLineOptions({}, ModbusLineType::Tcp, options);
    const int line = ModbusSlaveCreateLine(0, ModbusLineType::Tcp, "bench", options);
    ModbusSlaveCreateDevice(line, kUnit);
    ModbusSlaveSetHoldingRegs(line, kUnit, {{{0, kRegisters}}}, ModbusAccess::Served);
    if (!WaitUntil([&] { return ModbusSlaveGetLineState(line) == 1; })) throw std::runtime_error{"no listener"};
    return line;
}

// Serves one client until it leaves.
std::jthread StartTheirSlave() {
    Context context{modbus_new_tcp("127.0.0.1", kTheirPort)};
    int listener = modbus_tcp_listen(context.get(), 1);
    return std::jthread{[slave = std::move(context), listener]() mutable {
        modbus_mapping_t* image = modbus_mapping_new(0, 0, kRegisters, 0);
        modbus_tcp_accept(slave.get(), &listener);
        std::array<std::uint8_t, MODBUS_TCP_MAX_ADU_LENGTH> request{};
        for (int size = 0; (size = modbus_receive(slave.get(), request.data())) > 0;) {
            modbus_reply(slave.get(), request.data(), size, image);
        }
        modbus_mapping_free(image);
        close(listener);
    }};
}

}  // namespace

void MeasureTcpSlave(Report& report) {
    const int line = StartOurSlave();
    const std::jthread theirSlave = StartTheirSlave();
    const Context toTheirs = Connect(kTheirPort);
    std::vector<Context> toOurs;
    while (toOurs.size() < kClients) toOurs.push_back(Connect(kOurPort));
    report.AtLeast("TCP slave, clients served at once", static_cast<double>(std::ranges::count_if(toOurs, Read)),
                   kClients, "clients");

    std::vector<Seconds> ours;
    std::vector<Seconds> theirs;
    for (int round = 0; round < kRounds; ++round) {
        ours.push_back(TimePerRequest(toOurs.front()));
        theirs.push_back(TimePerRequest(toTheirs));
    }
    report.Ratio("TCP slave, read of 100 registers", Percentile(ours, 0.5), "libmodbus", Percentile(theirs, 0.5), 1.0);
    ModbusSlaveDeleteLine(line);
}

}  // namespace velmora::bench
