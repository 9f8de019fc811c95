#include "server/projecthub/conf/watchers.h"

namespace velmora {

void ConfWatchers::Watch(int clientNumber, ConfWatcher& watcher, std::string projectGuid) {
    const std::lock_guard lock{mutex_};
    entries_.insert_or_assign(clientNumber, Entry{&watcher, std::move(projectGuid)});
}

void ConfWatchers::Forget(int clientNumber) {
    const std::lock_guard lock{mutex_};
    entries_.erase(clientNumber);
}

std::vector<std::string> ConfWatchers::TellChanged(std::string_view projectGuid, std::string_view notice) {
    const std::lock_guard lock{mutex_};
    std::vector<std::string> lines;
    for (const auto& [number, entry] : entries_) {
        if (entry.projectGuid == projectGuid) lines.push_back(entry.watcher->TellChanged(notice));
    }
    return lines;
}

}  // namespace velmora
