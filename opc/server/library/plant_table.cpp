#include "opc/server/library/plant_table.h"

#include "core/log/log.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr int kRuntimeLogLevel = 6;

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
    for (const auto& binding : bindings_) {
        if (binding->admId == admId) return binding.get();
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
    log_(1, Format("Loaded wrapper for admid %d", admId));
    bindings_.push_back(std::move(binding));
    return bindings_.back().get();
}

void PlantTable::CollectGarbage() {
    const std::lock_guard lock{mutex_};
    for (auto binding = bindings_.end(); binding != bindings_.begin();) {
        --binding;
        if (ShmIsAdmExists((*binding)->admId) != 0) continue;
        log_(1, Format("Required admid %d no longer exists", (*binding)->admId));
        binding = bindings_.erase(binding);
    }
}

}  // namespace velmora
