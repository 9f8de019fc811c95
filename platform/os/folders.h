// Where things lie. VELMORA_HOME, when set, roots everything that two installations on one machine must not share.
// The environment is read at every call, and no folder is created here but the home's temporary one.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/os/export.h"

namespace velmora {

inline constexpr char kHomeVariable[] = "VELMORA_HOME";

VELMORA_API std::optional<std::filesystem::path> HomeFolder();

VELMORA_API std::filesystem::path RunningProgram();
VELMORA_API std::filesystem::path InstallationFolder();  // the parent of the running program's folder
VELMORA_API std::filesystem::path ProgramsFolder();      // the installation's bin
VELMORA_API std::filesystem::path EtcFolder();           // the home's etc if it exists, else the installation's

// Each of these lies in the home, or without one in the usual place.
VELMORA_API std::filesystem::path UserSettingsFolder();     // user/config, or $XDG_CONFIG_HOME/velmora
VELMORA_API std::filesystem::path UserDataFolder();         // user, or $XDG_DATA_HOME/velmora
VELMORA_API std::filesystem::path MachineSettingsFolder();  // machine/config, or /etc/velmora
VELMORA_API std::filesystem::path MachineDataFolder();      // machine, or /var/lib/velmora
VELMORA_API std::filesystem::path ProjectsFolder();         // projects, or /var/lib/velmora/projects
VELMORA_API std::filesystem::path RunFolder();              // run, or /run/velmora: local sockets and locks
VELMORA_API std::filesystem::path AutostartFolder();        // user/autostart, or $XDG_CONFIG_HOME/autostart
VELMORA_API std::filesystem::path TemporaryFolder();        // tmp, or $TEMP, $TMPDIR, /tmp

}  // namespace velmora
