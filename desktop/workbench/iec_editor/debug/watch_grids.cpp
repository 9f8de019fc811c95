#include "desktop/workbench/iec_editor/debug/watch_grids.h"

#include <cstring>

#include "desktop/common/messages/message_boxes.h"
#include "desktop/iec/model/editing/editor_defaults.h"
#include "desktop/iec/model/editing/notifications.h"
#include "desktop/workbench/iec_editor/debug/watch_values.h"
#include "platform/base/exception.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

const std::string kNoProgram = "Нет активной программы или программа не в режиме отладки"_cp;

enum VarColumn { kAddressColumn, kNameColumn, kTypeColumn, kValueColumn };
enum ArrayColumn { kIndexColumn, kElementTypeColumn, kElementsColumn };

constexpr int kAddressWidth = 70;
constexpr int kNameWidth = 150;
constexpr int kValueWidth = 200;
constexpr int kPointColumnWidth = 100;

void AddColumn(TGridView& grid, std::string_view caption, int width, bool visible = true, int tag = 0) {
    TCustomGridColumn& column = grid.Columns().Add();
    column.SetCaption(std::string{caption});
    column.SetWidth(width);
    column.SetVisible(visible);
    column.SetTag(tag);
}

Owned<TGridView> NewGrid(std::string_view name) {
    Owned<TGridView> grid = NewOwned<TGridView>();
    grid->SetName(std::string{name});
    grid->Header().SetFullSynchronizing(true);
    grid->SetShowCellTips(true);
    grid->SetShowGridHint(true);
    return grid;
}

int VarCount(const TDebugSegment& segment) {
    return segment.names != nullptr ? static_cast<int>(segment.names->size()) : 0;
}

// Cells the user may overwrite by the column's point field: value and status only.
bool IsValueOrStatus(int field) {
    return field == POINT_FIELD_VALUE || field == POINT_FIELD_STATUS;
}

}  // namespace

TDebugWatchGrids::TDebugWatchGrids()
    : globalVars_{NewGrid("gvGlobalVars")},
      localVars_{NewGrid("gvLocalVars")},
      arrays_{NewGrid("gvArrays")},
      points_{NewGrid("gvPoints")},
      dboper_{NewGrid("gvDboper")} {
    SetUpVarGrid(*globalVars_, true);
    SetUpVarGrid(*localVars_, false);
    SetUpArrayGrid();
    SetUpPointGrid();
    SetUpDboperGrid();
    Attach(nullptr);
}

TDebugWatchGrids::~TDebugWatchGrids() = default;

void TDebugWatchGrids::SetUpVarGrid(TGridView& grid, bool global) {
    grid.Columns().BeginUpdate();
    AddColumn(grid, "Адрес"_cp, kAddressWidth);
    AddColumn(grid, "Имя"_cp, kNameWidth);
    AddColumn(grid, "Тип"_cp, kNameWidth, false);
    AddColumn(grid, "Значение"_cp, kValueWidth);
    grid.Columns().EndUpdate();
    grid.SetAllowEdit(true);
    const auto variable = [this, global](int row) -> const TDebugVarName* {
        const TDebugSegment& segment = SegmentOf(global);
        if (Live() == nullptr || segment.names == nullptr || row < 0 || row >= static_cast<int>(segment.names->size()))
            return nullptr;
        return &(*segment.names)[static_cast<std::size_t>(row)];
    };
    grid.OnGetCellText = [this, global, variable](TObject&, TGridCell cell, std::string& text) {
        const TDebugVarName* const name = variable(cell.Row);
        if (name == nullptr) return;
        switch (cell.Col) {
            case kAddressColumn: text = VarAddressText(global ? 0 : 1, cell.Row); break;
            case kNameColumn: text = name->name; break;
            case kTypeColumn: text = VarTypeText(*Live(), *name, cell.Row); break;
            case kValueColumn: text = VarValueText(SegmentOf(global), *Live(), cell.Row, true, true); break;
            default: break;
        }
    };
    grid.OnGetEditText = [this, global](TObject&, TGridCell cell, std::string& text) {
        if (Live() != nullptr) text = VarValueText(SegmentOf(global), *Live(), cell.Row, true, false);
    };
    grid.OnGetCellReadOnly = [this, global](TObject&, TGridCell cell, bool& readOnly) {
        readOnly = Live() == nullptr || cell.Col != kValueColumn || !IsVarEditable(SegmentOf(global), cell.Row);
    };
    grid.OnGetEditStyle = [global, variable, this](TObject&, TGridCell cell, TGridEditStyle& style) {
        const TDebugVarName* const name = variable(cell.Row);
        if (name == nullptr || !IsVarEditable(SegmentOf(global), cell.Row)) return;
        if (name->typeClass == tcEnum) style = TGridEditStyle::gePickList;
        if (name->typeClass == tcArray) style = TGridEditStyle::geEllipsis;
    };
    grid.OnGetEditList = [this, variable](TObject&, TGridCell cell, TStringList& items) {
        const TDebugVarName* const name = variable(cell.Row);
        if (name == nullptr || name->typeClass != tcEnum) return;
        if (const TDebugTypeRecord* const type = FindRttiType(Live()->Types(), name->typeNo)) {
            for (const std::string& value : type->valueNames) items.Add(value);
        }
    };
    grid.OnSetEditText = [this, global, variable](TObject&, TGridCell cell, std::string& text) {
        const TDebugVarName* const name = variable(cell.Row);
        if (name == nullptr || name->typeClass == tcArray || !IsVarEditable(SegmentOf(global), cell.Row)) return;
        const TDebugTypeRecord* const type = FindRttiType(Live()->Types(), name->typeNo);
        if (type == nullptr) return;
        const TDebugSegment& segment = SegmentOf(global);
        bool written = true;
        try {
            WriteVarValue(Trim(text), const_cast<VmCell&>(segment.cells[static_cast<std::size_t>(cell.Row)]), *name,
                          *type);
        } catch (const std::exception& error) {
            ShowErrorMsg(error.what());
            written = false;
        }
        // The diagrams show global values; a local one appears with the next step.
        if (global)
            GetDebugNotifyCenter().Notify(Live()->NotifyId(), static_cast<int>(DebugNotifyCode::ValueChanged), 0);
        if (!written) Abort();
    };
    grid.OnEditButtonPress = [this, global, &grid](TObject&, TGridCell cell) {
        if (Live() == nullptr) return;
        const int array = ArrayOfVar(SegmentOf(global), cell.Row);
        if (array >= 0) EditArray(array, grid);
    };
    grid.OnGetGridHint = [this, global](TObject&, std::string& hint) {
        if (Live() == nullptr) {
            hint = kNoProgram;
        } else if (!global) {
            hint = "Нет локальных переменных для отображения в данный момент"_cp;
        } else {
            hint.clear();
        }
    };
}

