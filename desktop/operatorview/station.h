// The program-wide state of the operator station: the runtime it is attached to, its queues, the point-value cache,
// the settings of its task row and the objects every window shares. One per process, reached through Station();
// everything in it belongs to the main thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/queues/link_queue.h"
#include "core/queues/message_queue.h"
#include "core/shm/segment.h"
#include "core/shm/standstill_watch.h"

namespace velmora {

class TImageStore;
class TSoundStore;
class TCustomTrendServer;
class TEventServer;
class TMsContainer;
class TMsDesktop;

inline constexpr std::string_view kStationTaskName = "operatorview";
inline constexpr int kStationTaskId = 33;
// Before the first packet of a queue.
inline constexpr double kNoPacketRead = -2.0;

// What the OPTIONS text of the task row sets; the defaults stand where a key is missing.
struct OperatorSettings {
    int monitorCount = 0;  // 0: the number of monitors
    int userIdleTimeout = 10;
    bool showMainMenu = false;
    bool showToolBar = true;
    bool smoothPrint = false;
    bool fullScreenMode = false;
    bool muteSound = false;
    bool noSaveImage = false;
    bool noPrint = false;
    bool noZoom = true;
    bool noLogon = false;
    bool noExit = true;
};

// Reads the settings from a task's OPTIONS text; `monitors` is the default of MonitorCount.
OperatorSettings ReadOperatorSettings(std::string_view options, int monitors);

struct OperatorTask {
    int admId = -1;
    int taskIndex = -1;
    bool configured = false;
    const TablePointers* shm = nullptr;
    // Kept beyond the attachment, for what is saved at the end.
    std::string registryKey;
    std::string projectName;

    LinkQueue pointsQueue;
    LinkQueue eventsQueue;
    MqQueue directQueue;
    bool directOpen = false;
    double lastPointsPacket = kNoPacketRead;
    double lastEventsPacket = kNoPacketRead;

    // One record per POINTS row, changed only by the POINTS packets after the first copy.
    std::vector<PointRuntime> pointCache;
    int queueWriter = 0;                      // the record of the queue manager's task, for LinkQueueWriterIsDown
    bool pointsMarkedLost = false;            // until the queue's first packet, while its writer is down, or while
                                              // the administrator's cycle stands still
    StandstillWatch cycle;                    // of the administrator, whose cycle renews what the queue carries
    std::vector<PointRuntime> unmarkedCache;  // the cache as it was when first marked, or as copied
    bool pointsWriterWasDown = false;         // until the first packet of the queue manager that comes back
    double newestWhenDown = kNoPacket;        // the newest packet of the queue seen while it was down

    OperatorSettings settings;
    int schemesLoaded = 0;
    int schemesIgnored = 0;

    // The program-wide objects, created at start in this order and freed at the end.
    TMsDesktop* desktop = nullptr;
    TMsContainer* container = nullptr;
    TImageStore* imageStore = nullptr;
    TSoundStore* soundStore = nullptr;
    TCustomTrendServer* trendServer = nullptr;
    TEventServer* eventServer = nullptr;

    const TablePointers& Tables() const { return *shm; }
    const RootEntry& Entry() const { return *shm->root; }
    const SegmentHeader& Header() const { return *shm->header; }
    bool Attached() const { return shm != nullptr; }
};

OperatorTask& Station();

// The row of a table, or null for row 0 or an index outside it.
template <class Record>
const Record* RowAt(std::span<Record> table, int index) {
    if (index <= 0 || index >= static_cast<int>(table.size())) return nullptr;
    return &table[index];
}

// Attaching the queues and the cache to an attached segment, and letting them go.
void AttachStation(const TablePointers& tables, int admId);
void DetachStation();
// Open a queue that was not open; 0, or -1 with the error set.
int OpenPointsQueue();
int OpenEventsQueue();
int OpenDirectQueue();

}  // namespace velmora
