// The files of the temporary folder that belong to a client: what it has uploaded, and the packages and logs of its
// jobs. They go when the client goes, however it went; a job that ends after its client has gone takes its files
// along. Any thread may call it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

namespace velmora {

class ClientTempFiles {
public:
    // Takes the file over from any client that had it; deletes it at once when the client has gone already.
    void Adopt(std::int32_t clientId, const std::filesystem::path& file);
    // The client has deleted it.
    void Forget(const std::filesystem::path& file);
    // Deletes what the client has, and from now on what it is given.
    void ClientGone(std::int32_t clientId);

private:
    std::mutex mutex_;
    std::map<std::filesystem::path, std::int32_t> owners_;
    std::set<std::int32_t> gone_;  // client numbers are never issued twice
};

}  // namespace velmora
