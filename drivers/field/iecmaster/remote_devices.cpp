#include "drivers/field/iecmaster/remote_devices.h"

#include "core/time/date_time.h"

namespace velmora::iec60870 {
namespace {

constexpr std::size_t kOverflowAbove = 1204;
constexpr std::size_t kRoomForAnswer = 241;

}  // namespace

void RemoteDevice::SetOnline(bool isOnline, const LineLog& log) {
    if (online.exchange(isOnline) == isOnline) return;
    log.Print(kLogRuntime, "Device %u is %s", address, isOnline ? "online" : "offline");
}

IecCommandIrp RemoteDevice::TakeRequest(bool clockFirst) {
    const std::uint32_t asked = requests_;
    const bool clock = clockFirst && (asked & 1U << kIecRequestClockSync) != 0;
    const int bit = clock ? kIecRequestClockSync : std::countr_zero(asked);
    requests_ &= ~(1U << bit);
    return IecCommandIrp::ForRequest(bit, address);
}

int RemoteDevices::Add(int commonAddress) {
    const auto address = static_cast<std::uint16_t>(commonAddress);
    const std::scoped_lock lock{mutex_};
    return slots_.AddUnique([&](const RemoteDevice& device) { return device.address == address; },
                            [&](int slot) { return std::make_shared<RemoteDevice>(slot, address); });
}

void RemoteDevices::Delete(int slot) {
    const std::scoped_lock lock{mutex_};
    slots_.Take(slot);
    RecomputeOverflow();
}

RemoteDevices::Pointer RemoteDevices::At(int slot) const {
    const std::scoped_lock lock{mutex_};
    return slots_.At(slot);
}

RemoteDevices::Pointer RemoteDevices::WithAddress(int commonAddress) const {
    const std::scoped_lock lock{mutex_};
    for (int slot = 0; slot < slots_.Used(); ++slot) {
        if (Pointer device = slots_.At(slot); device && device->address == commonAddress) return device;
    }
    return nullptr;
}

std::vector<RemoteDevices::Pointer> RemoteDevices::All() const {
    std::vector<Pointer> devices;
    const std::scoped_lock lock{mutex_};
    for (int slot = 0; slot < slots_.Used(); ++slot) {
        if (Pointer device = slots_.At(slot)) devices.push_back(std::move(device));
    }
    return devices;
}

RemoteDevices::Pointer RemoteDevices::SenderOf(const DataUnitId& head, const LineLog& log) const {
    Pointer device = WithAddress(head.commonAddress);
    if (!device) log.Debug("Unknown common ASDU addr %d, object type %d, rejected", head.commonAddress, head.typeId);
    return device;
}

int RemoteDevices::Store(RemoteDevice& device, ObjectReader& reader, const LineLog& log) {
    const std::scoped_lock lock{mutex_};
    const int stored = reader.ReadInto(device.objects, kIecBufferSize, DtGetUtcTime(), log);
    if (device.objects.size() > kOverflowAbove) RecomputeOverflow();
    return stored;
}

int RemoteDevices::Take(RemoteDevice& device, std::span<IecInfoObject> buffer) {
    const std::scoped_lock lock{mutex_};
    IecObjects& objects = device.objects;
    const auto count = static_cast<int>(std::min(objects.size(), buffer.size()));
    std::copy_n(objects.begin(), count, buffer.begin());
    objects.erase(objects.begin(), objects.begin() + count);
    if (overflows_) RecomputeOverflow();
    return count;
}

bool RemoteDevices::IsNearlyFull(const RemoteDevice& device) const {
    const std::scoped_lock lock{mutex_};
    return device.objects.size() + kRoomForAnswer > kIecBufferSize;
}

void RemoteDevices::RecomputeOverflow() {
    bool overflows = false;
    for (int slot = 0; slot < slots_.Used() && !overflows; ++slot) {
        const Pointer device = slots_.At(slot);
        overflows = device && device->objects.size() > kOverflowAbove;
    }
    overflows_ = overflows;
}

}  // namespace velmora::iec60870
