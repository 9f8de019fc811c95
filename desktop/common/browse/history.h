// The lists of recently opened projects and recently used project servers, and the user's favourite projects. An
// entry of a project list reads server:GUID\name.
#pragma once

#include <string>

#include "desktop/common/forms/controls/recent_file_list.h"

namespace velmora {

// The sections of a program's settings that keep the lists.
inline constexpr char kRecentProjectsSection[] = "RecentProjects";
inline constexpr char kFavoritesSection[] = "Favorites";
inline constexpr char kRecentServersSection[] = "RecentServers";

struct TRecentProject {
    std::string server;
    std::string key;  // the project's GUID
    std::string name;
};

std::string MakeEntry(std::string_view server, std::string_view projectGuid, std::string_view projectName);
TRecentProject ParseRecentProject(std::string_view entry);
// "Plant на Мой компьютер".
std::string ProjectOnServer(std::string_view projectName, std::string_view server);

class TRecentProjectList : public TRecentFileList {
public:
    virtual void AddProject(const std::string& server, const std::string& projectGuid, const std::string& projectName);
    // Every entry with that server and key, compared exactly.
    void RemoveProject(const std::string& server, const std::string& projectGuid);
    int IndexOfProject(const std::string& server, const std::string& projectGuid) const;

protected:
    std::string GetMenuCaption(int index) const override;
    std::string GetMenuHint(int index) const override;
};

class TRecentProjects : public TRecentProjectList {
public:
    TRecentProjects();
    // Also a recent task of the program's task-bar button.
    void AddProject(const std::string& server, const std::string& projectGuid, const std::string& projectName) override;
};

class TFavoritesProjects : public TRecentProjects {
public:
    TFavoritesProjects();
    // Clears only when the user agrees.
    void Clear() override;
    // Lets the user remove favourites in a dialog; true when it ended with OK.
    bool Organize(QWidget* parent = nullptr);
};

class TRecentServers : public TRecentFileList {
public:
    TRecentServers();
    // Nothing for a name of this computer.
    void AddServer(const std::string& name);
};

}  // namespace velmora
