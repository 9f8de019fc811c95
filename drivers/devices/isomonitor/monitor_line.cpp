#include "drivers/devices/isomonitor/monitor_line.h"

#include <array>

namespace velmora::isomonitor {
namespace {

using std::chrono::milliseconds;

constexpr std::string_view kVersion = "4.0.22.1";
constexpr std::size_t kReadSize = 63;
constexpr milliseconds kListenPause{100};
constexpr milliseconds kReopenPause{100};

std::string DescribePort(const SerialLineOptions& options) {
    return StrPrintf("%s, FBT %d", DescribeFormat(options), options.firstByteTimeout);
}

constexpr SerialProfile kProfile{
    .describe = DescribePort, .announcesUpdate = false, .readError = "Unexpected read error", .dump = DumpAsText};

bool Exceeded(std::chrono::steady_clock::duration since, std::int32_t limit) {
    return limit > 0 && since > milliseconds{limit};
}

}  // namespace

MonitorLine::MonitorLine(std::string_view name, const IrdhLineOptions& options)
    : log_{name}, shared_{options}, options_{options}, port_{log_, worker_.StopFd(), options.serial, kProfile} {
    worker_.Start(
        log_, {"isomonitor.com", kVersion}, [this] { Run(); }, [this] { port_.Close(); });
}

void MonitorLine::SetOptions(const IrdhLineOptions& options) {
    shared_.Set(options);
    worker_.Wake();
}

IrdhLineData MonitorLine::Data() const {
    const std::scoped_lock lock{mutex_};
    return data_;
}

void MonitorLine::Run() {
    while (Listen()) {
    }
}

bool MonitorLine::Listen() {
    if (!port_.IsOpen() && !OpenPort()) {
        if (Exceeded(Clock::now() - lastGood_, options_.inactivityTimeData)) GoOffline();
        return Rest();
    }
    std::array<std::byte, kReadSize> buffer;
    const IoResult read = port_.Read(buffer, {.firstByte = kListenPause, .gap = milliseconds{0}});
    if (read.status == IoStatus::Stopped) return false;
    if (read.Ok()) Take(ByteView{buffer}.first(read.count));

    // The silence counts from the last good message, whatever else arrives meanwhile.
    const Clock::duration since = Clock::now() - lastGood_;
    if (Exceeded(since, options_.inactivityTimeData)) GoOffline();
    if (!port_.IsOpen()) return Rest();  // a read error closed it
    if (read.status == IoStatus::Timeout && Exceeded(since, options_.inactivityTimeLine) && !Reopen()) return false;
    if (worker_.TakeWake()) TakeNewOptions();
    return true;
}

bool MonitorLine::Rest() {
    if (!worker_.Idle(RetryPeriod())) return false;
    TakeNewOptions();
    return true;
}

void MonitorLine::Take(ByteView bytes) {
    stream_.Feed(bytes);
    for (ByteView message = stream_.Next(); !message.empty(); message = stream_.Next()) {
        if (const std::optional<IrdhLineData> readings = ParseMessage(message, log_)) Store(*readings);
    }
}

void MonitorLine::Store(const IrdhLineData& readings) {
    lastGood_ = Clock::now();
    bool wasOnline = false;
    {
        const std::scoped_lock lock{mutex_};
        wasOnline = data_.online != 0;
        data_ = readings;
    }
    if (!wasOnline) log_.Print(kLogRuntime, "device ISOMONITOR online");
}

void MonitorLine::GoOffline() {
    bool wasOnline = false;
    {
        const std::scoped_lock lock{mutex_};
        wasOnline = std::exchange(data_.online, 0) != 0;
    }
    if (wasOnline) log_.Print(kLogRuntime, "device ISOMONITOR offline");
}

bool MonitorLine::Reopen() {
    port_.Close(kLogDebug);
    // Only a stop ends the pause: new options that arrive meanwhile wait for the next look at the wake descriptor.
    if (!Pause({Deadline{kReopenPause}, worker_.StopFd()})) return false;
    log_.Debug("Reopening port");
    if (OpenPort()) log_.Print(kLogRuntime, "Port reopened");
    return true;
}

bool MonitorLine::OpenPort() {
    if (!port_.Open()) return false;
    lastGood_ = Clock::now();
    stream_ = {};
    return true;
}

void MonitorLine::TakeNewOptions() {
    const std::optional<IrdhLineOptions> changed = shared_.TakeChange();
    if (!changed) return;
    options_ = *changed;
    const SerialLineOptions& serial = options_.serial;
    if (port_.IsOpen()) {
        log_.Print(kLogRuntime, "Updating port options, %s, FBT %d, InactivityData %d, InacticvitiLine %d",
                   DescribeFormat(serial), serial.firstByteTimeout, options_.inactivityTimeData,
                   options_.inactivityTimeLine);
    }
    port_.SetOptions(serial);
}

}  // namespace velmora::isomonitor
