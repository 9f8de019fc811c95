// The runtimes that the data library has attached: one binding a plant, made on first use and dropped once its
// administrator has gone. The table's lock guards the list; a binding is used on the caller's thread only.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/queues/direct_queue.h"
#include "core/queues/link_queues.h"
#include "core/shm/segment.h"
#include "core/shm/standstill_watch.h"
#include "platform/os/process.h"

namespace velmora {

struct PlantBinding {
    int admId = 0;
    int processId = 0;                              // of the administrator attached
    Process administrator;                          // that process, when it could be opened
    std::chrono::steady_clock::time_point aliveAt;  // when that process was last seen running
    ShmHandle shm;
    LinkQueue points;
    MqQueue direct;
    LinkPacket packet;      // reused by every read
    int queueWriter = 0;    // the record of the task that writes the queue, for LinkQueueWriterIsDown
    StandstillWatch cycle;  // of the administrator, whose cycle renews what the queue holds

    // Reused by every read of several points: the asked points, where each was listed, and the state of each.
    std::vector<int> asked;
    std::vector<int> askedAt;
    std::vector<PointRuntime> states;
    std::vector<std::uint8_t> changed;

    // Whether each slot holds a configured point, read anew when the configuration changes.
    std::vector<std::uint8_t> configured;
    std::string configuredStamp;

    // Visible point names by number, rebuilt when the configuration or the info level changes.
    std::unordered_map<std::string, int> visibleByName;
    std::string namesStamp;
    int namesInfoLevel = -1;

    ~PlantBinding();
    int Capacity() const { return static_cast<int>(shm.points.size()); }
};

// CP1251 display name of a root entry: project name, " - ", node name.
std::string PlantDisplayName(const RootEntry& entry);
// The apply ID and change numbers of a segment, which change with every configuration switched in.
std::string ConfigStamp(const SegmentHeader& header);

class PlantTable {
public:
    using Log = void (*)(int level, const std::string& text);
    explicit PlantTable(Log log) : log_(log) {}

    // Null when the plant does not run or cannot be attached; the next call tries again. A binding whose runtime has
    // ended or been started anew is dropped here rather than at the next collection, so that it never answers with
    // the values of a runtime that is gone.
    PlantBinding* Find(int admId);
    void CollectGarbage();

private:
    void Drop(std::vector<std::unique_ptr<PlantBinding>>::iterator binding);

    std::mutex mutex_;
    std::vector<std::unique_ptr<PlantBinding>> bindings_;
    Log log_;
};

}  // namespace velmora
