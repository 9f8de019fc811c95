#include "tests/support/scripted_pty.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

#include "platform/os/bytes.h"
#include "platform/os/files.h"
#include "tests/support/must.h"

namespace velmora {
namespace {

using Frame = ScriptedPty::Frame;
using Chunk = std::array<std::byte, 4096>;

Frame ToFrame(std::string_view text) {
    const ByteView bytes = AsBytes(text);
    return {bytes.begin(), bytes.end()};
}

void Append(Frame& frame, std::span<const std::byte> more) {
    frame.insert(frame.end(), more.begin(), more.end());
}

}  // namespace

Pty::Pty() : farEnd_{Descriptor{::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)}} {
    std::array<char, PATH_MAX> name{};
    Must(farEnd_ && ::unlockpt(farEnd_.Fd()) == 0 && ::ptsname_r(farEnd_.Fd(), name.data(), name.size()) == 0, "pty");
    path_ = name.data();

    // Without this the far end would see a hang-up whenever the port is not open.
    keptOpen_ = Must(OpenFile(path_, FileAccess::Update), "open " + path_);
    termios terminal{};
    ::tcgetattr(keptOpen_.Fd(), &terminal);
    ::cfmakeraw(&terminal);
    ::tcsetattr(keptOpen_.Fd(), TCSANOW, &terminal);
}

void Pty::Write(std::span<const std::byte> data) const {
    Must(farEnd_.WriteAll(data, {.deadline = kPatience}).Ok(), "write to " + path_);
}

void Pty::Write(std::string_view text) const {
    Write(AsBytes(text));
}

std::size_t Pty::Unread() const {
    int count = 0;
    Must(::ioctl(keptOpen_.Fd(), FIONREAD, &count) == 0, "FIONREAD on " + path_);
    return static_cast<std::size_t>(count);
}

std::vector<std::byte> Pty::Read(std::size_t count, Deadline deadline) const {
    std::vector<std::byte> data(count);
    data.resize(farEnd_.ReadExactly(data, {.deadline = deadline}).count);
    return data;
}

std::string Pty::ReadText(std::size_t count, Deadline deadline) const {
    return std::string{AsText(Read(count, deadline))};
}

ScriptedPty::ScriptedPty(Responder responder) : responder_{std::move(responder)}, thread_{[this] { Serve(); }} {}

ScriptedPty::~ScriptedPty() {
    stop_.Set();
    thread_.join();
}

void ScriptedPty::On(Frame request, Frame reply) {
    const std::scoped_lock lock{mutex_};
    std::erase_if(rules_, [&](const Rule& rule) { return rule.request == request; });
    rules_.push_back({std::move(request), std::move(reply)});
}

void ScriptedPty::On(std::string_view request, std::string_view reply) {
    On(ToFrame(request), ToFrame(reply));
}

void ScriptedPty::SetResponder(Responder responder) {
    const std::scoped_lock lock{mutex_};
    responder_ = std::move(responder);
}

Frame ScriptedPty::Received() const {
    const std::scoped_lock lock{mutex_};
    return received_;
}

std::size_t ScriptedPty::TimesReceived(std::span<const std::byte> request) const {
    const Frame received = Received();
    std::span<const std::byte> rest = received;
    std::size_t times = 0;
    while (const auto match = std::ranges::search(rest, request)) {
        rest = {match.end(), rest.end()};
        ++times;
    }
    return times;
}

void ScriptedPty::Serve() {
    const WaitLimit untilStopped{.stop = stop_.Fd()};
    Chunk chunk;
    while (true) {
        const IoResult read = pty_.FarEnd().ReadSome(chunk, untilStopped);
        if (!read.Ok()) return;
        pty_.FarEnd().WriteAll(Answer(std::span{chunk}.first(read.count)), untilStopped);
    }
}

Frame ScriptedPty::Answer(std::span<const std::byte> arrived) {
    const std::scoped_lock lock{mutex_};
    Append(received_, arrived);
    Append(pending_, arrived);
    Frame replies;
    while (!pending_.empty()) {
        const std::size_t sizeBefore = pending_.size();
        Append(replies, responder_ ? responder_(pending_) : AnswerByRule());
        if (pending_.size() >= sizeBefore) break;
    }
    return replies;
}

// Answers the known request that came first. Whatever stands before it is passed over, as a device ignores noise.
Frame ScriptedPty::AnswerByRule() {
    const Rule* earliest = nullptr;
    std::ranges::subrange<Frame::iterator> place{pending_.end(), pending_.end()};
    for (const Rule& rule : rules_) {
        const auto match = std::ranges::search(pending_, rule.request);
        if (match.empty() || match.begin() >= place.begin()) continue;
        earliest = &rule;
        place = match;
    }
    if (earliest == nullptr) return {};
    pending_.erase(pending_.begin(), place.end());
    return earliest->reply;
}

PtyCable::PtyCable() : forward_{[this] { Carry(a_, b_); }}, backward_{[this] { Carry(b_, a_); }} {}

PtyCable::~PtyCable() {
    stop_.Set();
    forward_.join();
    backward_.join();
}

void PtyCable::Carry(const Pty& from, const Pty& to) const {
    const WaitLimit untilStopped{.stop = stop_.Fd()};
    Chunk chunk;
    while (true) {
        const IoResult read = from.FarEnd().ReadSome(chunk, untilStopped);
        if (!read.Ok()) return;
        to.FarEnd().WriteAll(std::span{chunk}.first(read.count), untilStopped);
    }
}

}  // namespace velmora
