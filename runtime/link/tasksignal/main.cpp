// tasksignal: exchanges event states with the project's other nodes, and writes them into archive data files.
#include "runtime/link/drivers/velae4c/velae4c.h"
#include "runtime/link/drivers/velae4s/velae4s.h"
#include "runtime/link/sync/sync_task.h"

namespace velmora {
namespace {

// The event client takes the subscription once for all lines, and for each line only the rest of the options.
int CreateClientLine(int owner, std::string_view host, const DataClientLineOptions& options) {
    return Velae4cCreateLine(owner, host, options.link);
}

int SetClientOptions(int line, const DataClientLineOptions& options) {
    return Velae4cSetLineOptions(line, options.link);
}

int CheckClientOptions(int line, DataClientLineOptions& options) {
    return Velae4cCheckLineOptions(line, options.link);
}

const SyncSetup kSetup{
    .records = kEventRecords,
    .makeArchive = MakeEventArchive,
    .portKey = "EventPort",
    .server = {Velae4sCreateLine, Velae4sSetLineOptions, Velae4sGetLineState, Velae4sDeleteLine},
    .checkServerOptions = Velae4sCheckLineOptions,
    .clientName = Velae4sGetLineName,
    .sendNewData = Velae4sSendNewEvents,
    .setProjectGuid = Velae4sSetProjectGuid,
    .setStartTime = Velae4sSetStartTime,
    .setGetPacketProc = Velae4sSetGetPacketProc,
    .setFreePacketProc = Velae4sSetFreePacketProc,
    .client = {CreateClientLine, SetClientOptions, Velae4cGetLineState, Velae4cDeleteLine},
    .checkClientOptions = CheckClientOptions,
    .peerName = Velae4cGetLineName,
};

class EventSync final : public SyncTask {
public:
    explicit EventSync(const TaskFrame& frame) : SyncTask{frame, kSetup} {}

    ~EventSync() override {
        CloseLines();
        Velae4cSetPacketProc(nullptr, nullptr);
        Velae4cSetResumeMarks(nullptr, nullptr);
        Velae4cSetStartedProc(nullptr);
    }

private:
    void Prepare(const Subscription& subscription) override {
        Velae4cSetPacketProc(subscription.packetProc, subscription.user);
        Velae4cSetResumeMarks(subscription.marks, subscription.stateProc);
        // Without it a restarted peer's events, numbered anew, would pass for history already shown.
        Velae4cSetStartedProc(subscription.startedProc);
        Velae4cSetArchiveMode(subscription.archives ? 1 : 0);
        Velae4cSetProjectGuid(subscription.projectGuid);
    }

    void Summarize(int peerCount) const override {
        LogPrintf(kLogRuntime, "SHM update: nodes %d, events %d\n", peerCount, OwnCount());
    }

    void DumpOwnRecord(int eventNo) const override {
        LogPrintf(kLogRuntime, "  Event %d: %s\n", eventNo, Describe(Tables().eventRuntime[eventNo], kDumpPicture));
    }
};

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
    using namespace velmora;
    constexpr int kClientTaskId = 86;
    constexpr int kServerTaskId = 87;
    const TaskProfile profile =
        SyncTaskProfile("tasksignal", "4.0.27.3", kClientTaskId, kServerTaskId, TableFlags::Events);
    return RunTask<EventSync>(profile, argc, argv);
}
