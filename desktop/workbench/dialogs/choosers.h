// The choosers of project objects: a point, an image, a sound, a node, a program, a scheme, a scheme template or an
// event. Each shows the project tree reduced to that kind of object and lets the user pick an object in the tree or
// type its name or number; it returns the object's ID. The project chooser picks a project among the known servers.
//
// The trees come from the navigator source that the shell has registered, made by root type; until the project tree
// registers its own, that is the tree of servers and projects, in which only a typed reference can be chosen.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/common/browse/browse_dialogs.h"
#include "desktop/workbench/shell/navigator_source.h"

namespace velmora {

class TImageList;
class TVelServerModule;

// What the choosers take from the running workbench; the shell sets it before the main window is made.
struct ChooserServices {
    // A navigator source of the root type; without one no chooser can be shown.
    std::function<std::unique_ptr<IWorkbenchNavigator>(TRootType rootType)> makeSource;
    // The grouping of the main window's project tree.
    std::function<TGroupMode()> groupMode;
    // The main window's small tree images; without them the source loads its own.
    std::function<TImageList*()> images;
    // The module of a project; by default found or made in the program's module list.
    std::function<TVelServerModule&(const std::string& server, const std::string& projectGuid)> module;
};
ChooserServices& Choosers();

// The base of the family: a navigator source of the given root type under the tree, grouped as the main window's.
class TCustomWorkbenchDialog : public TCustomDataTreeDialog {
public:
    explicit TCustomWorkbenchDialog(TRootType rootType, QWidget* parent = nullptr);
    ~TCustomWorkbenchDialog() override;

    IWorkbenchNavigator& WorkbenchTreeSource1() { return *source_; }

private:
    std::unique_ptr<IWorkbenchNavigator> source_;
    Owned<TImageList> ownImages_;
};

// One row of the choosers' table.
struct ChooserKind {
    std::string_view caption, title, label;
    TRootType rootType;
    std::int32_t folderByAggrs, folderByTables;  // the folder searched first, by grouping mode
    std::int32_t accepted;                       // the kind of item that can be chosen
    bool expandProject;
    bool (*lookup)(TVelServerModule& module, std::string_view text, std::int32_t& id);
    std::string_view unknownText;  // "%s" is the typed text
};

class TBrowseObjectDialog : public TCustomWorkbenchDialog {
public:
    TBrowseObjectDialog(const ChooserKind& kind, const std::string& serverName, const std::string& projectGuid,
                        std::int32_t startId, QWidget* parent = nullptr);

    const ChooserKind& Kind() const { return kind_; }
    // Shows the project in the tree; the chooser operations do it before showing the dialog.
    void OpenProject(const std::string& projectName);
    std::int32_t ChosenId() const { return chosenId_; }

protected:
    void SelectInitialItem() override;
    void TreeChoice() override;

private:
    // OK: a typed text is looked up first; an unknown one keeps the dialog open.
    void Confirm();

    const ChooserKind& kind_;
    TVelServerModule& module_;
    std::string serverName_, projectGuid_;
    std::int32_t startId_;
    std::int32_t chosenId_ = 0;
};

// The family by name, one row of the table each.
class TBrowsePointDialog : public TBrowseObjectDialog {
public:
    TBrowsePointDialog(const std::string& serverName, const std::string& projectGuid, std::int32_t startId,
                       QWidget* parent = nullptr);
};
class TBrowseImageDialog : public TBrowseObjectDialog {
public:
    TBrowseImageDialog(const std::string& serverName, const std::string& projectGuid, std::int32_t startId,
                       QWidget* parent = nullptr);
};
class TBrowseSoundDialog : public TBrowseObjectDialog {
public:
    TBrowseSoundDialog(const std::string& serverName, const std::string& projectGuid, std::int32_t startId,
                       QWidget* parent = nullptr);
};
class TBrowseNodeDialog2 : public TBrowseObjectDialog {
public:
    TBrowseNodeDialog2(const std::string& serverName, const std::string& projectGuid, std::int32_t startId,
                       QWidget* parent = nullptr);
};
class TBrowseProgramDialog : public TBrowseObjectDialog {
public:
    TBrowseProgramDialog(const std::string& serverName, const std::string& projectGuid, std::int32_t startId,
                         QWidget* parent = nullptr);
};
class TBrowseSchemeDialog : public TBrowseObjectDialog {
public:
    TBrowseSchemeDialog(const std::string& serverName, const std::string& projectGuid, std::int32_t startId,
                        QWidget* parent = nullptr);

protected:
    TBrowseSchemeDialog(const ChooserKind& kind, const std::string& serverName, const std::string& projectGuid,
                        std::int32_t startId, QWidget* parent);
};
class TBrowseSchemeTemplateDialog : public TBrowseSchemeDialog {
public:
    TBrowseSchemeTemplateDialog(const std::string& serverName, const std::string& projectGuid, std::int32_t startId,
                                QWidget* parent = nullptr);
};
class TBrowseEventDialog : public TBrowseObjectDialog {
public:
    TBrowseEventDialog(const std::string& serverName, const std::string& projectGuid, std::int32_t startId,
                       QWidget* parent = nullptr);
};

// The chooser operations: true when the user confirmed, with the chosen object's ID in `id` (POINT_ID, MEDIA_ID,
// NODE_ID, PROGRAM_ID, SCHEME_ID or EVENT_ID); `id` also names the object to select at first, 0 for none.
bool BrowsePoint(const std::string& serverName, const std::string& projectGuid, const std::string& projectName,
                 std::int32_t& id);
bool BrowseImage(const std::string& serverName, const std::string& projectGuid, const std::string& projectName,
                 std::int32_t& id);
bool BrowseSound(const std::string& serverName, const std::string& projectGuid, const std::string& projectName,
                 std::int32_t& id);
bool BrowseNode(const std::string& serverName, const std::string& projectGuid, const std::string& projectName,
                std::int32_t& id);
bool BrowseProgram(const std::string& serverName, const std::string& projectGuid, const std::string& projectName,
                   std::int32_t& id);
bool BrowseScheme(const std::string& serverName, const std::string& projectGuid, const std::string& projectName,
                  std::int32_t& id);
bool BrowseSchemeTemplate(const std::string& serverName, const std::string& projectGuid, const std::string& projectName,
                          std::int32_t& id);
bool BrowseEvent(const std::string& serverName, const std::string& projectGuid, const std::string& projectName,
                 std::int32_t& id);

// "Выбор проекта": a project among the known servers, with its own recent lists and an add-server button.
class TOpenProjectForm : public TCustomWorkbenchDialog {
public:
    explicit TOpenProjectForm(QWidget* parent = nullptr);

    TRecentProjects& RecentHistory1() { return WorkbenchTreeSource1().RecentProjects; }
    TRecentServers& RecentServers1() { return WorkbenchTreeSource1().RecentServers; }
    // The selected project item, when one is chosen rather than typed.
    TDataTreeItem* ChosenItem() const { return chosen_.Get(); }
    // What the add-server button asks; the network dialog unless a test answers.
    std::function<bool(std::string& name)> AskServer;

protected:
    void TreeChoice() override;

private:
    Ref<TDataTreeItem> chosen_;
};

// What the open-project command chose: a project of the tree, or the text the user typed.
struct TChosenProject {
    std::optional<TRecentProject> project;
    std::string typedText;
};
// Runs the project chooser with copies of the recent lists; after OK the server list is copied back. True on OK.
bool ChooseProject(TRecentProjects& recentProjects, TRecentServers& recentServers, TChosenProject& chosen,
                   QWidget* parent = nullptr);

}  // namespace velmora
