// What later parts of the workbench plug into the shell, registered before the main window is made: the navigators'
// source, the explorer's grids, panels, inspector and palette pages, the actions of the menus and tool bars, and hooks
// run when an editor becomes active. Nothing registered leaves the shell's own placeholder, or hides the menu entry.
#pragma once

#include <QAction>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "desktop/workbench/shell/explorer_pages.h"
#include "desktop/workbench/shell/navigator_source.h"

namespace velmora {

class TCustomIniFile;
class TDataTreeItem;
class TMainForm;
class TVelServerModule;

struct ShellPlugins {
    using WidgetFactory = std::function<QWidget*(QWidget* parent)>;

    // The navigators' source, which also makes the choosers' by their root type; without it the tree of servers
    // and projects.
    std::function<std::unique_ptr<IWorkbenchNavigator>(TRootType rootType)> navigator;
    // Explorer pages 1 to 18, one grid frame each.
    std::array<WidgetFactory, kExplorerPageCount> explorerPages;
    // The content of a panel by its component name, such as "IecVarsPanel".
    std::unordered_map<std::string, WidgetFactory> panels;
    // Inspector pages 1 to 3 and palette pages 1 and 2 by kind; page 0 is the shell's placeholder.
    std::array<WidgetFactory, 4> inspectorPages;
    std::array<WidgetFactory, 3> palettePages;
    // Actions by the name of their menu entry, such as "ConfigCheck1"; the parent is the main window.
    std::unordered_map<std::string, std::function<QAction*(QObject* parent)>> actions;
    // Actions that an editor owns and the main window's tool bars show under their own names, such as
    // "IecCompile1"; the main window neither renames nor owns them.
    std::unordered_map<std::string, std::function<QAction*()>> placedActions;
    // Run when an editor becomes active, and with nullptr when none is.
    std::vector<std::function<void(QWidget* editor)>> editorActivated;
    // How many IEC debuggers run in the program.
    std::function<int()> debuggerCount;

    // The columns dialog of an explorer grid page.
    std::function<void(QWidget* page)> showColumns;
    // The frames' own settings, loaded and saved with the main window's (their columns, for instance).
    std::vector<std::function<void(const TCustomIniFile& settings)>> loadSettings;
    std::vector<std::function<void(TCustomIniFile& settings)>> saveSettings;

    // The commands that the shell offers on the tree of servers and projects; the dialogs set them.
    std::function<void(const std::string& displayName, TDataTreeItem& serverItem)> serverProperties;
    std::function<bool(TVelServerModule& module, std::string& userName, std::string& digest)> changeUser;
    std::function<void(TMainForm& window, const std::string& server, const std::string& projectGuid,
                       const std::string& projectName)>
        openEventLog;
};

ShellPlugins& Plugins();

}  // namespace velmora
