// Makes the loads into one archive wait for each other, since they create the same tables and change the same rows.
#pragma once

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>

#include "platform/base/scope_exit.h"

namespace velmora {

class LoadTurns {
public:
    // The turn lasts as long as the result.
    auto Take(const std::string& archiveGuid) {
        std::unique_lock lock{mutex_};
        turnEnded_.wait(lock, [&] { return !loading_.contains(archiveGuid); });
        loading_.insert(archiveGuid);
        return ScopeExit{[this, archiveGuid] { End(archiveGuid); }};
    }

private:
    void End(const std::string& archiveGuid) {
        const std::lock_guard lock{mutex_};
        loading_.erase(archiveGuid);
        turnEnded_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable turnEnded_;
    std::set<std::string> loading_;
};

}  // namespace velmora
