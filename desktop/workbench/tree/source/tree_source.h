// The data source of the workbench's project tree. The main window keeps one for its navigator; each chooser makes
// its own with a browse root type, which narrows the same items to one kind of object. The source decides the shape
// of the tree by its root type, opens projects into it, keeps the selected project across a refresh and keeps the
// history, favourites and server lists current. Windows reach it only through the small interfaces below, so that it
// links no toolkit. It belongs to the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "desktop/workbench/tree/source/tree_item.h"

namespace velmora {

class TProjectItem;
class TServerItem;
class TVelServerModule;

enum class TProjectTreeRootType : std::uint8_t {
    rtSimple,                // one project, the only child of the root
    rtExpert,                // this computer, the network with its servers, favourites; any number of projects
    rtBrowseProject,         // as rtExpert, but projects have no children
    rtBrowsePoint,           // one project: folders, nodes with their device and point lists
    rtBrowseNode,            // one project: the node list, nodes without children
    rtBrowseProgram,         // one project: folders with the program list
    rtBrowseScheme,          // one project: folders with the scheme list, node scheme lists
    rtBrowseSchemeTemplate,  // one project: the libraries folder with the template list
    rtBrowseImage,           // one project: the libraries folder with the image list
    rtBrowseSound,           // one project: the libraries folder with the sound list
    rtBrowseEvent,           // one project: folders with the event list, node event lists
};
inline constexpr int kProjectTreeRootTypeCount = 11;

enum class TProjectTreeGroupMode : std::uint8_t {
    gmAggrs,   // resources shown through the project's folders
    gmTables,  // the folder of the project's tables is shown as well
};

// A project of the history or favourites.
struct ProjectEntry {
    std::string server;
    std::string guid;
    std::string name;
};

// The history and the favourites, as the workbench keeps them.
class IProjectList {
public:
    virtual ~IProjectList() = default;
    virtual int Count() const = 0;
    virtual ProjectEntry Entry(int index) const = 0;
    // Puts the project first.
    virtual void AddProject(const std::string& server, const std::string& guid, const std::string& name) = 0;
    // Every entry of that server and project.
    virtual void RemoveProject(const std::string& server, const std::string& guid) = 0;
    virtual void Clear() = 0;
    // The list calls these; the source sets them while the list is bound to it.
    std::function<void()> OnChange;
    std::function<void(const ProjectEntry& entry)> OnSelect;
};

// The project servers the user added by hand.
class IServerList {
public:
    virtual ~IServerList() = default;
    virtual int Count() const = 0;
    virtual std::string Server(int index) const = 0;
    // Nothing for a name of this computer.
    virtual void AddServer(const std::string& name) = 0;
    virtual void Remove(const std::string& name) = 0;
};

// A tree view bound to the source, as the source drives it.
class ITreeViewBinding {
public:
    virtual ~ITreeViewBinding() = default;
    virtual IDataTreeView* View() = 0;
    virtual TDataTreeItem* SelectedItem() = 0;
    // Shows the item's node, expanding its parents, and selects it; false when it is not shown.
    virtual bool SelectItem(TDataTreeItem& item) = 0;
    virtual bool IsExpanded(TDataTreeItem& item) = 0;
    // Opens the node one level.
    virtual void Expand(TDataTreeItem& item) = 0;
    // Selects the first node and opens the top level.
    virtual void SelectFirstAndExpandTop() = 0;
};

// A window that hosts an editor, such as the tab of a project's change log.
class IEditorWindow {
public:
    virtual ~IEditorWindow() = default;
    virtual void Close() = 0;
    // The host calls it when the window goes, whoever closed it.
    std::function<void()> OnClosed;
};

// Editor types the items ask their host for.
inline constexpr std::int32_t kProgramEditorType = 1;
inline constexpr std::int32_t kSchemeEditorType = 3;
inline constexpr std::int32_t kEventLogEditorType = 4;

using TProjectTreeEditorEvent =
    std::function<IEditorWindow*(TWorkbenchTreeSource& sender, std::int32_t editorType, const std::string& serverName,
                                 const std::string& projectGuid, const std::string& caption)>;

class TWorkbenchTreeSource : public TDataTreeSource {
    VELMORA_CLASS(TWorkbenchTreeSource, TDataTreeSource)

