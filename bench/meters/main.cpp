// The meter frame: what a line costs while it waits for a silent calculator, meter or bus unit, and the input turn
// of heatcalcio and mercuryio with 256 meters, four points each.
#include <sys/resource.h>

#include <functional>
#include <stdexcept>
#include <thread>

#include "bench/support/report.h"
#include "drivers/devices/dimetix/dimetix.h"
#include "drivers/devices/heatcalc/heatcalc.h"
#include "drivers/devices/isomonitor/isomonitor.h"
#include "drivers/devices/kmunit/kmunit.h"
#include "drivers/devices/mercury/mercury.h"
#include "runtime/io/testing/stepped_io.h"
#include "tests/support/sandbox.h"
#include "tests/support/scripted_pty.h"

namespace velmora::bench {
namespace {

constexpr int kHeatcalcIo = 27;
constexpr int kMercuryIo = 54;
constexpr int kMeters = 256;
constexpr int kPointsPerMeter = 4;
constexpr int kTurns = 201;

Seconds CpuTime() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return Seconds{time.tv_sec + time.tv_usec / 1e6}; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The share of a core that the process uses for 3 s while `state()` stays 1.
double LoadWhileOpen(const std::function<int()>& state) {
    if (!WaitUntil([&] { return state() == 1; })) throw std::runtime_error{"no line"};
    const Seconds cpuBefore = CpuTime();
    const Seconds wall = Time([] { std::this_thread::sleep_for(std::chrono::seconds{3}); });
    return (CpuTime() - cpuBefore) / wall * 100;
}

// An insulation monitor that sends nothing: the line listens 100 ms at a time.
double ListeningLineLoad() {
    const ScriptedPty silent;
    IrdhLineOptions options{.inactivityTimeData = 1000};
    IrdhCheckLineOptions("", options);
    const int line = IrdhCreateLine(1, silent.Path(), options);
    const double load = LoadWhileOpen([&] { return IrdhGetLineState(line); });
    IrdhDeleteLine(line);
    return load;
}

// Ten distance sensors that never answer.
double SilentSensorsLoad() {
    const ScriptedPty silent;
    SerialLineOptions options{.firstByteTimeout = 100, .lastByteTimeout = 20, .scanDelay = 10};
    FlsCheckLineOptions("", kFlsSerialLine, options);
    const int line = FlsCreateLine(1, kFlsSerialLine, silent.Path(), options);
    for (int sensor = 0; sensor < kFlsSensors; ++sensor) FlsCreateDevice(line, sensor);
    const double load = LoadWhileOpen([&] { return FlsGetLineState(line); });
    FlsDeleteLine(line);
    return load;
}

// A bus unit that never answers, asked for its cards in every cycle.
double SilentUnitLoad() {
    const ScriptedPty silent;
    KmunitLineOptions options{};
    KmunitCheckLineOptions(0, options);
    const int line = KmunitCreateLine(1, silent.Path(), options);
    KmunitCreateDevice(line, 1);
    const double load = LoadWhileOpen([&] { return KmunitGetLineState(line); });
    KmunitDeleteLine(line);
    return load;
}

// A calculator that never answers, asked over and over with a short first-byte time-out.
double WaitingLineLoad() {
    const ScriptedPty silent;
    const SerialLineOptions options{.baudRate = 9600,
                                    .dataBits = 8,
                                    .parity = 'N',
                                    .stopBits = 1,
                                    .firstByteTimeout = 100,
                                    .lastByteTimeout = 20,
                                    .retryCount = 3,
                                    .scanDelay = 10};
    const int line = SptCreateLine(1, 1, silent.Path(), options);
    SptCreateDevice(line, 1, 2, 0xFFF, 0x3F, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 1);
    if (!WaitUntil([&] { return SptGetLineState(line) == 1; })) throw std::runtime_error{"no line"};
    const Seconds cpuBefore = CpuTime();
    const Seconds wall = Time([] { std::this_thread::sleep_for(std::chrono::seconds{3}); });
    const Seconds cpu = CpuTime() - cpuBefore;
    SptDeleteLine(line);
    return cpu / wall * 100;
}

// Mercury 230 meters that never answer, opened over and over.
double WaitingMeterLoad() {
    const ScriptedPty silent;
    SerialLineOptions options{.firstByteTimeout = 100, .lastByteTimeout = 20, .retryCount = 3, .scanDelay = 10};
    MrcCheckLineOptions("", options);
    const int line = MrcCreateLine(1, silent.Path(), options);
    for (int meter = 1; meter <= 10; ++meter) MrcCreateDevice(line, meter, "582936");
    const double load = LoadWhileOpen([&] { return MrcGetLineState(line); });
    MrcDeleteLine(line);
    return load;
}

// A program's meters on their own ports, `perLine` a port, each with four values.
struct Family {
    IoProgram program;
    int perLine;
    // Adds meter `index` of its line under `port` and returns the device that holds its values.
    std::function<DeviceRecord&(NodeConfig&, DeviceRecord& port, int index)> addMeter;
};

const Family kHeatCalculators{{"heatcalcio", kHeatcalcIo}, 61, [](NodeConfig& config, DeviceRecord& port, int index) {
                                  return std::ref(config.AddDevice(config.AddDevice(port, {68, index}), {159, 1}));
                              }};
const Family kMercuryMeters{{"mercuryio", kMercuryIo}, 255, [](NodeConfig& config, DeviceRecord& port, int index) {
                                return std::ref(config.AddDevice(config.AddDevice(port, {2100, index}), {2103, 0}));
                            }};

class ManyMeters {
public:
    explicit ManyMeters(const Family& family) : io_{family.program, kMeters * (kPointsPerMeter + 3) + 20} {
        LogSetLevel(0);
        DeviceRecord* port = nullptr;
        for (int meter = 0; meter < kMeters; ++meter) {
            if (meter % family.perLine == 0) {
                ports_.emplace_back(std::make_unique<Pty>());
                port = &io_.config.AddChain({{2, ports_.back()->Path(), "FirstByteTimeout=100"}});
            }
            DeviceRecord& values = family.addMeter(io_.config, *port, meter % family.perLine);
            for (int parameter = 1; parameter <= kPointsPerMeter; ++parameter) {
                io_.config.AddInput("P", TBasicType::Lreal, io_.config.AddDevice(values, {1001, parameter}));
            }
        }
        io_.Start();
        task_ = family.program.inputId;
    }

