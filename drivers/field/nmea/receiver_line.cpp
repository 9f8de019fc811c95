#include "drivers/field/nmea/receiver_line.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace velmora::nmea {
namespace {

constexpr std::string_view kVersion = "4.0.27.14";
constexpr std::chrono::milliseconds kStep{100};
constexpr std::size_t kLongestRead = 255;

std::string DescribePort(const SerialLineOptions& options) {
    return StrPrintf("%s, FBT %d", DescribeFormat(options), options.firstByteTimeout);
}

constexpr SerialProfile kProfile{.describe = DescribePort, .readError = "Unexpected read error", .dump = DumpAsText};

}  // namespace

ReceiverLine::ReceiverLine(std::string_view port, const NmeaLineOptions& options)
    : log_{port}, options_{options}, working_{options}, port_{log_, worker_.StopFd(), options.serial, kProfile} {
    worker_.Start(
        log_, {"nmeadrv.com", kVersion}, [this] { Run(); }, [this] { port_.Close(); });
}

void ReceiverLine::SetOptions(const NmeaLineOptions& options) {
    options_.Set(options);
    worker_.Wake();
}

int ReceiverLine::Copy(std::span<std::byte> buffer) const {
    const std::scoped_lock lock{mutex_};
    const std::size_t count = std::min(buffer.size(), sizeof data_);
    std::memcpy(buffer.data(), &data_, count);
    return static_cast<int>(count);
}

void ReceiverLine::Run() {
    constexpr int kStop = 0, kWake = 1;
    const std::chrono::milliseconds retryPeriod = RetryPeriod();
    std::array<std::byte, kLongestRead> buffer{};
    for (;;) {
        if (!port_.IsOpen() && !port_.Open()) {
            // A receiver whose port is gone falls silent like any other.
            CheckSilence();
            if (!worker_.Idle(Deadline{retryPeriod})) return;
        } else {
            // Sleeps until something arrives or the receiver has been silent for too long.
            const Deadline offline{silentSince_ + SilenceLimit() + kStep};
            const int ready = WaitAny({worker_.StopFd(), worker_.WakeFd(), port_.Fd()}, offline);
            if (ready == kStop || ready == kWaitFailed) return;
            if (ready == kWake) worker_.TakeWake();
            if (ready > kWake) {
                const IoResult read = port_.Read(buffer, {.firstByte = kNoWait, .gap = std::chrono::milliseconds{0}});
                if (read.status == IoStatus::Stopped) return;
                if (read.Ok()) Take(std::span{buffer}.first(read.count));
            }
            if (!port_.IsOpen()) {  // a read error closed it
                if (!worker_.Idle(Deadline{retryPeriod})) return;
            } else if (CheckSilence()) {
                port_.Close();
                if (!worker_.Idle(Deadline{retryPeriod})) return;
            }
        }
        if (const std::optional<NmeaLineOptions> changed = options_.TakeChange()) {
            working_ = *changed;
            port_.SetOptions(changed->serial);
        }
    }
}

void ReceiverLine::Take(std::span<const std::byte> bytes) {
    if (!std::exchange(online_, true)) log_.Print(kLogRuntime, "GPS is online");
    silentSince_ = Deadline::Clock::now();
    for (const std::byte b : bytes) {
        switch (reader_.Take(static_cast<char>(b))) {
            case Framing::Pending: break;
            case Framing::Accepted: Accept(); break;
            case Framing::AddressTooLong:
                log_.Rejected("Address is too big (found %d characters)", reader_.Overlong());
                break;
            case Framing::DataTooLong:
                log_.Rejected("Data block is too big (found %d characters)", reader_.Overlong());
                break;
            case Framing::BadChecksum:
                log_.Rejected("Invalid sentence CRC (found %02X, required %02X)", reader_.Received(),
                              reader_.Computed());
                silentSince_ -= kStep;
                break;
        }
    }
}

void ReceiverLine::Accept() {
    const std::scoped_lock lock{mutex_};
    log_.Debug("$%s,%s*%02X", reader_.Address(), reader_.Data(), reader_.Received());
    ApplySentence(data_, reader_.Address(), reader_.Data());
}

// A negative setting counts as none: the data then go at every step of silence, and the wait still takes its step.
std::chrono::milliseconds ReceiverLine::SilenceLimit() const {
    return std::chrono::milliseconds{std::max(working_.serial.firstByteTimeout, 0)};
}

// Silence is counted in whole steps, so even a limit below one step keeps the data of a read until a step passes
// without another.
bool ReceiverLine::CheckSilence() {
    if (Deadline::Clock::now() - silentSince_ <= std::max(SilenceLimit(), kStep)) return false;
    const bool wasOnline = std::exchange(online_, false);
    if (wasOnline) log_.Print(kLogRuntime, "GPS is offline");
    {
        const std::scoped_lock lock{mutex_};
        data_.talkers = 0;
        for (NmeaTalkerData& talker : data_.talker) {
            talker.rmc.flags = talker.gga.flags = talker.gsa.flags = talker.gsv.flags = 0;
            talker.gll.flags = talker.vtg.flags = talker.zda.flags = talker.gns.flags = 0;
        }
    }
    silentSince_ = Deadline::Clock::now();
    reader_.Restart();
    return wasOnline && working_.bluetooth != 0;
}

}  // namespace velmora::nmea
