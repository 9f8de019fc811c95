// Asks the task about a master's commands one after another, in the order they came, on a thread of its own: the
// task may take seconds over one (a command for another node's point waits for its owner), and meanwhile the link
// goes on serving the master. Each confirmation is handed to `deliver` as soon as it is decided.
// A command that has not been put to the task within kCommandWait of its arrival is refused (a negative confirmation)
// and never put to it later: the master's own time-out for the confirmation runs from the moment it sent the command,
// and one held up before it must not make it carried out after the master has called it failed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "drivers/field/iecslave/requests.h"

namespace velmora::iec60870 {

inline constexpr std::chrono::milliseconds kCommandWait{5000};

class CommandDesk {
public:
    // Called on the desk's thread with no lock of the desk held.
    using Delivery = std::function<void(const CommandCall& call, Bytes confirmation)>;

    CommandDesk(const Master& master, Delivery deliver);
    ~CommandDesk() { Stop(); }
    CommandDesk(const CommandDesk&) = delete;
    CommandDesk& operator=(const CommandDesk&) = delete;

    void Take(std::vector<CommandCall>& calls);
    void Take(CommandCall call);

    // Refuses at once the commands that have waited kCommandWait behind one that the task is still deciding, so that
    // the master hears of them with its next request.
    void RefuseLate();

    // Returns once the command being decided, if any, has been; those not begun are dropped, never decided.
    void Stop();

private:
    void Run(const std::stop_token& stop);
    void GiveUp(const CommandCall& call);

    const Master& master_;
    const Delivery deliver_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<CommandCall> waiting_;
    std::jthread thread_;  // last: it uses the others
};

}  // namespace velmora::iec60870
