#include "drivers/field/alarmcid/receiver_line.h"

#include <algorithm>

#include "drivers/common/line_loops.h"

namespace velmora::alarmcid {
namespace {

constexpr std::string_view kVersion = "4.0.27.3";
constexpr std::size_t kLongestRead = 31;
constexpr SerialProfile kProfile{.describeUpdate = DescribeSlavePort, .dump = DumpAsText};

}  // namespace

ReceiverLine::ReceiverLine(std::string_view port, int format, const SerialLineOptions& options)
    : format_{format}, log_{port}, options_{options}, port_{log_, worker_.StopFd(), options, kProfile} {
    worker_.Start(
        log_, {"alarmcid.com", kVersion}, [this] { Run(); }, [this] { port_.Close(); });
}

void ReceiverLine::SetOptions(const SerialLineOptions& options) {
    options_.Set(options);
    worker_.Wake();
}

int ReceiverLine::Take(std::span<std::int32_t> events) {
    const std::scoped_lock lock{mutex_};
    const int taken = std::min(count_, static_cast<int>(events.size()));
    if (taken == 0) return online_ && State() == 1 ? 0 : -1;
    std::copy_n(events_.begin(), taken, events.begin());
    std::copy(events_.begin() + taken, events_.begin() + count_, events_.begin());
    count_ -= taken;
    return taken;
}

void ReceiverLine::Run() {
    const std::chrono::milliseconds retryPeriod = RetryPeriod();
    std::array<std::byte, kLongestRead> buffer{};
    for (;;) {
        if (worker_.TakeWake()) {
            if (const std::optional<SerialLineOptions> changed = options_.TakeChange()) port_.SetOptions(*changed);
        }
        if (!port_.Open()) {
            SetOnline(false);
            if (!Pause({retryPeriod, worker_.StopFd()})) return;
            continue;
        }
        const SerialTiming timing{port_.Options()};
        const IoResult read =
            port_.Read(buffer, {.firstByte = timing.firstByte + timing.lastByte, .gap = timing.lastByte});
        if (read.status == IoStatus::Stopped) return;
        const bool acknowledge = read.Ok() && Examine(std::span{buffer}.first(read.count));
        if (!read.Ok()) SetOnline(false);
        if (acknowledge && port_.Write(AsBytes(kAcknowledgement)) == IoStatus::Stopped) return;
        // A read or a write that failed has closed the port, which may well open again at once.
        if (!port_.IsOpen() && !Pause({kPauseAfterFailure, worker_.StopFd()})) return;
    }
}

bool ReceiverLine::Examine(ByteView bytes) {
    if (format_ != kAlarmcidFormatContactId) return false;
    const MessageCheck check = CheckMessage(bytes);
    switch (check.verdict) {
        case Verdict::Nothing: break;
        case Verdict::TooShort:
            log_.Rejected("Message too short (received %d, required %d)", bytes.size(), kMessageLength);
            break;
        case Verdict::NoStart: log_.Rejected("Invalid message START (\"P\" not found)"); break;
        case Verdict::BadEnd:
            log_.Rejected("Invalid message END (read <%02X><%02X>, required <0D><0A>)", static_cast<int>(check.end[0]),
                          static_cast<int>(check.end[1]));
            break;
        case Verdict::BadChecksum: log_.Rejected("Invalid message CRC (read %d bytes)", bytes.size()); break;
        case Verdict::BadFormat: log_.Rejected("Invalid message format"); break;
        case Verdict::Accepted: break;
    }
    if (check.verdict != Verdict::Accepted) {
        SetOnline(false);
        return false;
    }
    const ContactIdEvent event = DecodeEvent(check.number);
    if (event.type == kTestMessage) {
        log_.Debug("TEST message received");
    } else {
        log_.Debug("Received message type %d, code %d, group %d, zone %d", event.type, event.code, event.group,
                   event.zone);
    }
    SetOnline(true);
    if (event.type == kTestMessage) return false;
    const std::scoped_lock lock{mutex_};
    if (count_ == kAlarmcidEventBuffer) {
        log_.Debug("Messsage buffer overflow, message delayed");
        return false;
    }
    events_[count_++] = check.number;
    return true;
}

void ReceiverLine::SetOnline(bool online) {
    if (online_.exchange(online) == online) return;
    if (online) {
        log_.Print(kLogRuntime, "Device online");
    } else {
        log_.Print(kLogRuntime, "Device offline");
    }
}

}  // namespace velmora::alarmcid
