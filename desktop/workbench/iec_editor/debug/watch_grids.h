// The five grids of the watch panel over one debugger: the variables of the global and of the current local data
// segment, the arrays, the private points and the private retained values. The grids are virtual: every cell is
// read from the debugger when it is painted. The panel that shows them attaches a debugger while its window
// debugs, and refreshes them on the debugger's notification 1. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "desktop/common/grid/grid_view.h"
#include "desktop/workbench/iec_editor/debug/debugger.h"

namespace velmora {

// Edits the elements of array `arrayNo` of the running program; true after OK.
using TEditArrayValues = std::function<bool(TDebugger& debugger, int arrayNo, const std::string& elementTypeName)>;

class TDebugWatchGrids {
public:
    TDebugWatchGrids();
    ~TDebugWatchGrids();
    TDebugWatchGrids(const TDebugWatchGrids&) = delete;
    TDebugWatchGrids& operator=(const TDebugWatchGrids&) = delete;

    TGridView& GlobalVars() const { return *globalVars_; }
    TGridView& LocalVars() const { return *localVars_; }
    TGridView& Arrays() const { return *arrays_; }
    TGridView& Points() const { return *points_; }
    TGridView& Dboper() const { return *dboper_; }

    void SetEditArrayValues(TEditArrayValues edit) { editArray_ = std::move(edit); }
    // Where the attached debugger lives now; without a source it is trusted to outlive its attachment.
    void SetSource(std::function<TDebugger*()> source) { source_ = std::move(source); }

    // Null detaches: every grid empties and shows the no-program hint.
    void Attach(TDebugger* debugger);
    // The attached debugger while it still lives, else null.
    TDebugger* Live() const;
    // After the debugger's notification 1: the local segment is taken anew when it changed.
    void Refresh();

private:
    void SetUpVarGrid(TGridView& grid, bool global);
    void SetUpArrayGrid();
    void SetUpPointGrid();
    void SetUpDboperGrid();
    void SetRowCounts();
    const TDebugSegment& SegmentOf(bool global) const { return global ? global_ : local_; }
    std::string ElementTypeName(int arrayNo) const;
    void EditArray(int arrayNo, TGridView& grid);
    int ArrayOfVar(const TDebugSegment& segment, int index) const;

    Owned<TGridView> globalVars_;
    Owned<TGridView> localVars_;
    Owned<TGridView> arrays_;
    Owned<TGridView> points_;
    Owned<TGridView> dboper_;
    TDebugger* debugger_ = nullptr;
    int notifyId_ = 0;
    std::function<TDebugger*()> source_;
    TDebugSegment global_;
    TDebugSegment local_;
    TEditArrayValues editArray_;
};

}  // namespace velmora
