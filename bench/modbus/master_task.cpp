// The real modbusio, polling a slave of ours: its input turn and its reload, from the signal until it reports ready.
#include <numeric>
#include <stdexcept>
#include <vector>

#include "bench/modbus/figures.h"
#include "drivers/field/modbusslave/modbusslave.h"
#include "runtime/io/testing/stepped_io.h"

namespace velmora::bench {
namespace {

constexpr int kPoints = 50'000;
constexpr int kPort = 1504;
constexpr int kUnit = 1;
constexpr int kInputTask = 34;
constexpr int kOutputTask = 35;
constexpr int kFirstInputRegister = 300'001;
constexpr int kNetwork = 9;
constexpr int kRtuUnit = 13;
constexpr int kRegister = 1100;
constexpr int kTurns = 101;
// The tasks of the two sizes cannot run side by side, so each is built anew in every round and reloaded there, the
// smaller one first: both sizes meet the same mix of the cores' speeds, which change about every second.
constexpr int kRounds = 6;
constexpr int kReloadsARound = 2;

// Register n holds n.
int OpenSlave() {
    const int line = ModbusSlaveCreateLine(0, ModbusLineType::Tcp, "bench",
                                           {.port = kPort, .writeTimeout = -1, .keepAliveTimeout = -1});
    const ModbusRange all{0, kPoints};
    std::vector<std::uint16_t> values(kPoints);
    std::iota(values.begin(), values.end(), 1);
    ModbusSlaveCreateDevice(line, kUnit);
    ModbusSlaveSetInputRegs(line, kUnit, {&all, 1});
    ModbusSlaveSetInputRegsData(line, kUnit, {&all, 1}, values);
    if (!WaitUntil([&] { return ModbusSlaveGetLineState(line) == 1; })) throw std::runtime_error{"no slave"};
    return line;
}

// The task with that many scaled input points, all of which have been read.
class PollingTask {
public:
    explicit PollingTask(int points) : io_{{"modbusio", kInputTask, kOutputTask}, points + 3} {
        LogSetLevel(0);  // The fixture has raised it.
        const std::string options = StrPrintf("Port=%d\nUnitID=%d\nAddrMode=6", kPort, kUnit);
        const DeviceRecord& unit = io_.config.AddChain({{kNetwork}, {kRtuUnit, "127.0.0.1", options}});
        PointRecord* last = nullptr;
        for (int i = 0; i < points; ++i) {
            DeviceRecord& row = io_.config.AddDevice(unit, {kRegister, kFirstInputRegister + i});
            row.irMax = kPoints;
            last = &io_.config.AddInput("Input", TBasicType::Lreal, row);
            last->func1 = 1;
        }
        io_.Start();
        if (!io_.CycleUntil([&] { return io_.Value(*last) > 0; })) throw std::runtime_error{io_.TakeJournal()};
    }

    Seconds MedianOf(int runs, TaskEvt event) {
        return MedianTime(runs, [&] { Signal(event); });
    }

    // After one reload that is not timed: the first after the start is slower than those after it, and the figure is
    // the reload of a task that has been running.
    void TimeReloads(int runs, std::vector<Seconds>& times) {
        Signal(TaskEvt::Cfg);
        for (int run = 0; run < runs; ++run) times.push_back(Time([&] { Signal(TaskEvt::Cfg); }));
    }

private:
    // Spins while it waits, since the fixture's own waits are coarser than what is measured.
    void Signal(TaskEvt event) {
        volatile TaskRuntime& task = io_.Node().Runtime(kInputTask);
        task.status = TaskStatus::Wait;
        io_.Node().Send(kInputTask, event);
        while (task.status != TaskStatus::Ready) std::this_thread::yield();
    }

    SteppedIo io_;
};

}  // namespace

void MeasureMasterTask(Report& report) {
    const int slave = OpenSlave();
    Seconds turn{};
    std::vector<Seconds> quarterReloads;
    std::vector<Seconds> reloads;
    for (int round = 0; round < kRounds; ++round) {
        PollingTask{kPoints / 4}.TimeReloads(kReloadsARound, quarterReloads);
        PollingTask task{kPoints};
        if (round == 0) turn = task.MedianOf(kTurns, TaskEvt::Work);
        task.TimeReloads(kReloadsARound, reloads);
    }
    report.AtMost("modbusio input turn, a point of 50,000", turn / kPoints, std::chrono::nanoseconds{150});
    // Four times the rows take 4 times as long when the reload is linear, and 16 times when it is quadratic.
    report.Ratio("modbusio reload, 50,000 points", Percentile(reloads, 0.5), "12,500 points",
                 Percentile(quarterReloads, 0.5), 6);
    ModbusSlaveDeleteLine(slave);
}

}  // namespace velmora::bench
