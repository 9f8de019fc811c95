// The source of the navigators and of the choosers: the project tree when it is registered, else the tree of servers
// and projects, narrowed to the project that is open. The main window drives it through this interface and hears
// its events.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "desktop/common/browse/history.h"

namespace velmora {

class TDataTreeItem;
class TDataTreeSource;
class TDataTreeView;
class TVelTabSheet;

enum class TRootType {
    rtSimple,  // one project
    rtExpert,  // several projects
    rtBrowseProject,
    rtBrowsePoint,
    rtBrowseImage,
    rtBrowseSound,
    rtBrowseNode,
    rtBrowseProgram,
    rtBrowseScheme,
    rtBrowseSchemeTemplate,
    rtBrowseEvent,
};
enum class TGroupMode { gmAggrs, gmTables };

// What the main window opens an editor tab with.
struct EditorTabKey {
    std::int32_t editorType = 0;
    std::string serverName;
    std::string projectGuid;
    std::string caption;
};

class IWorkbenchNavigator {
public:
    virtual ~IWorkbenchNavigator() = default;

    virtual TDataTreeSource& Source() = 0;
    virtual void OpenProject(const std::string& server, const std::string& projectGuid, bool select,
                             const std::string& projectName) = 0;
    // Whether the window may close: the project tree may ask to save changes.
    virtual bool CloseQuery() = 0;
    virtual TRootType RootType() const = 0;
    virtual void SetRootType(TRootType type) = 0;
    virtual TGroupMode GroupMode() const = 0;
    virtual void SetGroupMode(TGroupMode mode) = 0;
    TRecentProjects RecentProjects;
    TFavoritesProjects Favorites;
    TRecentServers RecentServers;
    // The project that the navigator shows, if any.
    virtual std::optional<TRecentProject> ShownProject() const = 0;
    // A project database file dropped or chosen.
    virtual void OpenDatabaseFile(const std::filesystem::path& file) = 0;
    // The project an item of the source's tree belongs to, for a navigator whose items the shell does not know.
    virtual std::optional<TRecentProject> ProjectOfItem(TDataTreeItem& /*item*/) const { return std::nullopt; }
    // A file dropped on the item: false when the item takes no media.
    virtual bool ImportMedia(TDataTreeItem& target, const std::filesystem::path& file) = 0;
    // The project that a project item of the tree stands for; none for any other item.
    virtual std::optional<TRecentProject> ProjectOf(const TDataTreeItem& item) const = 0;
    // The add-server command: the server joins the tree and the recent servers; its item, to be selected.
    virtual TDataTreeItem* AddServer(const std::string& name) = 0;
    // The view in which the source selects and opens what it shows, when it is not the main window's: a chooser
    // binds its own, and null again before it goes.
    virtual void BindView(TDataTreeView* /*view*/) {}

    std::function<TVelTabSheet*(const EditorTabKey&key)> OnCreateEditorWindow, OnFindEditorWindow;
    std::function<void()> OnChangeProject, OnAfterChangeRootType;
};

class TVelServerModule;

// The module of a project, with what the workbench gives it: the output pane, the login prompt, the settings.
TVelServerModule& WorkbenchModule(const std::string& server, const std::string& projectGuid);

// The registered navigator's maker, else the tree of servers and projects.
std::unique_ptr<IWorkbenchNavigator> MakeNavigator(TRootType rootType);

}  // namespace velmora
