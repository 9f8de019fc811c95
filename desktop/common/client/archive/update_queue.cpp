#include "desktop/common/client/archive/update_queue.h"

#include <algorithm>
#include <cmath>

#include "core/time/date_time.h"

namespace velmora {
namespace {

bool SameMoment(double a, double b) {
    return std::abs(a - b) < 1.0 / kMsPerDay;
}

}  // namespace

bool TUpdateQueue::Push(const ArchiveRequest& request) {
    {
        const std::lock_guard lock{mutex_};
        if (!Admit(request)) return false;
        items_.push_back(request);
    }
    // Outside the lock, so that the woken reader does not wait for it.
    signal_.Set();
    return true;
}

bool TUpdateQueue::Admit(const ArchiveRequest& request) {
    using enum ArchiveRequestKind;
    if (request.kind == Disconnect || request.kind == Cancel) return true;
    const auto waiting = std::ranges::find_if(items_, [&](const ArchiveRequest& item) {
        return item.kind == request.kind && (item.kind != PointValues || item.key == request.key);
    });
    if (waiting == items_.end()) return true;
    if (request.kind != PointValues) return false;
    if (SameMoment(waiting->start, request.start) && SameMoment(waiting->end, request.end)) return false;
    items_.erase(waiting);
    return true;
}

ArchiveRequest TUpdateQueue::Pop() {
    const std::lock_guard lock{mutex_};
    if (items_.empty()) {
        signal_.Take();
        return {};
    }
    const ArchiveRequest request = items_.front();
    items_.pop_front();
    return request;
}

void TUpdateQueue::Clear() {
    const std::lock_guard lock{mutex_};
    items_.clear();
}

void TUpdateQueue::Remove(ArchiveRequestKind kind) {
    const std::lock_guard lock{mutex_};
    std::erase_if(items_, [&](const ArchiveRequest& item) { return item.kind == kind; });
}

int TUpdateQueue::CountKind(ArchiveRequestKind kind) const {
    const std::lock_guard lock{mutex_};
    return static_cast<int>(std::ranges::count(items_, kind, &ArchiveRequest::kind));
}

bool TUpdateQueue::Empty() const {
    const std::lock_guard lock{mutex_};
    return items_.empty();
}

}  // namespace velmora
