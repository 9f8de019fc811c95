// The projects that a client of another computer has added from a file without the right to manage projects. Each
// stays in the list once somebody has logged in on it, and goes with its client otherwise. Any thread may call it.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace velmora {

class TrialEntries {
public:
    void Add(std::int32_t clientId, const std::string& guid) {
        const std::lock_guard lock{mutex_};
        entries_.emplace(guid, clientId);
    }

    void Confirm(const std::string& guid) {
        const std::lock_guard lock{mutex_};
        entries_.erase(guid);
    }

    // Those of the client that nobody has logged in on.
    std::vector<std::string> ClientGone(std::int32_t clientId) {
        const std::lock_guard lock{mutex_};
        std::vector<std::string> unconfirmed;
        std::erase_if(entries_, [&](const auto& entry) {
            if (entry.second != clientId) return false;
            unconfirmed.push_back(entry.first);
            return true;
        });
        return unconfirmed;
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::int32_t> entries_;  // by GUID, with the client that added it
};

}  // namespace velmora
