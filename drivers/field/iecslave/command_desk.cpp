#include "drivers/field/iecslave/command_desk.h"

#include <algorithm>

namespace velmora::iec60870 {
namespace {

bool IsLate(const CommandCall& call) {
    return std::chrono::steady_clock::now() - call.arrived >= kCommandWait;
}

}  // namespace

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

void CommandDesk::RefuseLate() {
    std::vector<CommandCall> late;
    {
        const std::scoped_lock lock{mutex_};
        const auto kept = std::ranges::remove_if(waiting_, [&](CommandCall& call) {
            if (!IsLate(call)) return false;
            late.push_back(std::move(call));
            return true;
        });
        waiting_.erase(kept.begin(), kept.end());
    }
    for (const CommandCall& call : late) GiveUp(call);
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
        bool late = false;
        {
            std::unique_lock lock{mutex_};
            if (!wake_.wait(lock, stop, [&] { return !waiting_.empty(); }) || stop.stop_requested()) return;
            call = std::move(waiting_.front());
            waiting_.pop_front();
            late = IsLate(call);
        }
        if (late) {
            GiveUp(call);
            continue;
        }
        Bytes confirmation = Decide(master_, call);
        deliver_(call, std::move(confirmation));
    }
}

void CommandDesk::GiveUp(const CommandCall& call) {
    const IecInfoObject& command = call.command;
    master_.log.Print(kLogError, "Command type %d, ca %d, ioa %d refused: not begun within %d ms", command.typeId,
                      command.commonAddress, command.objectAddress, static_cast<int>(kCommandWait.count()));
    deliver_(call, Refuse(master_, call));
}

}  // namespace velmora::iec60870
