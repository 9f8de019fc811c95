#include "runtime/tasks/controlmgr/couriers.h"

namespace velmora {

void Couriers::Post(int peer, Job job) {
    std::unique_lock lock{mutex_};
    if (stopping_) {
        lock.unlock();
        return job(true);
    }
    Courier& courier = couriers_[peer];
    courier.jobs.push_back(std::move(job));
    if (!courier.thread.joinable()) courier.thread = std::thread{[this, &courier] { Run(courier); }};
    wake_.notify_all();
}

void Couriers::Stop() {
    {
        const std::scoped_lock lock{mutex_};
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& [peer, courier] : couriers_) {
        if (courier.thread.joinable()) courier.thread.join();
    }
}

void Couriers::Run(Courier& courier) {
    std::unique_lock lock{mutex_};
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !courier.jobs.empty(); });
        if (courier.jobs.empty()) return;
        const Job job = std::move(courier.jobs.front());
        courier.jobs.pop_front();
        const bool stopping = stopping_;
        lock.unlock();
        job(stopping);
        lock.lock();
    }
}

}  // namespace velmora