    TWorkbenchTreeSource();

    ITreeViewBinding* DataTree() const { return dataTree_; }
    // The view that was bound before becomes the second one.
    void SetDataTree(ITreeViewBinding* view);
    ITreeViewBinding* DataTree2() const { return dataTree2_; }
    void SetDataTree2(ITreeViewBinding* view) { dataTree2_ = view; }
    // The lists outlive the source or are unbound before they go.
    IProjectList* Favorites() const { return favorites_; }
    void SetFavorites(IProjectList* list);
    IProjectList* History() const { return history_; }
    void SetHistory(IProjectList* list);
    IServerList* Servers() const { return servers_; }
    void SetServers(IServerList* list) { servers_ = list; }

    TProjectTreeRootType RootType() const { return rootType_; }
    void SetRootType(TProjectTreeRootType type);
    TProjectTreeGroupMode GroupMode() const { return groupMode_; }
    void SetGroupMode(TProjectTreeGroupMode mode);

    TNotifyEvent OnChangeDataTree, OnBeforeChangeRootType, OnAfterChangeRootType, OnChangeProject;
    TProjectTreeEditorEvent OnCreateEditorWindow, OnFindEditorWindow;

    // Shows the project, selects it and, when asked, opens it one level. Null when a text is empty or the project
    // cannot be shown.
    TProjectItem* OpenProject(const std::string& serverName, const std::string& projectGuid, bool expand,
                              const std::string& projectName);
    void CloseProject(const std::string& serverName, const std::string& projectGuid);
    void CloseAll();
    // An empty name closes every server.
    void CloseServer(const std::string& serverName);
    TServerItem* AddServer(const std::string& serverName, bool expand);
    // Adds a database file to this computer's project server and opens it.
    TProjectItem* OpenProjectFile(const std::string& fileName);
    // The wizards; the server name comes back as the wizard left it.
    TProjectItem* NewEmptyProject(std::string& serverName);
    TProjectItem* NewProjectFromBackup(std::string& serverName);
    // Of the single project outside rtExpert; empty otherwise.
    std::string GetProjectName();
    std::string GetServerName();
    IEditorWindow* DoCreateEditorWindow(std::int32_t editorType, const std::string& serverName,
                                        const std::string& projectGuid, const std::string& caption);
    IEditorWindow* DoFindEditorWindow(std::int32_t editorType, const std::string& serverName,
                                      const std::string& projectGuid, const std::string& caption);
    // The set or the names of the open projects changed.
    virtual void DoChangeProject();

    TDataTreeItem* CreateRootItem() override;
    // Our pictures at the indexes the items name, for lists of 16 pixels; overlays 0 to 3 are its first four.
    void LoadImages(TImageList& images) override;
    void BeginRefresh() override;
    void EndRefresh() override;
    // BeginRefresh of a full refresh also disconnects every server module.
    void Refresh(bool recreate) override;

    // Whether folders of that kind make a child of that kind (and variant) in this root type.
    bool ShowsChild(std::int32_t parentType, std::int32_t childType, int variant = 0) const;
    // The fixed children of a folder in their order, made through the registered classes.
    void CreateFixedChildren(TWorkbenchTreeItem& parent) const;

    // Whether this computer has a project server: projecthub lies beside the workbench.
    static bool LocalServerInstalled();

protected:
    void Loaded() override;

private:
    void FavoritesChanged();
    void SelectRecentProject(const ProjectEntry& entry);
    TProjectItem* OpenExpertProject(const std::string& serverName, const std::string& projectGuid, bool expand);
    TProjectItem* OpenSingleProject(const std::string& serverName, const std::string& projectGuid, bool expand,
                                    const std::string& projectName);
    void ReopenProjects(TDataTreeItem& item);
    void CloseServerDataSets(TDataTreeItem& item);
    bool KeepsProjectsOpen() const;

