#include <cstring>

#include "drivers/common/line_table.h"
#include "drivers/devices/kmunit/bus_line.h"
#include "drivers/devices/kmunit/kmunit.h"

namespace velmora {

using kmunit::BusLine;

namespace {

constexpr int kLineSlots = 255;
constexpr std::size_t kNameField = 64;

LineTable<BusLine> lines{kLineSlots};

bool IsUnit(int device) {
    return device >= 1 && device <= kKmunitUnits;
}

bool IsCard(int card) {
    return card >= 1 && card <= kKmunitCards;
}

// `action(KmunitPortHandle&, KmunitDeviceRecord&, KmunitPortImage&)` under the image's mutex.
template <class Action>
int WithUnit(int line, int device, int waitMs, Action action) {
    if (!IsUnit(device)) return Fail(kEINVAL);
    return lines.With(line, [&](BusLine& found) {
        KmunitPortHandle& port = found.Port();
        const NamedMutexGuard guard{port.mutex, Deadline::FromTimeout(waitMs)};
        if (!guard) return Fail(kEBUSY);
        KmunitPortImage& image = *port.Image();
        return action(image.devices[device - 1], image);
    });
}

// Unless the unit has a user and a line works the image.
bool Unserved(const KmunitPortImage& image, int device) {
    return image.users[device - 1] == 0 || image.line < 0;
}

}  // namespace

int KmunitCreateLine(int administrator, std::string_view ports, const KmunitLineOptions& options) {
    ports = ports.substr(0, std::min(ports.find('\0'), kNameField));
    if (kmunit::FirstPortName(ports).empty()) return Fail(kEINVAL);
    bool made = false;
    const int index = lines.Create([&](const BusLine& line) { return line.Name() == ports; },
                                   [&](int slot) {
                                       made = true;
                                       return std::make_shared<BusLine>(slot, administrator, ports, options);
                                   });
    if (index >= 0 && made) {
        lines.With(index, [](BusLine& line) {
            line.Start();
            return 0;
        });
    }
    return index;
}

void KmunitDeleteLine(int line) {
    lines.Delete(line);
}

int KmunitGetLineState(int line) {
    return std::max(lines.With(line, [](BusLine& found) { return found.State(); }), 0);
}

int KmunitSetLineOptions(int line, const KmunitLineOptions& options) {
    return lines.With(line, [&](BusLine& found) {
        found.SetOptions(options);
        return 0;
    });
}

int KmunitCheckLineOptions(int /*reserved*/, KmunitLineOptions& options) {
    kmunit::CheckLineOptions(options);
    return 0;
}

int KmunitCreateDevice(int line, int device) {
    if (!IsUnit(device)) return Fail(kEINVAL);
    return lines.With(line, [&](BusLine& found) {
        const NamedMutexGuard guard{found.Port().mutex};
        ++found.Port().Image()->users[device - 1];
        found.CountUser(device, 1);
        return 1;
    });
}

void KmunitDeleteDevice(int line, int device) {
    if (!IsUnit(device)) return;
    lines.With(line, [&](BusLine& found) {
        const NamedMutexGuard guard{found.Port().mutex};
        KmunitPortImage& image = *found.Port().Image();
        found.CountUser(device, -1);
        if (image.users[device - 1] > 0 && --image.users[device - 1] == 0) {
            kmunit::ResetDevice(image.devices[device - 1], device - 1);
        }
        return 0;
    });
}

int KmunitGetDeviceState(int line, int device) {
    if (!IsUnit(device)) return 0;
    const int state = lines.With(line, [&](BusLine& found) {
        const NamedMutexGuard guard{found.Port().mutex};
        const KmunitPortImage& image = *found.Port().Image();
        const KmunitDeviceRecord& record = image.devices[device - 1];
        const bool ours = found.Works() ? image.line == line : image.line >= 0;
        return ours && record.state == cards::kLineWorking ? +record.workLine : 0;
    });
    return std::max(state, 0);
}

int KmunitGetCardData(int line, int device, int card, std::span<std::byte> buffer, int image, int waitMs) {
    if (!IsCard(card) || buffer.size() < sizeof(cards::KmunitCardImage) || (image != 0 && image != 1)) {
        return Fail(kEINVAL);
    }
    return WithUnit(line, device, waitMs, [&](KmunitDeviceRecord& record, KmunitPortImage& port) {
        if (Unserved(port, device)) return Fail(kENOENT);
        const cards::KmunitCardImage& stored = image == 0 ? record.reads[card - 1] : record.writes[card - 1];
        std::memcpy(buffer.data(), &stored, sizeof stored);
        const int status = stored.status;
        const bool good =
            image == 0 ? status == cards::kCardWorking : status == cards::kCardWorking || status == cards::kCardInitial;
        return good ? +record.workLine : 0;
    });
}

int KmunitSetCardData(int line, int device, int card, std::span<const std::byte> buffer, int image, int waitMs) {
    if (!IsCard(card) || buffer.size() < sizeof(cards::KmunitCardImage) || (image != 0 && image != 1)) {
        return Fail(kEINVAL);
    }
    cards::KmunitCardImage given;
    std::memcpy(&given, buffer.data(), sizeof given);
    return WithUnit(line, device, waitMs, [&](KmunitDeviceRecord& record, KmunitPortImage& port) {
        cards::KmunitCardImage& stored = image == 0 ? record.reads[card - 1] : record.writes[card - 1];
        if (Unserved(port, device) || given.type != stored.type) return Fail(kENOENT);
        std::memcpy(stored.data, given.data, sizeof stored.data);
        if (image == 1)
            record.writeRequests[card - 1] = {.type = given.type, .reserved = 0, .registers = stored.registers};
        return +record.workLine;
    });
}

KmunitPortImage* KmunitGetPortShm(int line) {
    KmunitPortImage* image = nullptr;
    if (lines.With(line, [&](BusLine& found) {
            image = found.Port().Image();
            return 0;
        }) < 0) {
        return nullptr;
    }
    return image;
}

int KmunitCreatePort(int administrator, std::string_view port, int line, KmunitPortHandle& handle) {
    return kmunit::CreatePort(administrator, port, line, handle);
}

int KmunitOpenPort(int administrator, std::string_view port, KmunitPortHandle& handle) {
    return kmunit::OpenPort(administrator, port, handle);
}

int KmunitClosePort(KmunitPortHandle& handle, int reset) {
    if (reset != 0 && handle.Image() != nullptr) {
        const NamedMutexGuard guard{handle.mutex};
        kmunit::ResetImage(*handle.Image());
    }
    handle = {};
    return 1;
}

VELMORA_DEFINE_LOG_EXPORTS(Kmunit)

int KmbusGetCardRegCounts(std::uint32_t type, int& readRegisters, int& writeRegisters) {
    return cards::KmbusGetCardRegCounts(type, readRegisters, writeRegisters);
}

int KmbusGetCardChannelCounts(std::uint32_t type, int& inputs, int& outputs) {
    return cards::KmbusGetCardChannelCounts(type, inputs, outputs);
}

int KmbusGetCardChannelValue(std::uint32_t type, int channel, const std::uint8_t* readData, double& value) {
    return cards::KmbusGetCardChannelValue(type, channel, readData, value);
}

int KmbusGetCardOutChannelValue(std::uint32_t type, int channel, const std::uint8_t* writeData, double& value) {
    return cards::KmbusGetCardOutChannelValue(type, channel, writeData, value);
}

int KmbusSetCardChannelValue(std::uint32_t type, int channel, std::uint8_t* writeData, double value) {
    return cards::KmbusSetCardChannelValue(type, channel, writeData, value);
}

char* KmbusGetCardString(std::uint32_t type, char* buffer, int length) {
    return cards::KmbusGetCardString(type, buffer, length);
}

const char* KmbusGetCardStatusString(int code) {
    return cards::KmbusGetCardStatusString(code);
}

const char* KmbusGetLineStatusString(int state) {
    return cards::KmbusGetLineStatusString(state);
}

}  // namespace velmora
