// A serial port in raw mode without flow control, held exclusively. A pseudo-terminal serves too: what it cannot do
// (parity, modem lines) is passed over. A failure leaves its reason in errno.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/os/io/stream.h"

namespace velmora {

// The values are the letters that option strings use.
enum class SerialParity : char { None = 'N', Even = 'E', Odd = 'O', Mark = 'M', Space = 'S' };

struct SerialSettings {
    int baudRate = 9600;  // any rate that the hardware can make
    int dataBits = 8;     // 5..8
    SerialParity parity = SerialParity::None;
    int stopBits = 1;  // 1 or 2

    friend bool operator==(const SerialSettings&, const SerialSettings&) = default;
};

struct ModemStatus {
    bool clearToSend = false;
    bool dataSetReady = false;
    bool carrier = false;
    bool ring = false;
};

// "COM3" is /dev/ttyS2, a name that starts with '/' is taken as it is, and any other lies in /dev.
VELMORA_API std::filesystem::path SerialDevicePath(std::string_view name);

class VELMORA_API SerialDevice : public Stream {
public:
    using Stream::Stream;

    // Empty on failure; EBUSY when somebody else has the port. Configure it before use.
    static SerialDevice Open(std::string_view name);

    bool Configure(const SerialSettings& settings) const;  // EINVAL for a value out of range
    std::optional<SerialSettings> Settings() const;

    bool SetDtr(bool on) const;
    bool SetRts(bool on) const;
    bool SetBreak(bool on) const;
    std::optional<ModemStatus> ReadModemStatus() const;

    bool PurgeInput() const;
    bool PurgeOutput() const;
    // A pseudo-terminal's far end has what was written at once, and no echo of it ever comes back.
    bool IsPseudoTerminal() const;

    // Waits until the last written byte has left the wire.
    IoStatus Drain(WaitLimit limit) const;
};

}  // namespace velmora