int TDebugWatchGrids::ArrayOfVar(const TDebugSegment& segment, int index) const {
    if (segment.names == nullptr || index < 0 || index >= static_cast<int>(segment.cells.size()) ||
        segment.cells.size() <= kVmArrayBaseVar)
        return -1;
    std::int32_t number = 0;
    std::memcpy(&number, segment.cells[static_cast<std::size_t>(index)].value + 4, sizeof(number));
    return segment.cells[kVmArrayBaseVar].Get<std::int32_t>() + number;
}

std::string TDebugWatchGrids::ElementTypeName(int arrayNo) const {
    const std::span<VmArrayDescriptor> arrays = Live()->Host()->GetArrays();
    if (arrayNo < 0 || static_cast<std::size_t>(arrayNo) >= arrays.size()) return "unknown";
    const TDebugTypeRecord* const type =
        FindRttiType(Live()->Types(), static_cast<IecTypeNo>(arrays[static_cast<std::size_t>(arrayNo)].elementType));
    return type != nullptr ? type->name : std::string{"unknown"};
}

void TDebugWatchGrids::EditArray(int arrayNo, TGridView& grid) {
    if (!editArray_ || Live()->Host() == nullptr ||
        static_cast<std::size_t>(arrayNo) >= Live()->Host()->GetArrays().size())
        return;
    if (editArray_(*Live(), arrayNo, ElementTypeName(arrayNo))) grid.Invalidate();
}

void TDebugWatchGrids::SetUpArrayGrid() {
    TGridView& grid = *arrays_;
    grid.Columns().BeginUpdate();
    AddColumn(grid, "Индекс"_cp, kAddressWidth);
    AddColumn(grid, "Тип элемента"_cp, kNameWidth, false);
    AddColumn(grid, "Значения элементов"_cp, kValueWidth * 2);
    grid.Columns().EndUpdate();
    grid.Columns()[kElementsColumn].SetEditStyle(TGridEditStyle::geEllipsis);
    grid.SetAllowEdit(true);
    grid.OnGetCellText = [this](TObject&, TGridCell cell, std::string& text) {
        if (Live() == nullptr || Live()->Host() == nullptr) return;
        switch (cell.Col) {
            case kIndexColumn: text = CodeAddrToStr(cell.Row); break;
            case kElementTypeColumn: text = ElementTypeName(cell.Row); break;
            case kElementsColumn: text = ArrayValueText(*Live(), cell.Row, true); break;
            default: break;
        }
    };
    grid.OnGetCellReadOnly = [this](TObject&, TGridCell cell, bool& readOnly) {
        readOnly = Live() == nullptr || cell.Col != kElementsColumn;
    };
    // The elements change only through their dialog.
    grid.OnSetEditText = [](TObject&, TGridCell, std::string&) {};
    grid.OnEditButtonPress = [this](TObject&, TGridCell cell) {
        if (Live() != nullptr) EditArray(cell.Row, *arrays_);
    };
    grid.OnGetGridHint = [this](TObject&, std::string& hint) {
        hint = Live() == nullptr ? kNoProgram : "Нет массивов для отображения в данный момент"_cp;
    };
}