    Seconds MedianTurn() {
        volatile TaskRuntime& task = io_.Node().Runtime(task_);
        return MedianTime(kTurns, [&] {
            task.status = TaskStatus::Wait;
            io_.Node().Send(task_, TaskEvt::Work);
            while (task.status != TaskStatus::Ready) std::this_thread::yield();
        });
    }

private:
    std::vector<std::unique_ptr<Pty>> ports_;
    SteppedIo io_;
    int task_ = 0;
};

}  // namespace
}  // namespace velmora::bench

int main() {
    using namespace velmora;
    using namespace velmora::bench;
    EnterSandbox();
    LogSetLevel(0);
    Report report;
    report.AtMost("a line waiting for a silent calculator", WaitingLineLoad(), 1, "% of a core");
    report.AtMost("a line listening to a silent insulation monitor", ListeningLineLoad(), 1, "% of a core");
    report.AtMost("a line asking ten silent distance sensors", SilentSensorsLoad(), 1, "% of a core");
    report.AtMost("a line opening ten silent electricity meters", WaitingMeterLoad(), 1, "% of a core");
    report.AtMost("a line asking a silent bus unit", SilentUnitLoad(), 1, "% of a core");
    for (const auto& [family, what] : {std::pair{&kHeatCalculators, "heatcalcio input turn, 256 calculators"},
                                       std::pair{&kMercuryMeters, "mercuryio input turn, 256 meters"}}) {
        ManyMeters meters{*family};
        report.AtMost(what, meters.MedianTurn(), std::chrono::milliseconds{2});
    }
    return report.ExitCode();
}
