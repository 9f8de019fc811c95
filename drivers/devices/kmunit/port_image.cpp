#include "drivers/devices/kmunit/port_image.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/errors/errors.h"
#include "platform/os/files.h"
#include "platform/os/ipc/object_folder.h"

namespace velmora::kmunit {
namespace {

constexpr std::size_t kLongestObjectName = 280;

// The same in every build: processes of different builds must meet on one file.
std::uint64_t StableHash(std::string_view text) {
    std::uint64_t hash = 0xCBF29CE484222325;
    for (const char character : text) hash = (hash ^ static_cast<unsigned char>(character)) * 0x100000001B3;
    return hash;
}

std::filesystem::path WorkLockPath(int administrator, std::string_view port) {
    return ObjectFolder() / ("kmunit_work_" + std::to_string(StableHash(PortObjectName(administrator, port))));
}

void InitializeHeader(KmunitPortImage& image) {
    image.size = sizeof(KmunitPortImage);
    image.version = kKmunitImageVersion;
}

int Attach(int administrator, std::string_view port, KmunitPortHandle& handle, bool create) {
    const std::string name = PortObjectName(administrator, port);
    handle = {};
    const int mutex = create ? IpcCreateMutex(name, 0, handle.mutex) : IpcOpenMutex(name, handle.mutex);
    if (mutex < 0) return -1;
    const int section =
        create ? IpcCreateShm(name, sizeof(KmunitPortImage), 0, handle.section) : IpcOpenShm(name, 0, handle.section);
    if (section < 0) {
        handle = {};
        return -1;
    }
    const KmunitPortImage& image = *handle.Image();
    const bool fresh = create && section == kIpcCreated;
    if (!fresh &&
        (handle.section.size != static_cast<int>(sizeof(KmunitPortImage)) || image.version != kKmunitImageVersion)) {
        handle = {};
        return Fail(kEACCES);
    }
    return 1;
}

}  // namespace

std::string PortObjectName(int administrator, std::string_view port) {
    std::string name = "kmunit_" + std::string{port};
    std::ranges::replace(name, '\\', '_');
    std::ranges::replace(name, '/', '_');
    name = VelGetObjectName(administrator, name);
    if (name.size() > kLongestObjectName) name.resize(kLongestObjectName);
    return name;
}

int AttachPort(int administrator, std::string_view port, KmunitPortHandle& handle) {
    return Attach(administrator, port, handle, true);
}

void ClaimImage(KmunitPortHandle& handle, int line, int administrator) {
    const NamedMutexGuard guard{handle.mutex};
    KmunitPortImage& image = *handle.Image();
    ResetImage(image);
    image.line = line;
    image.administrator = administrator;
}

int CreatePort(int administrator, std::string_view port, int line, KmunitPortHandle& handle) {
    if (AttachPort(administrator, port, handle) < 0) return -1;
    ClaimImage(handle, line, administrator);
    return 1;
}

int OpenPort(int administrator, std::string_view port, KmunitPortHandle& handle) {
    return Attach(administrator, port, handle, false);
}

void ResetDevice(KmunitDeviceRecord& device, int index) {
    std::memset(&device, 0, offsetof(KmunitDeviceRecord, reads));
    device.deviceIndex = index;
    for (int kind = 0; kind < kKmunitTransactionKinds; ++kind) {
        device.lastTime[kind] = -1;
        device.shortestTime[kind] = -1;
        device.longestTime[kind] = -1;
    }
    for (int card = 0; card < kKmunitCards; ++card) {
        device.reads[card] = {.card = card + 1};
        device.writes[card] = {.card = card + 1};
    }
}

void ResetImage(KmunitPortImage& image) {
    InitializeHeader(image);
    image.line = -1;
    image.administrator = -1;
    image.cardsPerGroup = -1;
    std::ranges::fill(image.users, 0);
    image.lastCycle = -1;
    image.shortestCycle = -1;
    image.longestCycle = -1;
    for (int device = 0; device < kKmunitUnits; ++device) ResetDevice(image.devices[device], device);
}

std::optional<WorkLock> WorkLock::Take(int administrator, std::string_view port) {
    Descriptor file = OpenLockedFile(WorkLockPath(administrator, port), FileAccess::Keep);
    if (!file) return std::nullopt;
    return WorkLock{std::move(file)};
}

bool WorkLock::IsHeld(int administrator, std::string_view port) {
    const int saved = errno;
    const bool free = Take(administrator, port).has_value();
    errno = saved;
    return !free;
}

}  // namespace velmora::kmunit