void TDebugWatchGrids::SetUpPointGrid() {
    TGridView& grid = *points_;
    grid.Columns().BeginUpdate();
    for (const TPointColumn& column : kPointColumns) {
        const bool shown =
            column.field == POINT_FIELD_POINT_NO || column.field == POINT_FIELD_NAME || IsValueOrStatus(column.field);
        AddColumn(grid, column.caption, kPointColumnWidth, shown, column.field);
    }
    grid.Columns().EndUpdate();
    grid.SetAllowEdit(true);
    grid.OnGetCellText = [this](TObject&, TGridCell cell, std::string& text) {
        if (Live() == nullptr) return;
        text = PointCellText(Live()->PointTables(), cell.Row, Points().Columns()[cell.Col].Tag());
    };
    grid.OnGetCellImage = [this](TObject&, TGridCell cell, int& image) {
        if (image >= 0) image = Live() != nullptr ? PointImageIndex(Live()->PointTables(), cell.Row) : -1;
    };
    grid.OnGetCellReadOnly = [this](TObject&, TGridCell cell, bool& readOnly) {
        readOnly = Live() == nullptr ||
                   !IsPointCellEditable(Live()->PointTables(), cell.Row, Points().Columns()[cell.Col].Tag());
    };
    grid.OnSetEditText = [this](TObject&, TGridCell cell, std::string& text) {
        if (Live() == nullptr) return;
        try {
            SetPointCell(Live()->PointTables(), cell.Row, Points().Columns()[cell.Col].Tag(), text);
        } catch (const std::exception& error) {
            ShowErrorMsg(error.what());
            Abort();
        }
    };
    grid.OnGetGridHint = [this](TObject&, std::string& hint) { hint = Live() == nullptr ? kNoProgram : ""; };
}

void TDebugWatchGrids::SetUpDboperGrid() {
    TGridView& grid = *dboper_;
    grid.Columns().BeginUpdate();
    for (const TPointColumn& column : kRetentionColumns) {
        const bool hidden = column.field == POINT_FIELD_POINT_ID || column.field == POINT_FIELD_DA_TYPE;
        AddColumn(grid, column.caption, kPointColumnWidth, !hidden, column.field);
    }
    grid.Columns().EndUpdate();
    grid.SetAllowEdit(true);
    grid.OnGetCellText = [this](TObject&, TGridCell cell, std::string& text) {
        if (Live() != nullptr) text = RetentionCellText(*Live(), cell.Row, Dboper().Columns()[cell.Col].Tag());
    };
    grid.OnGetCellReadOnly = [this](TObject&, TGridCell cell, bool& readOnly) {
        readOnly = Live() == nullptr || !IsRetentionCellEditable(*Live(), cell.Row, Dboper().Columns()[cell.Col].Tag());
    };
    grid.OnSetEditText = [this](TObject&, TGridCell cell, std::string& text) {
        if (Live() == nullptr) return;
        try {
            SetRetentionCell(*Live(), cell.Row, Dboper().Columns()[cell.Col].Tag(), text);
        } catch (const std::exception& error) {
            ShowErrorMsg(error.what());
            Abort();
        }
    };
    grid.OnGetGridHint = [this](TObject&, std::string& hint) { hint = Live() == nullptr ? kNoProgram : ""; };
}

TDebugger* TDebugWatchGrids::Live() const {
    if (debugger_ == nullptr) return nullptr;
    if (!source_) return debugger_;
    // A window may free its debugger without telling the panels; a new one has a new number.
    TDebugger* const current = source_();
    return current == debugger_ && current->NotifyId() == notifyId_ ? debugger_ : nullptr;
}

void TDebugWatchGrids::Attach(TDebugger* debugger) {
    debugger_ = debugger;
    notifyId_ = debugger != nullptr ? debugger->NotifyId() : 0;
    global_ = {};
    local_ = {};
    if (debugger_ != nullptr) {
        debugger_->GetGlobalSegment(global_);
        debugger_->GetLocalSegment(local_);
    }
    SetRowCounts();
}

void TDebugWatchGrids::SetRowCounts() {
    const int points = debugger_ != nullptr ? debugger_->PointTables().Count() : 0;
    const int arrays = debugger_ != nullptr && debugger_->Host() != nullptr ? debugger_->Host()->GetArrayCount() : 0;
    globalVars_->Rows().SetCount(VarCount(global_));
    localVars_->Rows().SetCount(VarCount(local_));
    arrays_->Rows().SetCount(arrays);
    points_->Rows().SetCount(points);
    dboper_->Rows().SetCount(points);
    for (TGridView* const grid : {globalVars_.Get(), localVars_.Get(), arrays_.Get(), points_.Get(), dboper_.Get()})
        grid->Invalidate();
}

void TDebugWatchGrids::Refresh() {
    if (Live() == nullptr) return;
    TDebugSegment local;
    debugger_->GetLocalSegment(local);
    if (local.cells.data() != local_.cells.data() || local.names != local_.names) {
        local_ = local;
        localVars_->Rows().SetCount(VarCount(local_));
    }
    for (TGridView* const grid : {globalVars_.Get(), localVars_.Get(), arrays_.Get(), points_.Get(), dboper_.Get()})
        grid->Invalidate();
}

}  // namespace velmora
