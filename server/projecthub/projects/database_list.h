// The register of the databases that the server serves, with the lock of each. Only projects are saved.
// Any thread may call it; entries are handed out as copies, and refusals are ENoLogException.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

#include "server/projecthub/clients/client_registry.h"
#include "server/projecthub/projects/database_entry.h"

namespace velmora {

// Both throw for a name that is blank or holds a forbidden character.
void CheckProjectName(std::string_view name);
void CheckDatabaseName(std::int32_t type, std::string_view databaseName);

// The folder of the list's file cannot be made.
class EVelDatabaseList : public Exception {
public:
    using Exception::Exception;
};

class TVelDatabaseList {
public:
    TVelDatabaseList(std::filesystem::path file, const ClientRegistry& clients)
        : file_{std::move(file)}, clients_{clients} {}

    // Makes several calls one step. Do not wait for a job or a connection under it.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> LockList() const { return std::unique_lock{mutex_}; }

    std::vector<DatabaseListEntry> Entries() const;
    std::optional<DatabaseListEntry> Find(std::string_view guid) const;
    std::optional<DatabaseListEntry> FindByDatabaseName(std::string_view databaseName) const;
    DatabaseListEntry GetExisting(std::string_view guid, std::int32_t type) const;
    std::string ProjectNameOf(std::string_view guid) const;  // empty when it is not listed
    void CheckNameIsFree(std::string_view projectName) const;

    // Adds the entry, or replaces the one with its GUID but for the time of access and the lock.
    void PutEntry(DatabaseListEntry entry);
    // The entry that has this database name already, or else the wanted one with a GUID and a unique name.
    DatabaseListEntry RegisterDatabase(DatabaseListEntry wanted);
    void Delete(std::string_view guid);

    // Refuses a database that another client has locked, and notes the time.
    void NoteOpening(const DatabaseIdentity& identity, std::int32_t clientId);
    bool IsUsedByOthers(std::string_view guid, std::int32_t clientId) const;

    // Both give the new count of the lock. The lock of a client that has gone counts as free.
    int LockDatabase(const DatabaseIdentity& identity, std::int32_t lockerId, std::string_view reason);
    int UnlockDatabase(std::string_view guid, std::int32_t lockerId);

    // Both only log a failure of the file, and throw EVelDatabaseList when its folder cannot be made.
    void LoadFromFile(bool merge);
    void SaveToFile() const;

private:
    std::optional<DatabaseListEntry> FindIf(const std::function<bool(const DatabaseListEntry&)>& test) const;
    DatabaseListEntry* Slot(std::string_view guid);
    DatabaseListEntry& ExistingSlot(const DatabaseIdentity& identity);
    bool IsNameTaken(std::string_view projectName) const;
    std::string UniqueName(const std::string& wanted) const;
    void CheckNotLockedByOther(const DatabaseListEntry& entry, std::int32_t clientId) const;
    void CheckFolder() const;

    const std::filesystem::path file_;
    const ClientRegistry& clients_;
    mutable std::recursive_mutex mutex_;
    std::vector<DatabaseListEntry> entries_;
};

}  // namespace velmora
