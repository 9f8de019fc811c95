#include "platform/os/io/serial_device.h"

// The kernel's own terminal structures, because libc's cannot express an arbitrary baud rate.
#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <charconv>

#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/system_call.h"

namespace velmora {
namespace {

constexpr std::chrono::milliseconds kDrainPollPeriod{1};

template <typename Value>
struct ControlCode {
    Value value;
    tcflag_t flags;
};

constexpr tcflag_t kParityFlags = PARENB | PARODD | CMSPAR;

constexpr ControlCode<SerialParity> kParities[] = {
    {SerialParity::None, 0},
    {SerialParity::Even, PARENB},
    {SerialParity::Odd, PARENB | PARODD},
    {SerialParity::Mark, PARENB | PARODD | CMSPAR},
    {SerialParity::Space, PARENB | CMSPAR},
};
constexpr ControlCode<int> kDataBits[] = {{5, CS5}, {6, CS6}, {7, CS7}, {8, CS8}};
constexpr ControlCode<int> kStopBits[] = {{1, 0}, {2, CSTOPB}};

template <typename Value, std::size_t Count>
std::optional<tcflag_t> FlagsOf(const ControlCode<Value> (&codes)[Count], Value value) {
    const auto* code = std::ranges::find(codes, value, &ControlCode<Value>::value);
    return code != std::end(codes) ? std::optional{code->flags} : std::nullopt;
}

// Flags that match no row, such as odd parity switched off, mean the first.
template <typename Value, std::size_t Count>
Value ValueOf(const ControlCode<Value> (&codes)[Count], tcflag_t flags) {
    const auto* code = std::ranges::find(codes, flags, &ControlCode<Value>::flags);
    return code != std::end(codes) ? code->value : codes[0].value;
}

void MakeRaw(termios2& terminal) {
    terminal.c_iflag = IGNBRK;
    terminal.c_oflag = 0;
    terminal.c_lflag = 0;
    terminal.c_cflag = (terminal.c_cflag & ~CRTSCTS) | CREAD | CLOCAL;
    // With a minimum of 0 an empty read would look like a hang-up.
    terminal.c_cc[VMIN] = 1;
    terminal.c_cc[VTIME] = 0;
}

std::optional<int> ComPortNumber(std::string_view name) {
    constexpr std::string_view kPrefix = "COM";
    if (!EqualsNoCaseAscii(name.substr(0, kPrefix.size()), kPrefix)) return std::nullopt;
    const char* const end = name.data() + name.size();
    int number = 0;
    const bool allDigits = std::from_chars(name.data() + kPrefix.size(), end, number).ptr == end;
    return allDigits && number >= 1 ? std::optional{number} : std::nullopt;
}

bool SetModemLine(int fd, int line, bool on) {
    return ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line) == 0 || errno == ENOTTY || errno == EINVAL;
}

// Only some drivers tell whether the UART's own buffer is empty too.
bool TransmitterIsBusy(int fd) {
    int lineStatus = 0;
    return ::ioctl(fd, TIOCSERGETLSR, &lineStatus) == 0 && (lineStatus & TIOCSER_TEMT) == 0;
}

}  // namespace

std::filesystem::path SerialDevicePath(std::string_view name) {
    if (const std::optional<int> number = ComPortNumber(name)) return "/dev/ttyS" + std::to_string(*number - 1);
    return std::filesystem::path{"/dev"} / ToUtf8(name);
}

SerialDevice SerialDevice::Open(std::string_view name) {
    if (name.empty()) return FailBecause<SerialDevice>(ENOENT);
    Descriptor port{::open(SerialDevicePath(name).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)};
    if (!port || !LockFile(port.Fd(), FileLock::Exclusive)) return {};

    // At once, or the terminal's defaults would echo what arrives back onto the line.
    termios2 terminal{};
    if (::ioctl(port.Fd(), TCGETS2, &terminal) != 0) return {};
    MakeRaw(terminal);
    if (::ioctl(port.Fd(), TCSETS2, &terminal) != 0) return {};
    return SerialDevice{std::move(port)};
}

