#include "server/projecthub/clients/client_temp_files.h"

#include <unistd.h>

#include <cerrno>

#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "server/projecthub/clients/client_files.h"
#include "server/projecthub/setup/server_log.h"
#include "server/projecthub/setup/settings.h"

namespace velmora {

void ClientTempFiles::Adopt(std::int32_t clientId, const std::filesystem::path& file) {
    const std::lock_guard lock{mutex_};
    const auto found = owners_.find(file);
    if (found != owners_.end()) Drop(found);
    if (gone_.contains(clientId)) {
        unlink(file.c_str());
        return;
    }
    owners_.emplace(file, Owned{.clientId = clientId});
}

void ClientTempFiles::Forget(const std::filesystem::path& file) {
    const std::lock_guard lock{mutex_};
    const auto found = owners_.find(file);
    if (found != owners_.end()) Drop(found);
}

void ClientTempFiles::ClientGone(std::int32_t clientId) {
    const std::lock_guard lock{mutex_};
    gone_.insert(clientId);
    for (auto owned = owners_.begin(); owned != owners_.end();) {
        const auto next = std::next(owned);
        if (owned->second.clientId == clientId) {
            unlink(owned->first.c_str());
            Drop(owned);
        }
        owned = next;
    }
}

bool ClientTempFiles::Owns(std::int32_t clientId, const std::filesystem::path& file) const {
    const std::lock_guard lock{mutex_};
    const auto found = owners_.find(file);
    return found != owners_.end() && found->second.clientId == clientId;
}

std::filesystem::path ClientTempFiles::RequireOwn(std::int32_t clientId, const std::filesystem::path& file) const {
    if (Owns(clientId, file)) return file;
    errno = ENOENT;
    throw EVelAppServer{Format("Ошибка открытия файла \"%s\".\r\n%s"_cp, PathText(file), SystemErrorLines())};
}

bool ClientTempFiles::Grow(const std::filesystem::path& file, std::int64_t size, std::int64_t limit) {
    const std::lock_guard lock{mutex_};
    const auto found = owners_.find(file);
    if (found == owners_.end()) return false;
    const std::int64_t growth = size - found->second.uploaded;
    if (growth <= 0) return true;
    if (uploaded_ + growth > limit) return false;
    found->second.uploaded = size;
    uploaded_ += growth;
    return true;
}

void ClientTempFiles::Drop(std::map<std::filesystem::path, Owned>::iterator owned) {
    uploaded_ -= owned->second.uploaded;
    owners_.erase(owned);
}

}  // namespace velmora
