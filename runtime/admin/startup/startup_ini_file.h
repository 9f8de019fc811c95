// The startup list and the autostart settings of the current user, as the desktop programs edit them.
// An object is a private copy: nothing changes on disk before SaveFile and SaveRegistry. Failures throw Exception.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/settings_store.h"

namespace velmora {

struct TStartupEntry {
    std::string projectServer;
    std::string projectGuid;
    std::string projectName;
    int nodeId = 0;
    std::string nodeName;
};

class TStartupIniFile {
public:
    // Loads the list, by default project.cfg, and the user's settings.
    explicit TStartupIniFile(const std::filesystem::path& fileName = {});

    const std::filesystem::path& FileName() const { return fileName_; }

    // Whether the launcher runs at the graphical login.
    bool AutoRun() const { return autoRun_; }
    void SetAutoRun(bool on) { autoRun_ = on; }

    // The launcher's -z and -y, in seconds.
    int ZDelay() const { return zDelay_; }
    void SetZDelay(int seconds) { zDelay_ = std::max(seconds, 0); }
    int YDelay() const { return yDelay_; }

    int Count() const { return static_cast<int>(entries_.size()); }
    const TStartupEntry& Items(int index) const;
    int IndexOf(std::string_view projectGuid, int nodeId) const;  // -1 for none; the GUID's case matters

    // Returns the new entry's index.
    int Add(std::string_view projectServer, std::string_view projectGuid, std::string_view projectName,
            std::string_view nodeName, int nodeId);
    void Remove(std::string_view projectGuid, int nodeId);
    void Delete(int index);
    void Move(int from, int to);
    void Clear() { entries_.clear(); }

    void Load();  // appends the file's entries
    void LoadRegistry(SettingsRoot root);

    void SaveFile() const;
    // Stores the delays, then writes or removes the autostart entry.
    void SaveRegistry(SettingsRoot root) const;

private:
    bool SaveAutostartEntry() const;

    std::filesystem::path fileName_;
    std::vector<TStartupEntry> entries_;
    bool autoRun_ = false;
    int zDelay_ = 10;
    int yDelay_ = 1;
};

}  // namespace velmora
