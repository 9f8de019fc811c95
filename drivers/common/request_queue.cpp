#include "drivers/common/request_queue.h"

#include <limits>

#include "core/errors/errors.h"

namespace velmora {

void DriverIrp::Complete(ByteView response, int status) {
    std::ranges::copy(response.first(std::min(response.size(), outputs_.response.size())), outputs_.response.begin());
    if (outputs_.responseLength != nullptr) *outputs_.responseLength = static_cast<int>(response.size());
    Finish(status);
}

void DriverIrp::Finish(int status) {
    if (std::exchange(finished_, true)) return;
    if (outputs_.status != nullptr) *outputs_.status = status;
    // A copy, because the caller may drop the record as soon as it is signalled.
    if (outputs_.event != nullptr) IpcSetEvent(IpcEventRecord{*outputs_.event});
    done_.set_value();
}

std::string RequestQueue::DescribeLength(ByteView request) {
    return StrPrintf("request length %d bytes", request.size());
}

void RequestQueue::Trace(std::string_view verb, int id, ByteView request) const {
    if (LogEnabled(kLogDebug)) log_.Debug("%s IRP %d, %s", verb, id, describe_(request));
}

int RequestQueue::Submit(ByteView request, const RequestOutputs& outputs) {
    std::unique_lock lock{mutex_};
    if (!open_) {
        lock.unlock();
        if (!refusal_.empty()) log_.Print(kLogWarning, RuntimeFormat{refusal_});
        DriverIrp{0, request, outputs}.Complete({}, kRequestFailed);
        return 0;
    }
    if (requests_.size() >= capacity_) {
        _winseterrno(kEBUSY);
        return 0;
    }
    lastId_ = lastId_ == std::numeric_limits<int>::max() ? 1 : lastId_ + 1;
    const int id = lastId_;
    const std::future<void> done =
        requests_.emplace_back(std::make_unique<DriverIrp>(id, request, outputs))->WhenDone();
    lock.unlock();

    Trace("Queued", id, request);
    worker_.Wake();
    if (outputs.event == nullptr) done.wait();
    return id;
}

bool RequestQueue::IsQueued(int id) const {
    const std::scoped_lock lock{mutex_};
    return std::ranges::find(requests_, id, &DriverIrp::Id) != requests_.end();
}

void RequestQueue::Cancel(int id) {
    for (std::unique_ptr<DriverIrp>& request : Extract(id)) {
        Trace("Canceled", request->Id(), request->Request());
        request.reset();
    }
}

void RequestQueue::SetOpen(bool open) {
    if (open == open_) return;
    open_ = open;
    if (!open) Cancel(kAll);
}

std::unique_ptr<DriverIrp> RequestQueue::TakeOldest() {
    std::unique_lock lock{mutex_};
    if (requests_.empty()) return nullptr;
    std::unique_ptr<DriverIrp> request = std::move(requests_.front());
    requests_.pop_front();
    lock.unlock();

    Trace("Executing", request->Id(), request->Request());
    return request;
}

RequestQueue::Requests RequestQueue::Extract(int id) {
    const std::scoped_lock lock{mutex_};
    if (id == kAll) return std::exchange(requests_, {});
    Requests extracted;
    if (const auto found = std::ranges::find(requests_, id, &DriverIrp::Id); found != requests_.end()) {
        extracted.push_back(std::move(*found));
        requests_.erase(found);
    }
    return extracted;
}

}  // namespace velmora
