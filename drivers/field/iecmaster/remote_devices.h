// The stations of one line, with their receive buffers and the requests that wait to be sent to them.
// It has its own lock, which is never held during I/O. The line's thread keeps a device alive while it works on it.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>

#include "drivers/common/slot_table.h"
#include "drivers/field/iecmaster/iecmaster.h"
#include "drivers/field/iecmaster/messages.h"
#include "platform/os/wait.h"

namespace velmora::iec60870 {

// The request that a station on a serial line gets next.
enum class LinkState { Reset, Status, Class1, Class2, Request };

struct RemoteDevice {
    RemoteDevice(int index, std::uint16_t commonAddress) : slot{index}, address{commonAddress} {}

    void SetOnline(bool isOnline, const LineLog& log);

    void AddRequest(int bit) { requests_ |= 1U << bit & kServedRequests; }
    bool HasRequests() const { return requests_ != 0; }
    // The lowest bit, unless `clockFirst` and a clock synchronisation is asked for. There must be a request.
    IecCommandIrp TakeRequest(bool clockFirst);

    const int slot;
    const int address;
    std::atomic<bool> online = false;
    IecObjects objects;  // under the lock of RemoteDevices

    // These belong to the thread of a serial line.
    LinkState state = LinkState::Reset;
    bool fcb = false;
    std::optional<Deadline::Clock::time_point> class1Since;

private:
    static constexpr std::uint32_t kServedRequests = (2U << kIecRequestClockSync) - 1;

    std::atomic<std::uint32_t> requests_ = 0;
};

class RemoteDevices {
public:
    using Pointer = std::shared_ptr<RemoteDevice>;

    static constexpr int kCapacity = 256;

    int Add(int commonAddress);
    void Delete(int slot);

    // Null when there is none.
    Pointer At(int slot) const;
    Pointer WithAddress(int commonAddress) const;
    std::vector<Pointer> All() const;

    // The same for the address of a received ASDU; its absence is logged.
    Pointer SenderOf(const DataUnitId& head, const LineLog& log) const;

    // Both return the number of objects.
    int Store(RemoteDevice& device, ObjectReader& reader, const LineLog& log);
    int Take(RemoteDevice& device, std::span<IecInfoObject> buffer);

    // While some device holds so many objects that a TCP station should pause.
    bool Overflows() const { return overflows_; }
    // Too full for the longest answer on a serial line.
    bool IsNearlyFull(const RemoteDevice& device) const;

private:
    void RecomputeOverflow();

    mutable std::mutex mutex_;
    SlotTable<RemoteDevice> slots_{kCapacity};
    std::atomic<bool> overflows_ = false;
};

}  // namespace velmora::iec60870
