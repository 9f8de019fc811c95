#include "opc/server/library/plant_table.h"

#include <algorithm>

#include "core/log/log.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "platform/os/process.h"

namespace velmora {
namespace {

constexpr int kRuntimeLogLevel = 6;

// How long an administrator seen running is taken to run on: asking the system costs more than reading a point.
constexpr auto kAlivePeriod = std::chrono::milliseconds{100};

// The administrator attached still runs. One that ends clears its entry of the root segment, which costs nothing to
// read; the system is asked at most once a period, for one that was killed or whose root segment has gone. The
// process handle taken at attachment answers that with one look at the process itself, and cannot mistake another
// process of the same ID for it; without one the administrator's objects and process ID are looked up again, which
// costs a good part of a read of ten thousand points.
bool StillRuns(PlantBinding& binding) {
    const RootEntry* const entry = binding.shm.root;
    if (entry == nullptr || entry->admId != binding.admId || entry->processId != binding.processId) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now - binding.aliveAt < kAlivePeriod) return true;
    binding.aliveAt = now;
    if (binding.administrator) return binding.administrator.IsRunning();
    return ShmIsAdmExists(binding.admId) != 0 && ProcessIsAlive(binding.processId);
}

}  // namespace

PlantBinding::~PlantBinding() {
    if (points.IsOpen()) LinkClosePointsQueue(points);
    DirectCloseQueue(direct);
    ShmClose(shm);
}

std::string PlantDisplayName(const RootEntry& entry) {
    return std::string{entry.projectName.View()} + " - " + std::string{entry.nodeName.View()};
}

std::string ConfigStamp(const SegmentHeader& header) {
    std::string stamp{header.lastApplyGuid.View()};
    stamp += Format("/%d", static_cast<int>(header.lastApplyTables.Bits()));
    for (const std::int32_t changeNo : header.idno) stamp += Format(".%d", changeNo);
    return stamp;
}

PlantBinding* PlantTable::Find(int admId) {
    const std::lock_guard lock{mutex_};
    const auto known = std::ranges::find(bindings_, admId, &PlantBinding::admId);
    if (known != bindings_.end()) {
        if (StillRuns(**known)) return known->get();
        Drop(known);
    }
    if (admId <= 0 || ShmIsAdmExists(admId) == 0) return nullptr;

    auto binding = std::make_unique<PlantBinding>();
    // The runtime level, at which the writes' lines reach the plant's journal.
    LogSetLevel(kRuntimeLogLevel);
    binding->admId = admId;
    const char* failure = nullptr;
    if (ShmOpen(admId, kShmVersion, {}, binding->shm) != 0) {
        failure = "Unable to open Work SHM, admid %d";
    } else if (LinkOpenPointsQueue(binding->shm, kPointsQueueVersion, binding->points) != 0) {
        failure = "Unable to open POINTS queue, admid %d";
    } else if (DirectOpenQueue(binding->shm, kMqVersion, binding->direct) != 0) {
        failure = "Unable to open DIRECT queue, admid %d";
    }
    if (failure != nullptr) {
        log_(1, Format(failure, admId));
        log_(0, Format("Неожиданная ошибка при вызове %s. %s"_cp, "TDllWrappers.GetWrapper()", Format(failure, admId)));
        return nullptr;
    }
    binding->processId = binding->shm.root->processId;
    binding->administrator = Process::Open(binding->processId);
    binding->aliveAt = std::chrono::steady_clock::now();
    log_(1, Format("Loaded wrapper for admid %d", admId));
    bindings_.push_back(std::move(binding));
    return bindings_.back().get();
}

void PlantTable::CollectGarbage() {
    const std::lock_guard lock{mutex_};
    for (auto binding = bindings_.end(); binding != bindings_.begin();) {
        --binding;
        (*binding)->aliveAt = {};  // the system is asked every time here
        if (StillRuns(**binding)) continue;
        const auto next = binding - bindings_.begin();
        Drop(binding);
        binding = bindings_.begin() + next;
    }
}

void PlantTable::Drop(std::vector<std::unique_ptr<PlantBinding>>::iterator binding) {
    log_(1, Format("Required admid %d no longer exists", (*binding)->admId));
    bindings_.erase(binding);
}

}  // namespace velmora
