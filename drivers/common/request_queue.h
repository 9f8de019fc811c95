// The requests that callers have queued for a line's thread, oldest first. It has its own lock. It takes requests only
// while the line is up and cancels them when it goes down, so none is ever sent long after it was made.
#pragma once

#include <atomic>
#include <deque>
#include <future>
#include <memory>
#include <mutex>

#include "drivers/common/request_outputs.h"
#include "drivers/common/worker.h"

namespace velmora {

// One request. It is completed exactly once: destroying it unanswered cancels it.
class DriverIrp {
public:
    DriverIrp(int id, ByteView request, const RequestOutputs& outputs)
        : id_{id}, request_{request.begin(), request.end()}, outputs_{outputs} {}
    ~DriverIrp() { Finish(kRequestFailed); }

    int Id() const { return id_; }
    ByteView Request() const { return request_; }
    std::future<void> WhenDone() { return done_.get_future(); }

    void Complete(ByteView response, int status);

private:
    void Finish(int status);

    const int id_;
    const Bytes request_;
    const RequestOutputs outputs_;
    std::promise<void> done_;
    bool finished_ = false;
};

class RequestQueue {
public:
    static constexpr std::size_t kCapacity = 256;
    static constexpr int kAll = 0;

    static std::string DescribeLength(ByteView request);

    // The worker is woken for every request. `describe` gives what follows "Queued IRP 1, " in the log; `refusal`,
    // when given, is logged as a warning for a request that comes while the line is down.
    RequestQueue(const LineLog& log, const Worker& worker, DumpForm describe = DescribeLength,
                 std::size_t capacity = kCapacity, std::string_view refusal = {})
        : log_{log}, worker_{worker}, describe_{describe}, capacity_{capacity}, refusal_{refusal} {}

    // The request's id. 0 when the line is down, which fails the request at once; 0 with EBUSY when the queue is full.
    int Submit(ByteView request, const RequestOutputs& outputs);
    bool IsQueued(int id) const;
    void Cancel(int id);
    bool IsOpen() const { return open_; }

    // For the line's thread.
    void SetOpen(bool open);
    std::unique_ptr<DriverIrp> TakeOldest();

private:
    using Requests = std::deque<std::unique_ptr<DriverIrp>>;

    Requests Extract(int id);
    void Trace(std::string_view verb, int id, ByteView request) const;

    const LineLog& log_;
    const Worker& worker_;
    const DumpForm describe_;
    const std::size_t capacity_;
    const std::string_view refusal_;
    mutable std::mutex mutex_;
    std::atomic<bool> open_ = false;
    int lastId_ = 0;
    Requests requests_;
};

}  // namespace velmora
