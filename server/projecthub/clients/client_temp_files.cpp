#include "server/projecthub/clients/client_temp_files.h"

#include <unistd.h>

namespace velmora {

void ClientTempFiles::Adopt(std::int32_t clientId, const std::filesystem::path& file) {
    const std::lock_guard lock{mutex_};
    if (gone_.contains(clientId)) {
        owners_.erase(file);
        unlink(file.c_str());
        return;
    }
    owners_.insert_or_assign(file, clientId);
}

void ClientTempFiles::Forget(const std::filesystem::path& file) {
    const std::lock_guard lock{mutex_};
    owners_.erase(file);
}

void ClientTempFiles::ClientGone(std::int32_t clientId) {
    const std::lock_guard lock{mutex_};
    gone_.insert(clientId);
    std::erase_if(owners_, [&](const auto& owned) {
        if (owned.second != clientId) return false;
        unlink(owned.first.c_str());
        return true;
    });
}

}  // namespace velmora
