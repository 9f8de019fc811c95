// The files of the temporary folder that belong to a client: what it has uploaded, and the packages and logs of its
// jobs. A client reaches only its own. They go when the client goes, however it went; a job that ends after its client
// has gone takes its files along. What the clients upload has a limit in all. Any thread may call it.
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

    bool Owns(std::int32_t clientId, const std::filesystem::path& file) const;
    // The file, when the client owns it; else the failure of opening a file that is not there.
    std::filesystem::path RequireOwn(std::int32_t clientId, const std::filesystem::path& file) const;
    // The client's upload is to grow to `size` bytes. False, and nothing counted, when the uploads of all clients
    // would then hold more than `limit`.
    bool Grow(const std::filesystem::path& file, std::int64_t size, std::int64_t limit);

private:
    struct Owned {
        std::int32_t clientId = 0;
        std::int64_t uploaded = 0;  // bytes that the client has written into it
    };

    void Drop(std::map<std::filesystem::path, Owned>::iterator owned);

    mutable std::mutex mutex_;
    std::map<std::filesystem::path, Owned> owners_;
    std::set<std::int32_t> gone_;  // client numbers are never issued twice
    std::int64_t uploaded_ = 0;
};

}  // namespace velmora
