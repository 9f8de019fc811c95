// What the program editor window asks of the project tree's program item that owns it, and what the workbench gives
// it: the project's identity, saving and compiling the program, and the points the program names. The project tree
// implements it; the editor's test host fakes it. The item tells the window before it goes (SetProgramItem(nullptr)).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/iec/compiler/compile.h"
#include "desktop/workbench/iec_editor/debug/debug_points.h"

namespace velmora {

class TDataTreeItem;
class TVelServerCallback;

struct TPointInfo {
    std::string name;
    std::int32_t dataType = 0;
};

class IIecProgramItem {
public:
    virtual ~IIecProgramItem() = default;

    // The item of the project tree, which the tree-item commands reach through the window; may be null.
    virtual TDataTreeItem* TreeItem() = 0;
    virtual std::string GetProgramName() = 0;
    virtual std::string GetProjectGUID() = 0;
    virtual std::string GetServerName() = 0;
    // The project is open read-only.
    virtual bool IsReadOnly() = 0;

    // Stores the window's views, writes the program to the project and clears its modified marks; false on failure,
    // which the item has shown.
    virtual bool SaveProgram() = 0;
    // Compiles and stores the executable code, writing the progress to the output pane. It asks the window to leave
    // debugging and to store its views first. True when there were no errors.
    virtual bool Compile(int index, bool silent) = 0;
    // The stored source build differs from the compiled one. Throws when the program no longer exists.
    virtual bool NeedsCompiling() = 0;

    // The compiler's point look-ups of the project.
    virtual TCompileEvents CompilerEvents() = 0;
    virtual std::optional<TPointInfo> FindPoint(std::int32_t pointId) = 0;
    // The point that a typed name or number names; nothing when the project has no such point.
    virtual std::optional<std::int32_t> FindPointId(std::string_view /*text*/) { return std::nullopt; }
    // The point's input/output type (IO_TYPE); nothing when it cannot be read.
    virtual std::optional<std::int32_t> GetPointIoType(std::int32_t /*pointId*/) { return std::nullopt; }
    // The project's point chooser, started at `pointId`; true when a point was chosen, which `pointId` then holds.
    virtual bool BrowsePoint(std::int32_t& /*pointId*/) { return false; }
    // Where the project server's change notices of the project arrive; null without a connection.
    virtual TVelServerCallback* ServerCallback() { return nullptr; }

    // For debugging: the maximum row count of the project's points table (0 when it has none) and the table's rows.
    // False when the item reaches no project; the program is then debugged without points.
    virtual bool ReadDebugPoints(std::int32_t& /*maxRows*/, std::vector<TDebugPointRow>& /*rows*/) { return false; }
    // The program's number in the project, which the debugged image carries as a node's image does.
    virtual std::int32_t GetProgramNo() { return 0; }
    // The POSIX rule of the project's time zone in which a debugged program runs; empty for the computer's zone.
    virtual std::string GetTimeZoneRule() { return {}; }
};

}  // namespace velmora
