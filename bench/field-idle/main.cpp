// Receive-only tasks on 32 silent lines: the share of a core that they take while nothing arrives, and how long a
// STOP takes to end them.
#include <unistd.h>

#include <fstream>
#include <thread>

#include "bench/support/process_time.h"
#include "bench/support/report.h"
#include "core/log/log.h"
#include "runtime/io/testing/stepped_io.h"
#include "tests/support/sandbox.h"
#include "tests/support/scripted_pty.h"

namespace velmora::bench {
namespace {

constexpr int kLines = 32;
constexpr std::chrono::seconds kWatched{5};

struct Family {
    IoProgram program;
    std::vector<DeviceRow> below;  // under each serial port
    std::string portOptions;
};

void Measure(Report& report, const Family& family) {
    std::vector<std::unique_ptr<Pty>> ports;
    SteppedIo io{family.program, 6 * kLines + 10};
    for (int i = 0; i < kLines; ++i) {
        ports.push_back(std::make_unique<Pty>());
        std::vector<DeviceRow> chain{{2, ports.back()->Path(), family.portOptions}};
        chain.insert(chain.end(), family.below.begin(), family.below.end());
        DeviceRecord& row = io.config.AddChain(chain);
        row.ioType = IoType::Input;
        io.config.AddInput("Value", TBasicType::Dint, row);
    }
    ChildProcess& task = io.Start();
    LogSetLevel(0);
    io.Cycle();
    const Seconds before = CpuTime(task.Id());
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kWatched);
    const Seconds used = CpuTime(task.Id()) - before;
    const Seconds watched = std::chrono::steady_clock::now() - start;
    const std::string name{family.program.name};
    report.AtMost(name + ": share of a core, 32 silent lines", 100 * used / watched, 1, "%");
    const Seconds stopping = Time([&] {
        io.Node().Send(family.program.inputId, TaskEvt::Stop);
        task.Wait();
    });
    report.AtMost(name + ": STOP to exit", stopping, Seconds{1});
}

}  // namespace
}  // namespace velmora::bench

int main() {
    using namespace velmora;
    EnterSandbox();
    LogSetLevel(0);
    bench::Report report;
    bench::Measure(report, {{"nmeaio", 44}, {{501, "GP"}, {502, "GGA"}, {1001, 7}}, "Bluetooth=0"});
    bench::Measure(report, {{"alarmcidio", 78}, {{2911, 1}, {2902, 1}, {2903, 1}, {2904, 0}}, ""});
    bench::Measure(report, {{"isolinkio", 70, 71}, {{2301, 1}, {1001, "A1"}}, ""});
    bench::Measure(report, {{"upsio", 17, 68}, {{16, 0}, {1001, 3}}, ""});
    bench::Measure(report, {{"smsio", 30, 31}, {{61, 0}, {63, "+79161234567"}, {1711, 0}, {1721}, {1012, 5}}, ""});
    return report.ExitCode();
}