    ITreeViewBinding* dataTree_ = nullptr;
    ITreeViewBinding* dataTree2_ = nullptr;
    IProjectList* favorites_ = nullptr;
    IProjectList* history_ = nullptr;
    IServerList* servers_ = nullptr;
    TProjectTreeRootType rootType_ = TProjectTreeRootType::rtSimple;
    TProjectTreeRootType loadedRootType_ = TProjectTreeRootType::rtSimple;
    TProjectTreeGroupMode groupMode_ = TProjectTreeGroupMode::gmAggrs;
    std::string savedServer_, savedGuid_, savedName_;
    bool fullRefresh_ = false;
};

// The identity of an archive that the service wizards are started with.
struct ArchiveIdentity {
    std::int32_t archiveId = 0;
    std::string archiveName, archiveGuid, driverName, databaseName, params;
    std::string nodeName, nodeAddress;  // the node's first network-A address
};

// The service jobs the wizards run, for a project or one of its archives.
enum class ServiceJob { Backup, Restore, Update };

struct ServiceTarget {
    std::string serverName, projectGuid, projectName;
    const ArchiveIdentity* archive = nullptr;  // null for the project itself
    // Asks to save the project's changed editor pages, as closing the project does; false when the user cancelled.
    std::function<bool()> closeQuery;
};

// What the project selection form gives back: a project of the tree, or the name of a database file typed in.
struct ProjectChoice {
    std::string serverName, projectGuid, projectName;
    std::string fileName;
};

// The hooks through which the workbench's windows serve the tree: the output pane, the dialogs and the wizards. A
// hook that is not installed leaves its command without effect; the actions that need one stay disabled.
struct ProjectTreeServices {
    // Gives a module what the workbench's windows serve it with (the output pane, the login prompt, settings).
    std::function<void(TVelServerModule& module)> prepareModule;
    std::function<void()> outputClear;
    std::function<void()> outputShow;
    std::function<void(const std::string& line)> outputAdd;
    // Wizards: true with the server, project GUID and name of the project made, and whether to open it.
    std::function<bool(std::string&serverName, std::string&projectGuid, std::string&projectName, bool&open)>
        newEmptyProject, newProjectFromBackup;
    std::function<bool(TProjectItem& item)> projectProperties;
    std::function<bool(TServerItem& item)> serverProperties;
    std::function<void(TProjectItem& item)> projectInfo;
    // The change-password dialog: true with the password typed.
    std::function<bool(const std::string& userName, std::string& password)> changePassword;
    // Fills the change-log window with the log of the item's project.
    std::function<void(TProjectItem& item, IEditorWindow& window)> showEventLog;
    // Computer names of the network, for adding a server: true with the name chosen.
    std::function<bool(std::string& serverName)> browseServer;
    // The project selection form over a tree of its own; true on OK. It takes the source's lists and gives back the
    // server list it was left with.
    std::function<bool(TWorkbenchTreeSource& source, ProjectChoice& choice)> chooseProject;
    std::function<void(IProjectList& favorites)> organizeFavorites;
    // The backup, restore and update wizards of a project or an archive.
    std::function<void(ServiceJob job, const ServiceTarget& target)> serviceWizard;
};
ProjectTreeServices& TreeServices();

// A picture, as the text of an SVG file, for the items of a branch that name that image index.
void RegisterTreeImage(int index, std::string svg);
// The pictures of points from `first` on: a point of no known value family, then BOOL, integer, real and other
// points, each for the input/output types 1 to 4 (input, output, virtual, diagnostic).
void LoadPointImages(TImageList& images, int first);

}  // namespace velmora
