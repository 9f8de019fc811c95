#include "runtime/io/frame/device_options.h"

#include "core/log/log.h"

namespace velmora {
namespace {

char ParityLetter(char given) {
    switch (given) {
        case '0': return 'N';
        case '1': return 'E';
        case '2': return 'O';
        default: return given >= 'a' && given <= 'z' ? static_cast<char>(given - 'a' + 'A') : given;
    }
}

}  // namespace

SerialLineOptions ReadSerialOptions(DeviceOptions options, const SerialLineOptions& defaults) {
    const int dataBits = options.Integer("ByteSize", options.Integer("DataBits", defaults.dataBits));
    const int stopBits = options.Integer("StopBits", defaults.stopBits);
    return {
        .baudRate = options.Integer("BaudRate", defaults.baudRate),
        .dataBits = static_cast<std::int8_t>(dataBits),
        .parity = ParityLetter(options.Character("Parity", defaults.parity)),
        .stopBits = static_cast<std::int8_t>(stopBits == 0 ? 1 : stopBits),
        .firstByteTimeout = options.Integer("FirstByteTimeout", defaults.firstByteTimeout),
        .lastByteTimeout = options.Integer("LastByteTimeout", defaults.lastByteTimeout),
        .retryCount = options.Integer("RetryCount", defaults.retryCount),
        .scanDelay = options.Integer("ScanDelay", defaults.scanDelay),
    };
}

std::string SerialFormatText(const SerialLineOptions& options) {
    return StrPrintf("%d/%d-%c-%d", options.baudRate, options.dataBits, options.parity, options.stopBits);
}

void DumpPortOptions(const SerialLineOptions& options) {
    LogPrintf(kLogRuntime, "  Options: %s, FBT=%d, LBT=%d\n", SerialFormatText(options), options.firstByteTimeout,
              options.lastByteTimeout);
}

void DumpPollOptions(const SerialLineOptions& options) {
    LogPrintf(kLogRuntime, "  Options: RetryCount=%d, ScanDelay=%d\n", options.retryCount, options.scanDelay);
}

}  // namespace velmora
