// The program's entry in the desktop's launcher: the progress shown on its task-bar button, sent on the session bus
// as the launcher entry of its desktop file, and the launchers of recent work that the desktop offers again, kept in
// the desktop's list of recently used files. Text is CP1251 here; the bus and the files get UTF-8.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velmora {

struct LauncherProgress {
    double fraction = 0;   // 0..1
    bool visible = false;  // a bar is drawn at all
    bool urgent = false;   // the button asks for attention, as for a failure
};

// "application://NAME.desktop" of the running program: the Qt desktop file name when set, else the program's name.
std::string LauncherEntryUri(const std::string& desktopFileName);
// False when there is no session bus to send it on.
bool PublishLauncherProgress(const std::string& entryUri, const LauncherProgress& progress);

// The interface and the member that the desktops listen to, and the path we send from.
inline constexpr char kLauncherEntryInterface[] = "com.canonical.Unity.LauncherEntry";
inline constexpr char kLauncherEntrySignal[] = "Update";
inline constexpr char kLauncherEntryPath[] = "/org/velmora/LauncherEntry";

struct RecentLauncher {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    std::filesystem::path workingDirectory;
    std::string title, description;
};

// Writes the launcher as a desktop entry in `folder` (one file per program and arguments, replaced when it comes
// again) and puts it at the top of the recently used files in `recentFile`. The entry's file is returned; a launcher
// that cannot be written throws EInOutError, while a list that cannot be read or written is left as it is.
std::filesystem::path AddRecentLauncher(const RecentLauncher& launcher, const std::filesystem::path& folder,
                                        const std::filesystem::path& recentFile);

// The desktop's list of recently used files: beside our user data, so that a home of our own keeps its own.
std::filesystem::path RecentlyUsedFile();
std::filesystem::path RecentLaunchersFolder();

}  // namespace velmora
