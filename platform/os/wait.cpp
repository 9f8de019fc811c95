#include "platform/os/wait.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>

#include <algorithm>
#include <array>
#include <system_error>
#include <vector>

#include "platform/os/system_call.h"

namespace velmora {
namespace {

// Waits for no more items than this allocate nothing.
constexpr std::size_t kUsualItemCount = 16;

pollfd ToPollEntry(WaitItem item) {
    const short events = item.readiness == Readiness::Readable ? POLLIN : POLLOUT;
    return {.fd = item.fd, .events = events, .revents = 0};
}

int PollUntil(std::span<pollfd> entries, Deadline deadline) {
    if (deadline.IsNever()) return ::ppoll(entries.data(), entries.size(), nullptr, nullptr);
    const std::chrono::nanoseconds remaining = deadline.Remaining();
    const auto seconds = std::chrono::floor<std::chrono::seconds>(remaining);
    const timespec timeout{.tv_sec = seconds.count(), .tv_nsec = (remaining - seconds).count()};
    return ::ppoll(entries.data(), entries.size(), &timeout, nullptr);
}

int WaitUsing(std::span<pollfd> entries, std::span<const WaitItem> items, Deadline deadline) {
    std::ranges::transform(items, entries.begin(), ToPollEntry);
    const int readyCount = Uninterrupted([&] { return PollUntil(entries, deadline); });
    if (readyCount < 0) return kWaitFailed;
    if (readyCount == 0) return FailBecause(ETIMEDOUT, kWaitTimedOut);

    const auto first = std::ranges::find_if(entries, [](const pollfd& entry) { return entry.revents != 0; });
    if (first->revents & POLLNVAL) return FailBecause(EBADF, kWaitFailed);
    return static_cast<int>(first - entries.begin());
}

}  // namespace

Deadline Deadline::FromTimeout(int milliseconds) {
    if (milliseconds < 0) return kForever;
    return std::chrono::milliseconds{milliseconds};
}

Deadline::Clock::duration Deadline::Remaining() const {
    const Clock::time_point now = Clock::now();
    return std::max(moment_, now) - now;
}

int WaitAny(std::span<const WaitItem> items, Deadline deadline) {
    if (items.size() <= kUsualItemCount) {
        std::array<pollfd, kUsualItemCount> entries;
        return WaitUsing(std::span{entries}.first(items.size()), items, deadline);
    }
    std::vector<pollfd> entries(items.size());
    return WaitUsing(entries, items, deadline);
}

IoStatus WaitFor(WaitItem item, WaitLimit limit) {
    if (item.fd < 0) return FailBecause(EBADF, IoStatus::Error);
    enum { kStop, kItem };
    switch (WaitAny({limit.stop, item}, limit.deadline)) {
        case kStop: return FailBecause(ECANCELED, IoStatus::Stopped);
        case kItem: return IoStatus::Ok;
        case kWaitTimedOut: return IoStatus::Timeout;
        default: return IoStatus::Error;
    }
}

bool Pause(WaitLimit limit) {
    return WaitAny({limit.stop}, limit.deadline) == kWaitTimedOut;
}

LocalEvent::LocalEvent() : descriptor_{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)} {
    if (!descriptor_) throw std::system_error{errno, std::generic_category(), "eventfd"};
}

void LocalEvent::Set() const {
    const ErrnoKeeper keeper;
    ::eventfd_write(Fd(), 1);
}

bool LocalEvent::Take() const {
    const ErrnoKeeper keeper;
    eventfd_t count = 0;
    return ::eventfd_read(Fd(), &count) == 0;
}

bool LocalEvent::IsSet() const {
    const ErrnoKeeper keeper;
    return WaitAny({Fd()}, kNoWait) >= 0;
}

ReadinessSet::ReadinessSet() : descriptor_{::epoll_create1(EPOLL_CLOEXEC)} {
    if (!descriptor_) throw std::system_error{errno, std::generic_category(), "epoll_create1"};
}

bool ReadinessSet::Add(int fd) const {
    epoll_event watched{.events = EPOLLIN, .data = {.fd = fd}};
    return ::epoll_ctl(Fd(), EPOLL_CTL_ADD, fd, &watched) == 0;
}

void ReadinessSet::Remove(int fd) const {
    const ErrnoKeeper keeper;
    ::epoll_ctl(Fd(), EPOLL_CTL_DEL, fd, nullptr);
}

}  // namespace velmora
