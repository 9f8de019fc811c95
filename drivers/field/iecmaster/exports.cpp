#include "drivers/common/line_table.h"
#include "drivers/field/iecmaster/master_line.h"

namespace velmora {

using namespace iec60870;

namespace {

constexpr IecLineOptions kSerialDefaults{.serial = {.baudRate = 38400,
                                                    .dataBits = 8,
                                                    .parity = 'N',
                                                    .stopBits = 1,
                                                    .firstByteTimeout = 200,
                                                    .lastByteTimeout = -10,
                                                    .retryCount = 3,
                                                    .scanDelay = 250},
                                         .class2Timeout = 10000};

Callback<Iec870cOverflowProc> overflow;
LineTable<MasterLine> lines;

bool IsSlot(int device) {
    return device >= 0 && device < RemoteDevices::kCapacity;
}

template <class Action>
int WithDevice(int line, int slot, Action action) {
    return lines.With(line, [&](MasterLine& found) {
        const RemoteDevices::Pointer device = found.Devices().At(slot);
        return device ? action(found, *device) : Fail(kEINVAL);
    });
}

}  // namespace

int Iec870cCreateLine(int /*owner*/, IecLineType type, std::string_view name, const IecLineOptions& options) {
    if (!IsKnown(type)) return Fail(kEINVAL);
    name = CutLineName(name);
    const auto start = type == IecLineType::Tcp ? StartTcpMaster : StartSerialMaster;
    return lines.Create([&](const MasterLine& line) { return line.Type() == type && line.Name() == name; },
                        [&](int index) {
                            return start({index, type, name, WithValidSizes(options), overflow});
                        });
}

int Iec870cDeleteLine(int line) {
    return lines.Delete(line);
}

int Iec870cCheckLineOptions(std::string_view /*name*/, IecLineType type, IecLineOptions& options) {
    if (!IsKnown(type)) return Fail(kEINVAL);
    if (type == IecLineType::Tcp) {
        FillTcpDefaults(options);
        return 0;
    }
    FillPortDefaults(options.serial, kSerialDefaults.serial);
    FillPollDefaults(options.serial, kSerialDefaults.serial);
    if (options.class2Timeout == 0) options.class2Timeout = kSerialDefaults.class2Timeout;
    return 0;
}

int Iec870cCheckDeviceOptions(IecLineOptions& options) {
    return MendSizes(options.sizes) ? 0 : -1;
}

int Iec870cSetLineOptions(int line, const IecLineOptions& options) {
    return lines.With(line, [&](MasterLine& found) { found.SetOptions(WithValidSizes(options)); });
}

int Iec870cGetLineType(int line) {
    return lines.With(line, [](MasterLine& found) { return static_cast<int>(found.Type()); });
}

int Iec870cGetLineState(int line) {
    return lines.With(line, [](MasterLine& found) { return found.State(); });
}

std::string Iec870cGetLineName(int line, int /*unused*/) {
    std::string name;
    lines.With(line, [&](MasterLine& found) { name = found.Name(); });
    return name;
}

int Iec870cCreateDevice(int line, int commonAddress) {
    return lines.With(line, [&](MasterLine& found) { return found.Devices().Add(commonAddress); });
}

int Iec870cDeleteDevice(int line, int device) {
    if (!IsSlot(device)) return Fail(kEINVAL);
    return lines.With(line, [&](MasterLine& found) {
        found.Devices().Delete(device);
        found.Wake();
    });
}

int Iec870cGetDeviceState(int line, int device) {
    return WithDevice(line, device, [](MasterLine&, const RemoteDevice& found) { return found.online ? 1 : 0; });
}

int Iec870cGetDeviceData(int line, int device, std::span<IecInfoObject> buffer) {
    if (buffer.empty()) return Fail(kEINVAL);
    return WithDevice(line, device, [&](MasterLine& owner, RemoteDevice& found) {
        const int count = owner.Devices().Take(found, buffer);
        // A transfer that was stopped for lack of room may go on.
        if (count > 0 && owner.Type() == IecLineType::Tcp) owner.Wake();
        return count;
    });
}

int Iec870cAsyncCmd(int line, int device, int request) {
    constexpr int kRequestBits = 32;
    if (!IsSlot(device) || request < 0) return Fail(kEINVAL);
    return lines.With(line, [&](MasterLine& owner) {
        if (const RemoteDevices::Pointer found = owner.Devices().At(device)) found->AddRequest(request % kRequestBits);
        owner.Wake();
    });
}

int Iec870cSendQuery(int line, const IecInfoObject& command, int qualifier, int select, int* result,
                     const IpcEventRecord* event) {
    const IecCommandIrp queued{command, qualifier, select != 0};
    return lines.With(line, [&](MasterLine& found) {
        return found.Commands().Submit(BytesOf(queued), {.status = result, .event = event});
    });
}

int Iec870cGetQueryState(int line, int id) {
    return lines.With(line, [&](MasterLine& found) { return found.Commands().IsQueued(id) ? 0 : 1; });
}

int Iec870cCancelQuery(int line, int id) {
    return lines.With(line, [&](MasterLine& found) { found.Commands().Cancel(id); });
}

Iec870cOverflowProc Iec870cSetOverflowProc(Iec870cOverflowProc procedure, void* user) {
    return overflow.Set(procedure, user);
}

VELMORA_DEFINE_LOG_EXPORTS(Iec870c)

}  // namespace velmora
