// The command line of the archive viewers: the eleven switches that name an archive, written by the workbench as
// "/Name=value" words. Also the program-wide parts of a viewer's settings that need no window: which saved window
// keys are reopened in which order, which open window takes the archive of the command line, and the connection
// parameters as they may be stored.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/common/client/archive/update_thread.h"

namespace velmora {

enum class ArchiveSwitch {
    ServerName,
    ProjectGUID,
    ProjectName,
    NodeId,
    NodeName,
    NodeTcpA1,
    ArchiveName,
    ArchiveGUID,
    DriverName,
    DatabaseName,
    Params
};
inline constexpr std::size_t kArchiveSwitchCount = 11;

// The switch's name with its "=", as it is written on the command line and as the settings key without the "=".
std::string_view ArchiveSwitchName(ArchiveSwitch which);

// The value of one switch among the program's parameters (the program's name not included), or nothing when it is
// absent. A parameter that is the switch alone takes the next parameter as its value, unless that is itself one of
// the eleven switches: the workbench writes an empty value so, and the value then stays empty.
std::optional<std::string> FindArchiveSwitch(std::span<const std::string> params, ArchiveSwitch which);

struct ArchiveSwitches {
    std::array<std::optional<std::string>, kArchiveSwitchCount> values;

    const std::optional<std::string>& operator[](ArchiveSwitch which) const {
        return values[static_cast<std::size_t>(which)];
    }
    // Server, project, node address, archive and database are all given (possibly empty).
    bool NamesArchive() const;
    // The archive that they name; an absent switch is an empty value, a node number that is no number 0.
    ArchiveSource Source() const;
};

ArchiveSwitches ReadArchiveSwitches(std::span<const std::string> params);

// The five values by which an open window is found for the command line, compared exactly.
bool SameArchive(const ArchiveSource& a, const ArchiveSource& b);

// The window of `open` (sources in screen order) that takes the command line's archive: the first on the same
// archive, else the first without an archive; nothing when a new window is needed.
std::optional<std::size_t> ChooseArchiveWindow(std::span<const ArchiveSource> open, const ArchiveSource& wanted);

// The sub-keys of the saved windows in the order they are reopened: by number from the highest to the lowest, so the
// window saved as "0" comes last and ends in front. A name that is no number counts as 0.
std::vector<std::string> SavedWindowOrder(std::vector<std::string> names);

// The connection parameters (lines of name=value) without the password, which no settings file keeps: the archive's
// own parameters are read again from the project server.
std::string ParamsWithoutPassword(std::string_view params);

// A caption made a file name: the characters that a path or a shell treats specially, and blanks, become "_",
// "№" becomes "#" and the long dash "-".
std::string MakeFileName(std::string_view caption);

}  // namespace velmora
