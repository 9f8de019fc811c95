// The names under which clients choose how a database is reached. All of them use the Firebird client library, and
// differ in their default server and their section of the settings. Names are matched exactly.
#pragma once

#include <string>
#include <string_view>

#include "platform/firebird/connection.h"

namespace velmora {

inline constexpr std::string_view kDriverNames[] = {"Firebird Embedded", "Firebird", "InterBase"};

// Comma text of "name=".
std::string DriverList();
// For a file dialog; of all drivers when the name is empty.
std::string DriverFilter(std::string_view driverName);

// The driver that an alias stands for; any other name gives itself.
std::string CompatibleDriver(std::string_view driverName);
bool IsKnownDriver(std::string_view driverName);
bool AreDriversCompatible(std::string_view first, std::string_view second);

// The account and character set come from `params`, else from the driver's settings, else from the installation.
ConnectionOptions DriverOptions(std::string_view driverName, std::string_view databaseName, std::string_view params);

// Without the password, since they are handed to clients.
std::string DefaultDriverParams(std::string_view driverName);

}  // namespace velmora
