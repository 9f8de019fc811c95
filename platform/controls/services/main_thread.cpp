#include "platform/controls/services/main_thread.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/controls/services/exception_guard.h"

namespace velmora {
namespace {

struct CallQueue {
    std::mutex mutex;
    std::deque<std::function<void()>> calls;
    std::function<void()> hook;
};

CallQueue& Queue() {
    static CallQueue queue;
    return queue;
}

std::size_t PendingCount() {
    const std::lock_guard lock{Queue().mutex};
    return Queue().calls.size();
}

std::function<void()> TakeCall() {
    const std::lock_guard lock{Queue().mutex};
    if (Queue().calls.empty()) return nullptr;
    std::function<void()> call = std::move(Queue().calls.front());
    Queue().calls.pop_front();
    return call;
}

// Shared by a waiting worker and its posted call, either of which may end first.
class Rendezvous {
public:
    void Run(const std::function<void()>& call) {
        if (!Advance(Stage::Waiting, Stage::Running)) return;
        try {
            call();
        } catch (...) {
            error_ = std::current_exception();
        }
        Advance(Stage::Running, Stage::Done);
    }

    // A call that has begun uses the worker's variables, so it is waited for even after a stop.
    bool Wait(const std::stop_token& stop) {
        std::unique_lock lock{mutex_};
        if (!changed_.wait(lock, stop, [this] { return stage_ != Stage::Waiting; })) {
            stage_ = Stage::Cancelled;
            return false;
        }
        changed_.wait(lock, [this] { return stage_ == Stage::Done; });
        if (error_) std::rethrow_exception(error_);
        return true;
    }

private:
    enum class Stage { Waiting, Running, Done, Cancelled };

    bool Advance(Stage from, Stage to) {
        const std::lock_guard lock{mutex_};
        if (stage_ != from) return false;
        stage_ = to;
        changed_.notify_all();
        return true;
    }

    std::mutex mutex_;
    std::condition_variable_any changed_;
    Stage stage_ = Stage::Waiting;
    std::exception_ptr error_;
};

}  // namespace

void PostCall(std::function<void()> call) {
    const std::lock_guard lock{Queue().mutex};
    Queue().calls.push_back(std::move(call));
    if (Queue().hook) Queue().hook();
}

void PostCall(TPersistent& object, std::function<void()> call) {
    PostCall([alive = Ref<TPersistent>{&object}, call = std::move(call)] {
        if (alive) call();
    });
}

bool Synchronize(const std::function<void()>& call, const std::stop_token& stop) {
    if (stop.stop_requested()) return false;
    const auto rendezvous = std::make_shared<Rendezvous>();
    PostCall([rendezvous, &call] { rendezvous->Run(call); });
    return rendezvous->Wait(stop);
}

// What these calls post waits for the next turn, so that a call which posts itself cannot starve the loop.
void RunPostedCalls() {
    for (std::size_t count = PendingCount(); count > 0; --count) {
        if (const std::function<void()> call = TakeCall()) Guarded(call);
    }
}

void SetPostHook(std::function<void()> hook) {
    const std::lock_guard lock{Queue().mutex};
    Queue().hook = std::move(hook);
}

}  // namespace velmora
