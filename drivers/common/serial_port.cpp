#include "drivers/common/serial_port.h"

#include <cerrno>
#include <cmath>
#include <limits>

#include "platform/os/last_error.h"

namespace velmora {
namespace {

using std::chrono::milliseconds;

constexpr std::chrono::seconds kWriteAllowance{5};

// With start, parity and two stop bits.
milliseconds CharacterTimes(double count, int baudRate) {
    constexpr double kBitsPerCharacter = 12;
    constexpr double kLongest = std::numeric_limits<std::int32_t>::max();
    const double each = kBitsPerCharacter * std::milli::den / std::max(baudRate, 1);
    return milliseconds{std::lrint(std::min(each * count, kLongest))};
}

milliseconds TimeoutOf(std::int32_t option, int baudRate) {
    constexpr milliseconds kShortestCounted{2};
    if (option >= 0) return milliseconds{option};
    return std::max(CharacterTimes(-static_cast<double>(option), baudRate), kShortestCounted);
}

// A terminal whose far end has gone ends its input. A pseudo-terminal whose other side closes fails the read with
// EIO instead until its hang-up is complete.
bool HungUp(IoStatus status) {
    return status == IoStatus::Closed || (status == IoStatus::Error && errno == EIO);
}

milliseconds Times(milliseconds each, std::size_t count) {
    return each * static_cast<std::int64_t>(count);
}

}  // namespace

SerialTiming::SerialTiming(const SerialLineOptions& options)
    : perByte{std::max(CharacterTimes(1, options.baudRate), milliseconds{1})},
      firstByte{TimeoutOf(options.firstByteTimeout, options.baudRate)},
      lastByte{TimeoutOf(options.lastByteTimeout, options.baudRate)} {}

std::string DescribeFormat(const SerialLineOptions& options) {
    return StrPrintf("%d/%d-%c-%d", options.baudRate, options.dataBits, options.parity, options.stopBits);
}

std::string DescribeMasterPort(const SerialLineOptions& options) {
    return StrPrintf("%s, FBT %d, LBT %d", DescribeFormat(options), options.firstByteTimeout, options.lastByteTimeout);
}

std::string DescribeSlavePort(const SerialLineOptions& options) {
    return StrPrintf("%s, LBT %d", DescribeFormat(options), options.lastByteTimeout);
}

bool SerialPort::Open() {
    if (open_) return true;
    log_.Print(log_.NextAttemptLevel(kLogRuntime), "Opening port, %s", profile_.describe(options_));
    device_ = SerialDevice::Open(log_.Name());
    if (!device_) {
        log_.ErrorOnce("Unable to open port", SystemErrorFromErrno(errno));
        return false;
    }
    if (!Configure()) {
        log_.ErrorOnce("Unable to set port options", SystemErrorFromErrno(errno));
        device_.Close();
        return false;
    }
    // What came while nobody listened is out of date, and may be a command.
    device_.PurgeInput();
    log_.ForgetFailures();
    if (profile_.announcesOpen) log_.Print(kLogRuntime, "Port opened");
    open_ = true;
    return true;
}

void SerialPort::Close(int level) {
    if (!open_.exchange(false)) return;
    device_.PurgeOutput();  // or closing would wait for it
    device_.Close();
    log_.ForgetFailures();
    log_.Print(level, "Port closed");
}

void SerialPort::SetOptions(const SerialLineOptions& options) {
    options_ = options;
    if (!open_) {
        log_.ForgetFailures();
        return;
    }
    const auto describe = profile_.describeUpdate != nullptr ? profile_.describeUpdate : profile_.describe;
    if (profile_.announcesUpdate) log_.Print(kLogRuntime, "Updating port options, %s", describe(options_));
    if (!Configure()) Abandon(profile_.updateError);
}

IoStatus SerialPort::Write(ByteView frame) {
    if (!open_) {
        log_.Debug("Unable to write data. Port is not open");
        return IoStatus::Closed;
    }
    // Purge before writing, not after: a fast peer goes on as soon as our last byte leaves.
    if (profile_.role == SerialRole::Asks) device_.PurgeInput();
    device_.PurgeOutput();

    const WaitLimit limit{.deadline = Times(SerialTiming{options_}.perByte, frame.size()) + kWriteAllowance,
                          .stop = stop_};
    IoStatus status = device_.WriteAll(frame, limit).status;
    if (status == IoStatus::Ok) status = device_.Drain(limit);
    // A pseudo-terminal has no echo to drop, and its far end may have sent its next request already.
    if (status == IoStatus::Ok && profile_.role == SerialRole::Answers && !device_.IsPseudoTerminal()) {
        device_.PurgeInput();
    }
    switch (status) {
        case IoStatus::Ok: log_.Dump("Write", frame, profile_.dump); return status;
        case IoStatus::Stopped: return status;
        case IoStatus::Timeout:
            log_.Print(kLogError, "Write timeout");
            Close();
            return status;
        default: return Abandon("Unable to write data");
    }
}

void SerialPort::DropInput() {
    if (open_) device_.PurgeInput();
}

IoResult SerialPort::Read(std::span<std::byte> buffer, ReadLimits limits) {
    std::size_t count = 0;
    Deadline next = limits.firstByte;
    while (count < buffer.size()) {
        const IoResult part = ReadSome(buffer.subspan(count), std::min(next, limits.whole), limits.interrupt);
        if (part.status == IoStatus::Timeout) break;
        if (part.status == IoStatus::Stopped) return {.status = part.status};
        if (profile_.role == SerialRole::Answers && HungUp(part.status)) return {.status = HangUp()};
        if (!part.Ok()) return {.status = Abandon(profile_.readError)};
        count += part.count;
        next = limits.gap;
    }
    if (count == 0) return {.status = IoStatus::Timeout};
    log_.Dump("Read", buffer.first(count), profile_.dump);
    return {.count = count};
}

IoResult SerialPort::ReadAnswer(std::span<std::byte> buffer) {
    constexpr std::size_t kShortestAnswer = 2;
    const SerialTiming timing{options_};
    const milliseconds allowance = timing.firstByte + timing.lastByte;
    const milliseconds start = allowance + Times(timing.perByte, kShortestAnswer);
    const milliseconds rest = allowance + Times(timing.perByte, buffer.size());
    const IoResult result = Read(buffer, {.firstByte = start, .gap = timing.lastByte, .whole = start + rest});
    if (result.status == IoStatus::Timeout) log_.Debug("Read timeout");
    return result;
}

bool SerialPort::Configure() {
    const SerialSettings settings{.baudRate = options_.baudRate,
                                  .dataBits = options_.dataBits,
                                  .parity = static_cast<SerialParity>(options_.parity),
                                  .stopBits = options_.stopBits};
    if (!device_.Configure(settings)) return false;
    // Not every adapter has modem lines.
    device_.SetDtr(profile_.raiseModemLines);
    device_.SetRts(profile_.raiseModemLines);
    return true;
}

IoResult SerialPort::ReadSome(std::span<std::byte> buffer, Deadline deadline, int interrupt) const {
    if (interrupt == kNoDescriptor) return device_.ReadSome(buffer, {deadline, stop_});
    enum { kStop, kInterrupt, kPort };
    while (true) {
        switch (WaitAny({stop_, interrupt, device_.Fd()}, deadline)) {
            case kStop:
            case kInterrupt: return {.status = IoStatus::Stopped};
            case kPort: break;
            case kWaitTimedOut: return {.status = IoStatus::Timeout};
            default: return {.status = IoStatus::Error};
        }
        // Nothing to read after all: wait again.
        if (const IoResult part = device_.ReadSome(buffer, {kNoWait, stop_}); part.status != IoStatus::Timeout) {
            return part;
        }
    }
}

IoStatus SerialPort::HangUp() {
    log_.Print(kLogError, "Read timeout");
    Close();
    return IoStatus::Closed;
}

IoStatus SerialPort::Abandon(std::string_view step) {
    log_.ErrorOnce(step, SystemErrorFromErrno(errno));
    Close();
    return IoStatus::Error;
}

}  // namespace velmora
