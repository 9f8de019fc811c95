// Starts the long jobs in the job slot of a connection. The caller has checked that the client may.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace velmora {

class TVelConnectionIB;

// The files lie in the temporary folder, and are named without it.
struct StartedJob {
    std::int32_t cancelId = 0;
    std::string logFile{};
    std::string packageFile{};  // of a backup
};

// These two replace the database, and need the connection closed. The password is in its stored form.
StartedJob StartCreation(TVelConnectionIB& connection, const std::string& adminPassword);
StartedJob StartRestore(TVelConnectionIB& connection, const std::string& comment, const std::filesystem::path& package);

// Deletes the unfinished databases that restores of the file left beside it when their server was killed: each is the
// file's name with a job's GUID added, and one that the engine holds is being restored and stays.
void RemoveAbandonedRestores(const std::filesystem::path& databaseFile);

// Up to the newest version when `toVersion` is empty.
StartedJob StartUpdate(TVelConnectionIB& connection, const std::string& toVersion);
StartedJob StartBackup(TVelConnectionIB& connection, const std::string& comment);

}  // namespace velmora
