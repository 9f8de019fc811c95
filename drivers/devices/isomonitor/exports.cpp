#include <cstring>

#include "drivers/common/line_table.h"
#include "drivers/devices/isomonitor/isomonitor.h"
#include "drivers/devices/isomonitor/monitor_line.h"

namespace velmora {

using isomonitor::MonitorLine;

namespace {

constexpr SerialLineOptions kDefaults{
    .baudRate = 9600, .dataBits = 8, .parity = 'N', .stopBits = 1, .firstByteTimeout = 500, .lastByteTimeout = 100};

LineTable<MonitorLine> lines;

}  // namespace

int IrdhCreateLine(int /*owner*/, std::string_view name, const IrdhLineOptions& options) {
    name = CutLineName(name);
    if (name.empty()) return Fail(kEINVAL);
    return lines.Create([&](const MonitorLine& line) { return line.Name() == name; },
                        [&](int) { return std::make_shared<MonitorLine>(name, options); });
}

int IrdhDeleteLine(int line) {
    return lines.Delete(line);
}

int IrdhGetLineState(int line) {
    return lines.With(line, [](MonitorLine& found) { return found.State(); });
}

int IrdhSetLineOptions(int line, const IrdhLineOptions& options) {
    return lines.With(line, [&](MonitorLine& found) {
        found.SetOptions(options);
        return 0;
    });
}

int IrdhCheckLineOptions(std::string_view /*reserved*/, IrdhLineOptions& options) {
    FillPortDefaults(options.serial, kDefaults);
    options.inactivityTimeData = std::max(options.inactivityTimeData, 0);
    options.inactivityTimeLine = std::max(options.inactivityTimeLine, 0);
    return 0;
}

int IrdhGetLineData(int line, std::span<std::byte> buffer) {
    if (buffer.size() < sizeof(IrdhLineData)) return Fail(kEINVAL);
    return lines.With(line, [&](MonitorLine& found) {
        const IrdhLineData data = found.Data();
        std::memcpy(buffer.data(), &data, sizeof data);
        return 0;
    });
}

const char* IrdhGetLineAddr(int line) {
    const char* name = nullptr;
    if (lines.With(line, [&](MonitorLine& found) {
            name = found.Name().c_str();
            return 0;
        }) < 0) {
        return nullptr;
    }
    return name;
}

VELMORA_DEFINE_LOG_EXPORTS(Irdh)

}  // namespace velmora
