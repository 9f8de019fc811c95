// The nodes that wait to hear of a newly applied configuration. Any thread may call it.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class ConfWatcher {
public:
    // Must not wait. Gives the node's address, "=" and, if it could not be told, the reason.
    virtual std::string TellChanged(std::string_view notice) = 0;

protected:
    ~ConfWatcher() = default;
};

class ConfWatchers {
public:
    // In place of the project that this client watched before.
    void Watch(int clientNumber, ConfWatcher& watcher, std::string projectGuid);
    void Forget(int clientNumber);

    // One line for each watcher of the project, in order of their connection.
    std::vector<std::string> TellChanged(std::string_view projectGuid, std::string_view notice);

private:
    struct Entry {
        ConfWatcher* watcher;
        std::string projectGuid;
    };

    std::mutex mutex_;
    std::map<int, Entry> entries_;
};

}  // namespace velmora