bool SerialDevice::Configure(const SerialSettings& settings) const {
    const std::optional<tcflag_t> dataBits = FlagsOf(kDataBits, settings.dataBits);
    const std::optional<tcflag_t> parity = FlagsOf(kParities, settings.parity);
    const std::optional<tcflag_t> stopBits = FlagsOf(kStopBits, settings.stopBits);
    if (settings.baudRate <= 0 || !dataBits || !parity || !stopBits) return FailBecause(EINVAL);

    termios2 terminal{};
    if (::ioctl(Fd(), TCGETS2, &terminal) != 0) return false;
    terminal.c_cflag = BOTHER | HUPCL | *dataBits | *parity | *stopBits;
    terminal.c_ispeed = static_cast<speed_t>(settings.baudRate);
    terminal.c_ospeed = terminal.c_ispeed;
    MakeRaw(terminal);
    // A character with wrong parity then reads as 0, which keeps the frame's length and spoils its checksum.
    if (settings.parity != SerialParity::None) terminal.c_iflag |= INPCK;
    return ::ioctl(Fd(), TCSETS2, &terminal) == 0;
}

std::optional<SerialSettings> SerialDevice::Settings() const {
    termios2 terminal{};
    if (::ioctl(Fd(), TCGETS2, &terminal) != 0) return std::nullopt;
    return SerialSettings{
        .baudRate = static_cast<int>(terminal.c_ospeed),
        .dataBits = ValueOf(kDataBits, terminal.c_cflag & CSIZE),
        .parity = ValueOf(kParities, terminal.c_cflag & kParityFlags),
        .stopBits = ValueOf(kStopBits, terminal.c_cflag & CSTOPB),
    };
}

bool SerialDevice::SetDtr(bool on) const {
    return SetModemLine(Fd(), TIOCM_DTR, on);
}

bool SerialDevice::SetRts(bool on) const {
    return SetModemLine(Fd(), TIOCM_RTS, on);
}

bool SerialDevice::SetBreak(bool on) const {
    return ::ioctl(Fd(), on ? TIOCSBRK : TIOCCBRK) == 0;
}

std::optional<ModemStatus> SerialDevice::ReadModemStatus() const {
    int lines = 0;
    if (::ioctl(Fd(), TIOCMGET, &lines) != 0) return std::nullopt;
    return ModemStatus{
        .clearToSend = (lines & TIOCM_CTS) != 0,
        .dataSetReady = (lines & TIOCM_DSR) != 0,
        .carrier = (lines & TIOCM_CAR) != 0,
        .ring = (lines & TIOCM_RNG) != 0,
    };
}

bool SerialDevice::PurgeInput() const {
    return ::ioctl(Fd(), TCFLSH, TCIFLUSH) == 0;
}

bool SerialDevice::IsPseudoTerminal() const {
    // The kernel gives the slave ends of its pseudo-terminals these eight major numbers.
    constexpr unsigned kFirstPtyMajor = 136;
    constexpr unsigned kLastPtyMajor = 143;
    struct stat status {};
    if (::fstat(Fd(), &status) != 0 || !S_ISCHR(status.st_mode)) return false;
    const unsigned major = ::major(status.st_rdev);
    return major >= kFirstPtyMajor && major <= kLastPtyMajor;
}

bool SerialDevice::PurgeOutput() const {
    // A pseudo-terminal has no queue of its own, and a flush would take bytes that its peer has already been sent.
    int queued = 0;
    if (::ioctl(Fd(), TIOCOUTQ, &queued) == 0 && queued == 0) return true;
    return ::ioctl(Fd(), TCFLSH, TCOFLUSH) == 0;
}

// The kernel's own drain has neither a time-out nor a way to stop it.
IoStatus SerialDevice::Drain(WaitLimit limit) const {
    while (true) {
        int queued = 0;
        if (::ioctl(Fd(), TIOCOUTQ, &queued) != 0) return IoStatus::Error;
        if (queued == 0 && !TransmitterIsBusy(Fd())) return IoStatus::Ok;
        if (limit.deadline.Passed()) return FailBecause(ETIMEDOUT, IoStatus::Timeout);
        if (!Pause({kDrainPollPeriod, limit.stop})) return FailBecause(ECANCELED, IoStatus::Stopped);
    }
}

}  // namespace velmora
