#include "platform/remote/callback_queue.h"

namespace velmora {

const std::shared_ptr<CallbackQueue>& CallbackQueue::Main() {
    static const auto queue = std::make_shared<CallbackQueue>();
    return queue;
}

void CallbackQueue::Post(std::function<void()> work) {
    const std::lock_guard lock{mutex_};
    if (queue_.empty()) pending_.Set();
    queue_.push_back(std::move(work));
}

void CallbackQueue::RunPending() {
    std::unique_lock lock{mutex_};
    std::size_t left = queue_.size();
    lock.unlock();
    for (; left > 0; --left) {
        if (const auto work = TakeNext()) work();
    }
}

std::function<void()> CallbackQueue::TakeNext() {
    const std::lock_guard lock{mutex_};
    if (queue_.empty()) return {};
    std::function<void()> work = std::move(queue_.front());
    queue_.pop_front();
    if (queue_.empty()) pending_.Take();
    return work;
}

}  // namespace velmora
