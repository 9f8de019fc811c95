// A real node serves short floats through iecgate to masters that are built on iecmaster.
#include <atomic>
#include <thread>

#include "bench/support/report.h"
#include "drivers/field/iec60870/types.h"
#include "drivers/field/iecmaster/iecmaster.h"
#include "tests/support/node/test_node.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using bench::Seconds;

constexpr int kQueueBroker = 2;
constexpr int kIecGate = 76;
constexpr int kHwShortFloat = 2613;
constexpr int kCycleMs = 200;
constexpr int kMeasuredCycles = 15;

NodeConfig ServerOf(int points) {
    NodeConfig config;
    config.OwnNode().cycleSize = kCycleMs;
    config.AddTask(kQueueBroker, TaskGroup::Link);
    config.AddTask(kIecGate, TaskGroup::Serv);
    const DeviceRecord& station = config.AddChain({{9}, {2504, "Server"}}, DeviceGroup::DataServer);
    for (int n = 1; n <= points; ++n) {
        NodeConfig::Publish(config.AddPoint(StrPrintf("P%d", n), TBasicType::Real),
                            config.AddDevice(station, {kHwShortFloat, n}));
    }
    return config;
}

class Masters {
public:
    // Returns when each has got the values that the points start with.
    Masters(int count, int points) {
        Iec870cSetOverflowProc(Drain, this);
        IecLineOptions options{.sizes = iec60870::UsualSizes(IecLineType::Tcp)};
        Iec870cCheckLineOptions({}, IecLineType::Tcp, options);
        for (int n = 1; n <= count; ++n) {
            lines_.push_back(Iec870cCreateLine(1, IecLineType::Tcp, StrPrintf("127.0.0.%d", n), options));
            Iec870cCreateDevice(lines_.back(), 1);
        }
        WaitFor(std::int64_t{count} * points);
    }

    ~Masters() {
        for (const int line : lines_) Iec870cDeleteLine(line);
    }

    std::int64_t Received() {
        for (const int line : lines_) Drain(line, 0, 0, this);
        return received_;
    }

    void WaitFor(std::int64_t total) {
        if (!WaitUntil([&] { return Received() >= total; })) throw std::runtime_error{"objects are missing"};
    }

    void Interrogate() const { Iec870cAsyncCmd(lines_.front(), 0, 0); }

private:
    static int Drain(int line, int device, int /*reserved*/, void* self) {
        thread_local IecObjects buffer(kIecBufferSize);
        const int count = std::max(Iec870cGetDeviceData(line, device, buffer), 0);
        static_cast<Masters*>(self)->received_ += count;
        return count;
    }

    std::vector<int> lines_;
    std::atomic<std::int64_t> received_ = 0;
};

// Objects a second that reach the masters while every point changes in every cycle.
double Stream(TestNode& node, Masters& masters, int points) {
    const std::jthread changes{[&](const std::stop_token& stop) {
        for (int step = 1; !stop.stop_requested(); ++step) {
            for (int pointNo = 1; pointNo <= points; ++pointNo) node.Point(pointNo).value = step % 100;
            std::this_thread::sleep_for(50ms);
        }
    }};
    node.WaitCycles(2);
    const std::int64_t before = masters.Received();
    const Seconds time = bench::Time([&] { node.WaitCycles(kMeasuredCycles); });
    return static_cast<double>(masters.Received() - before) / time.count();
}

int Overruns(TestNode& node) {
    const std::string journal = node.Journal();
    int count = 0;
    for (auto at = journal.find("EXCEEDED"); at != std::string::npos; at = journal.find("EXCEEDED", at + 1)) ++count;
    return count;
}

void MeasureOneMaster(bench::Report& report) {
    constexpr int kPoints = 30000;  // a point goes out at most once a cycle
    TestNode node{ServerOf(kPoints)};
    Masters master{1, kPoints};
    report.AtLeast("spontaneous objects to one master", Stream(node, master, kPoints), 100000, "/s");
}

void MeasureInterrogationAndCrowd(bench::Report& report) {
    constexpr int kPoints = 10000;
    constexpr int kMasters = 64;
    constexpr int kMirrors = 2;  // confirmation and termination
    TestNode node{ServerOf(kPoints)};
    {
        Masters master{1, kPoints};
        node.WaitCycles(2);
        const Seconds time = bench::MedianTime(5, [&] {
            const std::int64_t before = master.Received();
            master.Interrogate();
            master.WaitFor(before + kPoints + kMirrors);
        });
        report.AtMost("interrogation of 10,000 objects", time, 200ms);
    }
    node.WaitCycles(2);
    Masters crowd{kMasters, kPoints};
    node.ClearJournal();
    const double offered = kMasters * kPoints * 1000.0 / kCycleMs;
    report.AtLeast("share of the changes that reach 64 masters", 100 * Stream(node, crowd, kPoints) / offered, 90, "%");
    report.AtMost("cycle overruns with 64 masters", Overruns(node), 0, "");
}

}  // namespace
}  // namespace velmora

int main() {
    velmora::EnterSandbox();
    velmora::LogSetLevel(0);
    setenv("VELMORA_RETRY_MS", "100", 1);
    velmora::bench::Report report;
    velmora::MeasureOneMaster(report);
    velmora::MeasureInterrogationAndCrowd(report);
    return report.ExitCode();
}
