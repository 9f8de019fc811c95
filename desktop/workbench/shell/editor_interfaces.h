// What the main window asks of the editors that its tabs host, and of the views that commands refer to. The editors
// implement them; the window finds them with dynamic_cast.
#pragma once

#include <QMenu>
#include <cstdint>
#include <string>

namespace velmora {

// Which inspector, palette and desktop profile an editor wants.
//   inspector kind: 1 or 2 FBD inspector, 3 scheme inspector, 4 scheme action inspector, else none
//   palette kind:   the palette page
//   desktop kind:   1 IEC text editing, 2 its debugging, 3 FBD editing, 4 its debugging, 5 scheme designing
class IVelEditorContext {
public:
    virtual ~IVelEditorContext() = default;
    virtual std::int32_t GetInspectorKind() = 0;
    virtual std::int32_t GetPaletteKind() = 0;
    virtual std::int32_t GetDesktopKind() = 0;
};

// The menu that a view's current item or an editor adds to the main menu; nullptr for none. With `prepare` false
// the view only tells which menu it would give.
class IVelMenuProvider {
public:
    virtual ~IVelMenuProvider() = default;
    virtual QMenu* GetMainMenu(bool prepare) = 0;
};

// Asked before the tab of the editor closes: false keeps it (an unsaved scheme, a running debugger).
class IVelEditorCloseQuery {
public:
    virtual ~IVelEditorCloseQuery() = default;
    virtual bool CanClose() = 0;
};

// The IEC program editor's debugger cycle, set from the debug tool bar.
class IIecEditorCycle {
public:
    virtual ~IIecEditorCycle() = default;
    virtual std::int32_t CycleLimit() const = 0;  // 0 without end
    virtual std::int32_t CycleSize() const = 0;   // ms
    virtual void SetCycleLimit(std::int32_t limit) = 0;
    virtual void SetCycleSize(std::int32_t size) = 0;
    virtual bool IsDebugging() const = 0;
};

// Editor types of the tabs.
enum EditorType : std::int32_t { kIecEditorType = 1, kSchemeEditorType = 3, kEventLogEditorType = 4 };

}  // namespace velmora
