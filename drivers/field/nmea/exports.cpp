#include "drivers/common/line_table.h"
#include "drivers/field/nmea/receiver_line.h"

namespace velmora {

using namespace nmea;

namespace {

constexpr SerialLineOptions kDefaults{
    .baudRate = 4800, .dataBits = 8, .parity = 'N', .stopBits = 1, .firstByteTimeout = 3000};

LineTable<ReceiverLine> lines;

}  // namespace

int NmeaCheckLineOptions(std::string_view /*name*/, NmeaLineOptions& options) {
    DefaultUnlessPositive(options.serial.baudRate, kDefaults.baudRate);
    DefaultUnlessPositive(options.serial.dataBits, kDefaults.dataBits);
    DefaultUnlessPositive(options.serial.parity, kDefaults.parity);
    DefaultUnlessPositive(options.serial.stopBits, kDefaults.stopBits);
    if (options.serial.firstByteTimeout == 0) options.serial.firstByteTimeout = kDefaults.firstByteTimeout;
    return 0;
}

int NmeaCreateLine(int /*owner*/, std::string_view port, const NmeaLineOptions& options) {
    if (port.empty()) return Fail(kEINVAL);
    port = CutLineName(port);
    return lines.Create([&](const ReceiverLine& line) { return line.Name() == port; },
                        [&](int) { return std::make_shared<ReceiverLine>(port, options); });
}

int NmeaDeleteLine(int line) {
    return lines.Delete(line);
}

int NmeaSetLineOptions(int line, const NmeaLineOptions& options) {
    return lines.With(line, [&](ReceiverLine& found) { found.SetOptions(options); });
}

int NmeaGetLineState(int line) {
    return lines.With(line, [](ReceiverLine& found) { return found.State(); });
}

std::optional<NmeaLineAddress> NmeaGetLineAddr(int line) {
    std::optional<NmeaLineAddress> address;
    lines.With(line, [&](ReceiverLine& found) { address = {.name = found.Name(), .options = found.Options()}; });
    return address;
}

int NmeaGetLineData(int line, std::span<std::byte> buffer) {
    if (buffer.data() == nullptr) return Fail(kEINVAL);
    return lines.With(line, [&](ReceiverLine& found) { return found.Copy(buffer); });
}

VELMORA_DEFINE_LOG_EXPORTS(Nmea)

}  // namespace velmora
