// What an operator judges a break of the node link by: how soon a peer that is killed or falls silent has its points
// marked not live, how soon they are live again once it is back, and how a command given for a silent peer ends.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <set>

#include "bench/support/report.h"
#include "core/log/log.h"
#include "core/points/point_liveness.h"
#include "runtime/link/testing/linked_nodes.h"
#include "tests/support/child_process.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRepetitions = 5;
constexpr int kCycleMs = 100;
constexpr int kKeepAliveMs = 3000;
constexpr bench::Seconds kCommandLifetime{5};
// A connection that the keep-alive has dropped is tried again after this pause.
constexpr int kRetryPauseMs = 10'000;
constexpr bench::Seconds kLongest{60};  // the longest a figure is waited for before it counts as this much

// Two nodes on one host, so each has ports of its own. Node 1 owns the points; node 2 watches them.
NodeConfig Project() {
    const std::string keepAlive = "\nKeepAliveTimeout=" + std::to_string(kKeepAliveMs);
    NodeConfig project;
    project.OwnNode().environment =
        "DataPort=8710\nEventPort=8711\nDirectPort=8712\nConnectTimeout=10000\nWriteTimeout=1000" + keepAlive;
    project.OwnNode().cycleSize = kCycleMs;
    NodeRecord& station = project.AddNode(2);
    station.environment =
        "DataPort=9710\nEventPort=9711\nDirectPort=9712\nConnectTimeout=10000\nWriteTimeout=1000" + keepAlive;
    station.cycleSize = kCycleMs;
    project.AddPoint("Level");
    project.AddPoint("Setpoint");
    return project;
}

// The time from `since` until the condition holds, or kLongest if it never does.
template <typename Condition>
bench::Seconds Until(Clock::time_point since, Condition&& condition) {
    while (!condition()) {
        if (Clock::now() - since > kLongest) return kLongest;
        std::this_thread::sleep_for(std::chrono::milliseconds{1});
    }
    return Clock::now() - since;
}

struct Figures {
    std::vector<bench::Seconds> killedMarked;
    std::vector<bench::Seconds> silentMarked;
    std::vector<bench::Seconds> resumedLive;
    std::vector<bench::Seconds> restartedLive;
    std::vector<bench::Seconds> commandEnded;
    int commandsNotReportedFailed = 0;
    int commandsCarriedOutLate = 0;
    std::set<std::string> commandReplies;  // what the giver was told, each text once
};

class Plant {
public:
    Plant() : project_{Project()}, station_{WithLinkTasks(project_, 2)}, plc_{WithLinkTasks(project_, 1)} {
        Require(WaitForControlLines(), "the station's command line to node 1 did not come up");
    }

    // The peer's administrator, by its id; its tasks follow it.
    void KillPeer(Figures& figures) {
        const Clock::time_point killed = Clock::now();
        ::kill(plc_.Administrator().Id(), SIGKILL);
        figures.killedMarked.push_back(Until(killed, [&] { return IsMarked(); }));

        plc_.Kill();
        // Start times are whole seconds: a run that began in the same second would pass for the one before.
        std::this_thread::sleep_for(std::chrono::milliseconds{1100});
        station_.ClearJournal();
        const Clock::time_point restarted = Clock::now();
        plc_.Start();
        figures.restartedLive.push_back(Until(restarted, [&] { return IsLive(); }));
        Require(WaitForControlLines(), "the station's command line to node 1 did not come back");
    }

