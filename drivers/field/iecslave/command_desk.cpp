#include "drivers/field/iecslave/command_desk.h"

namespace velmora::iec60870 {

CommandDesk::CommandDesk(const Master& master, Delivery deliver)
    : master_{master}, deliver_{std::move(deliver)}, thread_{[this](std::stop_token stop) { Run(stop); }} {}

void CommandDesk::Take(std::vector<CommandCall>& calls) {
    if (calls.empty()) return;
    {
        const std::scoped_lock lock{mutex_};
        std::ranges::move(calls, std::back_inserter(waiting_));
    }
    calls.clear();
    wake_.notify_one();
}

void CommandDesk::Take(CommandCall call) {
    {
        const std::scoped_lock lock{mutex_};
        waiting_.push_back(std::move(call));
    }
    wake_.notify_one();
}

std::size_t CommandDesk::Undecided() const {
    const std::scoped_lock lock{mutex_};
    return waiting_.size() + (deciding_ ? 1 : 0);
}

void CommandDesk::Stop() {
    thread_.request_stop();
    {
        const std::scoped_lock lock{mutex_};
        if (!waiting_.empty()) {
            master_.log.Print(kLogWarning, "Commands dropped before they were carried out: %d", waiting_.size());
        }
        waiting_.clear();
    }
    if (thread_.joinable()) thread_.join();
}

void CommandDesk::Run(const std::stop_token& stop) {
    for (;;) {
        CommandCall call;
        {
            std::unique_lock lock{mutex_};
            deciding_ = false;
            if (!wake_.wait(lock, stop, [&] { return !waiting_.empty(); }) || stop.stop_requested()) return;
            call = std::move(waiting_.front());
            waiting_.pop_front();
            deciding_ = true;
        }
        Bytes confirmation = Decide(master_, call);
        deliver_(call, std::move(confirmation));
    }
}

}  // namespace velmora::iec60870
