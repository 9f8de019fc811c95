#include "drivers/common/line_table.h"
#include "drivers/field/iecslave/station_line.h"

namespace velmora {

using namespace iec60870;

namespace {

constexpr int kMaxStationLines = 32;
constexpr SerialLineOptions kSerialDefaults{
    .baudRate = 38400, .dataBits = 8, .parity = 'N', .stopBits = 1, .lastByteTimeout = -10};

StationProcedures procedures;
LineTable<StationLine> lines{kMaxStationLines};

bool IsDeviceAddress(int address) {
    return std::in_range<std::uint8_t>(address);
}

}  // namespace

int Iec870sCreateLine(int /*owner*/, IecLineType type, std::string_view name, const IecLineOptions& options) {
    if (!IsKnown(type)) return Fail(kEINVAL);
    name = CutLineName(name);
    const auto start = type == IecLineType::Tcp ? StartTcpStation : StartSerialStation;
    return lines.Create([&](const StationLine& line) { return line.Type() == type && line.Name() == name; },
                        [&](int index) {
                            return start({index, type, name, WithValidSizes(options), procedures});
                        });
}

int Iec870sDeleteLine(int line) {
    return lines.Delete(line);
}

int Iec870sCheckLineOptions(std::string_view /*name*/, IecLineType type, IecLineOptions& options) {
    if (type == IecLineType::Tcp) FillTcpDefaults(options);
    if (type == IecLineType::Serial) FillPortDefaults(options.serial, kSerialDefaults);
    return IsKnown(type) ? 0 : -1;
}

int Iec870sCheckDeviceOptions(IecLineOptions& options) {
    return MendSizes(options.sizes) ? 0 : -1;
}

int Iec870sSetLineOptions(int line, const IecLineOptions& options) {
    return lines.With(line, [&](StationLine& found) { found.SetOptions(WithValidSizes(options)); });
}

int Iec870sGetLineType(int line) {
    return lines.With(line, [](StationLine& found) { return static_cast<int>(found.Type()); });
}

int Iec870sGetLineState(int line) {
    return lines.With(line, [](StationLine& found) { return found.State(); });
}

std::string Iec870sGetLineName(int line, int connection) {
    std::string name;
    lines.With(line, [&](StationLine& found) { name = found.ConnectionName(connection); });
    return name;
}

int Iec870sCreateDevice(int line, int commonAddress) {
    const int address = static_cast<std::uint8_t>(commonAddress);
    return lines.With(line, [&](StationLine& found) {
        if (!found.AddDevice(address)) _winseterrno(kEEXIST);
        return address;
    });
}

int Iec870sDeleteDevice(int line, int commonAddress) {
    if (!IsDeviceAddress(commonAddress)) return Fail(kEINVAL);
    return lines.With(line, [&](StationLine& found) { found.DeleteDevice(commonAddress); });
}

int Iec870sSendNewData(int line, int device) {
    if (!IsDeviceAddress(device)) return Fail(kEINVAL);
    return lines.With(line, [](StationLine& found) { found.AnnounceNewData(); });
}

Iec870sGetObjectProc Iec870sSetGetObjectProc(Iec870sGetObjectProc procedure, void* user) {
    return procedures.getObjects.Set(procedure, user);
}

Iec870sSetObjectProc Iec870sSetSetObjectProc(Iec870sSetObjectProc procedure, void* user) {
    return procedures.setObject.Set(procedure, user);
}

Iec870sFreeObjectProc Iec870sSetFreeObjectProc(Iec870sFreeObjectProc procedure, void* user) {
    return procedures.freeObjects.Set(procedure, user);
}

Iec870sServingProc Iec870sSetServingProc(Iec870sServingProc procedure, void* user) {
    return procedures.serving.Set(procedure, user);
}

VELMORA_DEFINE_LOG_EXPORTS(Iec870s)

}  // namespace velmora
