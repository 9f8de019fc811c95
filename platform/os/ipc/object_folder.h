// The folder on tmpfs where the named objects of one home lie, one file each. Every holder keeps a shared lock on
// the file; a file that nobody locks counts as absent, so an object dies with its last holder, even after SIGKILL.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/os/wait.h"

namespace velmora {

inline constexpr std::filesystem::perms kObjectPermissions{0660};

VELMORA_API std::filesystem::path ObjectFolder();

// Serialises the creation, opening and removal of objects among all processes of the home, so that nobody sees one
// half made. Recursive; released by the thread that took it.
class VELMORA_API CreationLock {
public:
    static CreationLock Take(Deadline deadline = kForever);  // empty on failure

    CreationLock() = default;
    CreationLock(CreationLock&& other) noexcept : held_{std::exchange(other.held_, false)} {}
    CreationLock& operator=(CreationLock other) noexcept {
        std::swap(held_, other.held_);
        return *this;
    }
    ~CreationLock();

    explicit operator bool() const { return held_; }

private:
    bool held_ = false;
};

// Each kind has a name space of its own.
enum class ObjectKind : char { Section = 's', Mutex = 'm', NamedEvent = 'n', Event = 'e' };

// Any name is allowed: it is escaped, and hashed when too long.
std::filesystem::path ObjectPath(ObjectKind kind, std::string_view name);

// Both need the creation lock and return a descriptor that holds the object, as does any mapping made from it.
Descriptor HoldExistingObject(const std::filesystem::path& path);  // ENOENT when it is absent
Descriptor HoldNewObject(const std::filesystem::path& path, std::filesystem::file_type type);

// Gives the memory back once the last holder has let go.
void RemoveObjectIfUnheld(const std::filesystem::path& path);

}  // namespace velmora