    // Every process of the peer held, as a host that hangs; a command for its point given at once.
    void SilenceAndResume(Figures& figures, int value) {
        Require(WaitUntil([&] { return IsLive(); }), "node 1's level is not live on the station");
        const double before = plc_.Value(setpoint_);
        const std::vector<pid_t> peer = PeerProcesses();
        const Clock::time_point silenced = Clock::now();
        for (const pid_t process : peer) ::kill(process, SIGSTOP);
        std::future<ProgramResult> command = std::async(std::launch::async, [&] {
            return RunProgram({"pointview", station_.AdmOption(), "-L", std::to_string(value), "Setpoint"});
        });
        figures.silentMarked.push_back(Until(silenced, [&] { return IsMarked(); }));
        const ProgramResult given = command.get();
        figures.commandEnded.push_back(Clock::now() - silenced);
        figures.commandReplies.insert(given.output + given.errors);
        const bool reportedFailed = given.exitCode == 1 && given.output.find("Command for point") != std::string::npos;
        if (!reportedFailed) {
            ++figures.commandsNotReportedFailed;
            std::printf("a command for the silent peer ended %d: %s%s\n", given.exitCode, given.output.c_str(),
                        given.errors.c_str());
        }

        station_.ClearJournal();
        const Clock::time_point resumed = Clock::now();
        for (const pid_t process : peer) ::kill(process, SIGCONT);
        figures.resumedLive.push_back(Until(resumed, [&] { return IsLive(); }));
        Require(WaitForControlLines(), "the station's command line to node 1 did not come back");

        // Whatever the peer found waiting for it once it went on has had its turns by now.
        plc_.WaitCycles(10);
        if (reportedFailed && plc_.Value(setpoint_) != before) ++figures.commandsCarriedOutLate;
    }

private:
    static void Require(bool done, const char* what) {
        if (!done) throw std::runtime_error{what};
    }

    bool WaitForControlLines() { return station_.WaitForJournal("controlmgr: Node \"Node1\" is online"); }

    bool IsMarked() { return station_.Status(level_).Has(PointStatus::NetError); }

    bool IsLive() {
        const PointRuntime& shown = station_.Point(level_);
        return IsPointLive(shown.status, shown.time);
    }

    std::vector<pid_t> PeerProcesses() {
        std::vector<pid_t> processes = {plc_.Administrator().Id()};
        for (const int kind : {kPointClientKind, kEventClientKind, kControlManagerKind, kQueueBrokerKind,
                               kPointServerKind, kEventServerKind}) {
            processes.push_back(plc_.Task(kind).processId);
        }
        return processes;
    }

    NodeConfig project_;
    TestNode station_;  // first, so that its home is this program's and pointview finds it
    TestNode plc_;
    PointRef level_{1};
    PointRef setpoint_{2};
};

void Print(bench::Report& report, std::string_view name, const std::vector<bench::Seconds>& samples,
           bench::Seconds target) {
    const std::string title{name};
    report.AtMost(title + ", median", bench::Percentile(samples, 0.5), target);
    report.AtMost(title + ", worst", bench::Percentile(samples, 1.0), target);
}

}  // namespace
}  // namespace velmora

int main() {
    using namespace velmora;
    using std::chrono::milliseconds;
    EnterSandbox();
    LogSetLevel(kLogError);
    Figures figures;
    {
        Plant plant;
        for (int repetition = 1; repetition <= kRepetitions; ++repetition) {
            plant.SilenceAndResume(figures, 100 + repetition);
            plant.KillPeer(figures);
        }
    }

    for (const std::string& reply : figures.commandReplies)
        std::printf("a command for the silent peer: %s", reply.c_str());
    bench::Report report;
    Print(report, "killed peer's points marked NET_ERROR", figures.killedMarked, std::chrono::seconds{1});
    Print(report, "silent peer's points marked NET_ERROR", figures.silentMarked, milliseconds{kKeepAliveMs + 1000});
    Print(report, "silent peer's points live again after it goes on", figures.resumedLive,
          milliseconds{kRetryPauseMs + 2 * kCycleMs + 1000});
    Print(report, "restarted peer's points live again", figures.restartedLive, std::chrono::seconds{15});
    Print(report, "command for a silent peer's point ended", figures.commandEnded,
          kCommandLifetime + std::chrono::seconds{1});
    report.AtMost("commands for a silent peer not reported failed", figures.commandsNotReportedFailed, 0, "");
    report.AtMost("commands carried out after they were reported failed", figures.commandsCarriedOutLate, 0, "");
    return report.ExitCode();
}
