// A node's configuration in the loader's hands: loads it from the first project server that delivers, or at the first
// load from the last-known-good copy, and saves it as that copy. One thread at a time.
#pragma once

#include <string>
#include <vector>

#include "runtime/admin/dbsave/format.h"
#include "runtime/admin/loader/segments.h"
#include "runtime/admin/loader/table_update.h"
#include "runtime/admin/protocol/connection.h"

namespace velmora {

struct LoadOutcome {
    bool loaded = false;
    bool serverUnreachable = false;  // any of the list
    std::string firstError;
};

// "srv1, srv2 backup ,srv3": the first word of each entry.
std::vector<std::string> SplitServerList(std::string_view list);

class LoadedConfiguration {
public:
    LoadedConfiguration(RootEntry& root, const ConfTimeouts& timeouts);

    void ReadQueryOverrides(const std::filesystem::path& path) { queryTexts_.ReadOverrides(path); }

    // Throws ConfStopped once `stop` is readable.
    LoadOutcome Load(int stop);
    void Save();

private:
    struct Attempt {
        bool createsSegments = false;
        int stop = kNoDescriptor;
        bool serverUnreachable = false;
        LoadErrors errors{};
    };

    bool TryServers(Attempt& attempt);
    bool TryServer(const std::string& server, Attempt& attempt);
    void LoadFromServer(ConfChannel& channel, Attempt& attempt);
    bool LoadFromCopy();
    void DropSegments();
    DbsaveOwner CopyOwner() const;

    RootEntry& root_;
    ConfTimeouts timeouts_;
    ConfQueryTexts queryTexts_;
    LoaderSegments segments_;
    UpdateHistory history_;
    bool loaded_ = false;  // by the last load
};

}  // namespace velmora
