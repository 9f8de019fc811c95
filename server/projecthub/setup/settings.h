// The settings of the project server, from projecthub.ini, and the folders that it works in.
// A missing or unreadable file gives the defaults.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/ini_file.h"
#include "platform/base/login_throttle.h"
#include "platform/os/cp1251.h"

namespace velmora {

inline constexpr char kProgramName[] = "projecthub";
inline constexpr std::string_view kProductName = "Велмора-САУ"_cp;

struct PoolSettings {
    int maxConnections = 16;
    int connectTimeout = 30;  // seconds
    int idleTimeout = 60;     // seconds
};

// Fixed at start.
struct HubSettings {
    // The name part of a client's file name, in the temporary folder: a client reaches no other file.
    std::filesystem::path TempFile(std::string_view fileName) const;

    bool debugMode = false;
    std::filesystem::path logFolder;
    std::filesystem::path tempFolder;
    std::filesystem::path projectsFolder;
    // Where a client of another computer may have a database made that is not there yet: the projects folder and those
    // that the settings add. The server's account would write anywhere else that it may for anybody.
    std::vector<std::filesystem::path> databaseFolders;
    std::filesystem::path databaseListFile;
    PoolSettings pool;
    // A copied object's name is made unique by the separator and a number from this one on.
    int newNameIndex = 2;
    std::string newNameSeparator = "_";
    LoginLimits logins;
    // What the clients' uploads in the temporary folder may hold together.
    std::int64_t clientFilesLimit = std::int64_t{4096} << 20;
};

// Creates the temporary folder, and the projects folder if the file names one.
HubSettings ReadHubSettings();

// These read the file as it is now.
TMemIniFile LoadHubIni();
PoolSettings ReadPoolSettings(std::string_view section, const PoolSettings& defaults);
std::string ReadConfServerPort();  // a number or a service name

// What follows the last "\", "/" or ":".
std::string_view NamePart(std::string_view fileName);

// A path as the texts of the server carry it.
std::string PathText(const std::filesystem::path& path);

}  // namespace velmora
