// How the workbench takes the program editor in: once at start, before the main window is made, the editor's module
// of actions and menus, its text pages, and what it does when its window becomes the active document.
#pragma once

#include <QObject>

namespace velmora {

// The module lives as long as `owner`.
void StartIecEditor(QObject& owner);
// The same for the workbench, with the application as the owner; call it once the application exists.
void RegisterIecEditor();

// Of the editor window that became the active document, or of none: only its window hears the unit notifications,
// and the editor's panels learn which window and whether it is debugging.
void IecEditorActivated(QWidget* editor);

}  // namespace velmora
