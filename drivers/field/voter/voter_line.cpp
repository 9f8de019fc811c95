#include "drivers/field/voter/voter_line.h"

#include "drivers/field/voter/frames.h"
#include "drivers/field/voter/voter.h"

namespace velmora::voter {
namespace {

constexpr std::string_view kVersion = "4.0.27.3";
constexpr std::chrono::seconds kLongestWait{10};

// At most 8 bytes in hex.
std::string DumpShort(ByteView bytes) {
    constexpr std::size_t kMostShown = 8;
    return DumpAsHex(bytes.first(std::min(bytes.size(), kMostShown)));
}

constexpr SerialProfile kProfile{.dump = DumpShort};

}  // namespace

VoterLine::VoterLine(std::string_view port, const SerialLineOptions& options)
    : log_{port}, options_{options}, port_{log_, worker_.StopFd(), options, kProfile} {
    worker_.Start(
        log_, {"voter.ucr2", kVersion}, [this] { Run(); }, [this] { ClosePort(); });
}

void VoterLine::SetOptions(const SerialLineOptions& options) {
    options_.Set(options);
    worker_.Wake();
}

void VoterLine::SetCollisions(std::uint8_t collisions) {
    log_.Print(kLogTrace, "Set %d collisions", static_cast<int>(collisions));
    collisions_ = collisions;
}

int VoterLine::Read(std::span<std::byte> buffer) const {
    const std::scoped_lock lock{mutex_};
    const std::array<std::uint8_t, kVoterStatusSize> whole{status_[0], status_[1], collisions_, controlByte_};
    const std::size_t count = std::min(buffer.size(), whole.size());
    std::memcpy(buffer.data(), whole.data(), count);
    return static_cast<int>(count);
}

void VoterLine::SetControl(std::uint8_t control) {
    log_.Print(kLogTrace, "Set 0x%02X control", static_cast<int>(control));
    const std::uint8_t was = controlByte_.exchange(control);
    const bool strobeFell = (was & kVoterStrobe) && !(control & kVoterStrobe);
    const bool lockChanged = (was ^ control) & kVoterSwitchLock;
    if (!(strobeFell || lockChanged) || State() != 1) return;
    std::unique_lock lock{mutex_};
    const std::uint64_t before = doneCount_;
    control_.Set();
    // The thread reports every request, and the closing of the port; a thread that ends closes it.
    done_.wait(lock, [&] { return doneCount_ != before || !worker_.IsRunning(); });
}

void VoterLine::Run() {
    constexpr int kStop = 0, kWake = 1, kControl = 2, kPort = 3;
    for (;;) {
        if (!port_.IsOpen() && port_.Open()) Exchange();
        const Deadline deadline =
            outstanding_ > 0 ? std::min(answerDue_, Deadline{kLongestWait}) : Deadline{kLongestWait};
        const int ready =
            WaitAny({worker_.StopFd(), worker_.WakeFd(), control_.Fd(), port_.IsOpen() ? port_.Fd() : -1}, deadline);
        if (ready == kStop || ready == kWaitFailed) return;
        if (ready == kWake) {
            worker_.TakeWake();
            if (const std::optional<SerialLineOptions> changed = options_.TakeChange()) port_.SetOptions(*changed);
            if (!port_.IsOpen()) ClosePort();
        } else if (ready == kControl) {
            control_.Take();
            Exchange();
            ReportDone();
        } else if (ready == kPort) {
            std::array<std::byte, kFrameSize + 1> answer{};
            const SerialTiming timing{port_.Options()};
            const IoResult read = port_.Read(answer, {.firstByte = kNoWait, .gap = timing.lastByte});
            if (read.status == IoStatus::Stopped) return;
            if (!port_.IsOpen()) {
                ClosePort();
                continue;
            }
            TakeAnswer(std::span{answer}.first(read.count));
        } else if (outstanding_ > 0 && answerDue_.Passed()) {
            log_.Debug("Read timeout");
            TakeAnswer({});
        }
    }
}

void VoterLine::Exchange() {
    if (!port_.IsOpen()) {
        log_.Debug("Unable to write data. Port is not open");
        return;
    }
    const std::array<std::byte, kFrameSize> request = [&] {
        const std::scoped_lock lock{mutex_};
        return BuildRequest(collisions_, controlByte_ & kVoterSwitchLock);
    }();
    const IoStatus written = port_.Write(request);
    if (written != IoStatus::Ok) {
        if (!port_.IsOpen()) ClosePort();
        return;
    }
    ++outstanding_;
    answerDue_ = SerialTiming{port_.Options()}.firstByte;
}

void VoterLine::TakeAnswer(ByteView bytes) {
    const std::optional<VoterAnswer> answer = ParseAnswer(bytes);
    if (!answer && !bytes.empty()) log_.Rejected("UCR-2 response corrupt");
    if (answer) {
        bool masterChanged = !online_;
        {
            const std::scoped_lock lock{mutex_};
            constexpr std::uint8_t kMasters = kVoterMasterA | kVoterMasterB;
            masterChanged = masterChanged || (status_[0] & kMasters) != (answer->state & kMasters);
            status_ = {answer->state, answer->mode};
        }
        if (!std::exchange(online_, true)) log_.Print(kLogRuntime, "UCR-2 is online");
        outstanding_ = 0;
        if (masterChanged) {
            log_.Print(kLogRuntime, "UCR-2 master is %s (%s)", answer->state & kVoterMasterA ? "A" : "B",
                       answer->mode & kVoterManual ? "MANUAL" : "AUTO");
        }
        return;
    }
    if (outstanding_ >= port_.Options().retryCount) {
        if (std::exchange(online_, false)) log_.Print(kLogRuntime, "UCR-2 is offline");
        outstanding_ = 0;
        const std::scoped_lock lock{mutex_};
        status_[0] &= ~kVoterOnline;
    } else if (outstanding_ > 0) {
        Exchange();
    }
}

// Also what the thread does when the port has failed: a voter that cannot be heard is not online.
void VoterLine::ClosePort() {
    port_.Close();
    outstanding_ = 0;
    online_ = false;
    {
        const std::scoped_lock lock{mutex_};
        status_[0] &= ~kVoterOnline;
    }
    ReportDone();
}

void VoterLine::ReportDone() {
    {
        const std::scoped_lock lock{mutex_};
        ++doneCount_;
    }
    done_.notify_all();
}

}  // namespace velmora::voter
