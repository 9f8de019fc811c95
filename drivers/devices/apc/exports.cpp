#include <cstring>

#include "drivers/common/line_table.h"
#include "drivers/devices/apc/replies.h"
#include "drivers/devices/apc/ups_line.h"

namespace velmora {

using namespace apc;

namespace {

constexpr int kMaxLines = 255;
constexpr std::size_t kShortestCopy = 8;

constexpr SerialLineOptions kSerialDefaults{.baudRate = 2400,
                                            .dataBits = 8,
                                            .parity = 'N',
                                            .stopBits = 1,
                                            .firstByteTimeout = 5000,
                                            .lastByteTimeout = 200,
                                            .retryCount = 3,
                                            .scanDelay = 250};

LineTable<UpsLine> lines{kMaxLines};

bool IsKnown(ApcLineType type) {
    return type == ApcLineType::Serial || type == ApcLineType::Snmp;
}

}  // namespace

int ApcCreateLine(int owner, ApcLineType type, std::string_view name, const ApcLineOptions& options) {
    name = CutLineName(name);
    if (!IsKnown(type) || name.empty()) return Fail(kEINVAL);
    return lines.Create([&](const UpsLine& line) { return line.Type() == type && line.Name() == name; },
                        [&](int) {
                            return type == ApcLineType::Serial ? MakeSerialLine(name, options)
                                                               : MakeSnmpLine(owner, name, options);
                        });
}

int ApcDeleteLine(int line) {
    return lines.Delete(line);
}

int ApcGetLineState(int line) {
    return lines.With(line, [](UpsLine& found) { return found.State(); });
}

int ApcSetLineOptions(int line, const ApcLineOptions& options) {
    return lines.With(line, [&](UpsLine& found) { return found.SetOptions(options); });
}

int ApcCheckLineOptions(std::string_view name, ApcLineType type, ApcLineOptions& options) {
    if (type == ApcLineType::Snmp) {
        SnmpclientDeviceOptions agent = AgentOptions(options);
        return SnmpclientCheckDeviceOptions(name, agent);
    }
    if (type != ApcLineType::Serial) return Fail(kEINVAL);
    FillPortDefaults(options.serial, kSerialDefaults);
    FillPollDefaults(options.serial, kSerialDefaults);
    return 0;
}

int ApcGetLineData(int line, std::span<std::byte> buffer) {
    if (buffer.size() < kShortestCopy) return Fail(kEINVAL);
    return lines.With(line, [&](UpsLine& found) {
        ApcLineData data = found.Data();
        data.quality.Set(UpsQuality::Delivered);
        const std::size_t size = std::min(buffer.size(), sizeof data);
        std::memcpy(buffer.data(), &data, size);
        return static_cast<int>(size);
    });
}

int ApcControl(int line, int command, int value, int* result, const IpcEventRecord* event) {
    if (command < 0 || command >= kApcCommandCount) return Fail(kEINVAL);
    return lines.With(line, [&](UpsLine& found) { return found.Control(command, value, result, event); });
}

VELMORA_DEFINE_LOG_EXPORTS(Apc)

}  // namespace velmora
