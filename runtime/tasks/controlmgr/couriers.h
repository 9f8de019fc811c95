// One thread for each peer that hands it its commands one after another, so that a peer that is slow to confirm
// holds up neither the work cycle nor the commands for other peers. A thread is started with its peer's first job.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace velmora {

class Couriers {
public:
    // Told whether it runs because the couriers stop, so that it can give up at once.
    using Job = std::function<void(bool stopping)>;

    Couriers() = default;
    Couriers(const Couriers&) = delete;
    Couriers& operator=(const Couriers&) = delete;
    ~Couriers() { Stop(); }

    void Post(int peer, Job job);

    // Waits for the jobs in hand, and runs those still waiting as given up. Nothing is posted afterwards.
    void Stop();

private:
    struct Courier {
        std::deque<Job> jobs;
        std::thread thread;
    };

    void Run(Courier& courier);

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::map<int, Courier> couriers_;
};

}  // namespace velmora
