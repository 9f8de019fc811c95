// Puts the project tree into the workbench's shell: the navigators' and choosers' source made by root type, the
// tree's commands as the shell's actions by name, and the dialogs that serve the tree. Called once, before the main
// window is made.
#pragma once

#include <memory>

namespace velmora {

class IEditorWindow;
class IWorkbenchNavigator;
class TVelTabSheet;
class TDataTreeView;
class TWorkbenchTreeSource;
enum class TRootType;

void RegisterProjectTree();

// A navigator over a source of the project tree with that root type; a chooser binds its own view to it.
std::unique_ptr<IWorkbenchNavigator> MakeProjectTreeNavigator(TRootType rootType);
// The source behind a navigator made here, or null.
TWorkbenchTreeSource* ProjectTreeSourceOf(IWorkbenchNavigator& navigator);
// The view the source selects and expands projects in; the main window's first navigator until another is bound.
void BindProjectTreeView(IWorkbenchNavigator& navigator, TDataTreeView* view);

// Gives the programs of the tree the program editor's compile-all dialog and compiler output.
void InstallProgramWindows();
// Gives the branches their choosers and the state of Shift.
void InstallBranchWindows();
// Puts the devices grids into the explorer's pages of input/output devices and of servers; after the grid pages.
void InstallDevicesFrames();
// Lets the tree's programs and schemes open in the program editor and the scheme designer.
void InstallEditorWindows();
// The editor tab behind a window that the tree's source gave an item; null for another kind of window.
TVelTabSheet* EditorTabOf(IEditorWindow& window);

}  // namespace velmora
