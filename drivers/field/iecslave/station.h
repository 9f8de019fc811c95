// The devices that one master talks to: a serial line has one station, and a TCP line one for each connection.
// The link layer holds its lock while it works on them, and so while the task's procedures run.
#pragma once

#include <atomic>
#include <map>
#include <mutex>

#include "drivers/field/iecslave/served_device.h"

namespace velmora::iec60870 {

class Station {
public:
    // `newDataQueues` are those that AnnounceNewData flags.
    Station(const Master& master, std::initializer_list<IecQueueKind> newDataQueues)
        : master_{master}, newDataQueues_{newDataQueues} {}

    // For any thread. The last takes no lock.
    bool AddDevice(int address);  // false when it exists
    void DeleteDevice(int address);
    void AnnounceNewData() { announced_ = true; }
    const Master& Peer() const { return master_; }

    // For the link layer, which takes the lock first. That also flags the queues for what has been announced.
    [[nodiscard]] std::unique_lock<std::mutex> Lock();
    ServedDevice* Find(int address);

    // The next ASDU of the most urgent kind that any device has, the devices taking turns. False when there is none.
    bool BuildNextAsdu(IecFieldSizes sizes, std::size_t room, Bytes& asdu);

private:
    const Master master_;
    const std::vector<IecQueueKind> newDataQueues_;
    std::atomic<bool> announced_ = false;
    std::mutex mutex_;
    std::map<int, ServedDevice> devices_;
    std::array<int, kQueueKinds.size()> turns_{};  // the address at which the search of each kind starts
};

}  // namespace velmora::iec60870
