#include "drivers/field/iecslave/station.h"

namespace velmora::iec60870 {

bool Station::AddDevice(int address) {
    const std::scoped_lock lock{mutex_};
    return devices_.try_emplace(address, master_, address).second;
}

void Station::DeleteDevice(int address) {
    const std::scoped_lock lock{mutex_};
    devices_.erase(address);
}

std::unique_lock<std::mutex> Station::Lock() {
    std::unique_lock lock{mutex_};
    if (announced_.exchange(false)) {
        for (auto& [address, device] : devices_) {
            for (const IecQueueKind kind : newDataQueues_) device.FlagNewData(kind);
        }
    }
    return lock;
}

ServedDevice* Station::Find(int address) {
    const auto found = devices_.find(address);
    return found != devices_.end() ? &found->second : nullptr;
}

bool Station::BuildNextAsdu(IecFieldSizes sizes, std::size_t room, Bytes& asdu) {
    for (const IecQueueKind kind : kQueueKinds) {
        int& turn = turns_[static_cast<std::size_t>(kind)];
        auto next = devices_.lower_bound(turn);
        for (std::size_t visited = 0; visited < devices_.size(); ++visited, ++next) {
            if (next == devices_.end()) next = devices_.begin();
            auto& [address, device] = *next;
            if (!device.Refill(kind) || !device.BuildAsdu(kind, sizes, room, asdu)) continue;
            turn = device.Holds(kind) ? address : address + 1;
            return true;
        }
    }
    return false;
}

}  // namespace velmora::iec60870
