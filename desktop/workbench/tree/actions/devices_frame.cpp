// The table view of a device list or a device in the explorer: one row per child device, its parameters edited in
// place. One page shows the input/output devices, the other the servers; both follow the first project tree.
#include <utility>

#include <QTimer>

#include "desktop/common/client/client_data_set2.h"
#include "desktop/common/datagrid/tree/tree_grid_view.h"
#include "desktop/common/datatree/views/tree_view.h"
#include "desktop/workbench/dialogs/choosers.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/shell/explorer_pages.h"
#include "desktop/workbench/shell/main_form.h"
#include "desktop/workbench/shell/shell_plugins.h"
#include "desktop/workbench/tree/actions/tree_plugin.h"
#include "desktop/workbench/tree/devices/device_items.h"
#include "desktop/workbench/tree/frames/devices_grid.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/base/string_list.h"
#include "platform/data/errors.h"
#include "platform/ui/control_host.h"

namespace velmora {
namespace {

constexpr int kMinColumnWidth = 64;
constexpr int kDeviceImageBase = 79, kDisabledOverlay = 1;
constexpr std::int32_t kNumberIndex = 1;

TCustomDeviceItem* DevicesOf(TDataTreeItem* item) {
    return dynamic_cast<TCustomDeviceItem*>(item);
}

std::int32_t IntegerOf(const TDataSet& rows, std::string_view field) {
    const TField* const found = rows.FindField(field);
    return found == nullptr || found->IsNull() ? 0 : found->AsInteger();
}

// The column of the table behind a column of the grid, whatever the user moved.
int TableColumn(TDataDBGridView& grid, int gridColumn) {
    if (gridColumn < 0 || gridColumn >= grid.ColumnCount()) return -1;
    const int index = grid.GetColumn(gridColumn).Tag();
    return index >= 0 && index < static_cast<int>(DevicesGridColumns().size()) ? index : -1;
}

int ColumnOfField(std::string_view field) {
    const auto& columns = DevicesGridColumns();
    for (std::size_t index = 0; index < columns.size(); ++index) {
        if (columns[index].field == field) return static_cast<int>(index);
    }
    return -1;
}

DevicesGridContext ContextOf(TDataDBGridView& grid) {
    TCustomDeviceItem* const item = DevicesOf(grid.ShownItem());
    DevicesGridContext context;
    if (item == nullptr) return context;
    context.module = item->GetServerModule();
    if (const auto* const device = dynamic_cast<const TDeviceItem*>(item)) {
        context.registerWidth = device->ChildRegisterWidth();
    }
    return context;
}

// The column that carries the row's picture: the number when it is shown, else the first shown column.
bool ImageColumn(TDataDBGridView& grid, int gridColumn) {
    for (int index = 0; index < grid.ColumnCount(); ++index) {
        const TDataDBGridColumn& column = grid.GetColumn(index);
        if (column.Tag() == devices_column::kNumber && column.Visible()) return index == gridColumn;
    }
    for (int index = 0; index < grid.ColumnCount(); ++index) {
        if (grid.GetColumn(index).Visible()) return index == gridColumn;
    }
    return false;
}

void AddColumns(TDataDBGridView& grid) {
    const auto& columns = DevicesGridColumns();
    for (std::size_t index = 0; index < columns.size(); ++index) {
        const DevicesGridColumn& spec = columns[index];
        auto& column = static_cast<TDataDBGridColumn&>(grid.Columns().Add());
        column.SetTag(static_cast<int>(index));
        column.SetDefaultColumn(false);
        column.SetFieldName(std::string{spec.field});
        column.SetCaption(std::string{spec.caption});
        // The two converter bounds may be narrower than the others.
        const bool narrow = spec.field == "IR_MIN" || spec.field == "IR_MAX";
        if (!narrow) column.SetMinWidth(kMinColumnWidth);
        column.SetWidth(spec.width);
        column.SetReadOnly(spec.readOnly);
        column.SetVisible(spec.visible);
        column.SetEditStyle(spec.pickList   ? TGridEditStyle::gePickList
                            : spec.ellipsis ? TGridEditStyle::geEllipsis
                                            : TGridEditStyle::geSimple);
        if (!spec.sortFields.empty()) column.SetIndexFields(std::string{spec.sortFields});
    }
}

bool IntegerKey(char key) {
    return (key >= '0' && key <= '9') || key == '-' || key == '+';
}

TDataDBGridView* MakeDevicesGrid(std::int32_t ieType) {
    auto* const grid = New<TDataDBGridView>(nullptr);
    grid->SetName("DevicesGrid");
    grid->ItemIdField = "DEVICE_ID";
    grid->ItemNameField = "DEVICE_NAME";
    grid->ItemNoField = "DEVICE_NO";
    grid->ItemIndexField = "IO_TYPE;INDEX_TYPE;N_INDEX;S_INDEX";
    grid->AllowDeleteRecord = false;
    grid->AllowInsertRecord = false;
    grid->CancelOnDeactivate = true;
    grid->SetColumnClick(true);
    grid->SetColumnsFullDrag(true);
    grid->SetMultiSelect(true);
    grid->SetShowIndicator(false);
    grid->SetDefaultLayout(false);
    grid->SetHighlightFocusRow(true);
    grid->SetShowCellTips(true);
    grid->SetShowGridHint(true);
    grid->Fixed().SetCount(1);
    AddColumns(*grid);

    grid->OnAcceptItem = [ieType](TObject&, TDataTreeItem* item, bool& accept) {
        const TCustomDeviceItem* const devices = DevicesOf(item);
        accept = devices != nullptr && devices->GetIeType() == ieType;
    };
    grid->OnGetCellText = [grid](TObject&, TGridCell cell, std::string& text) {
        TDataSet* const rows = grid->DataSet();
        const int column = TableColumn(*grid, cell.Col);
        if (rows == nullptr || !rows->Active() || column < 0) return;
        if (std::optional<std::string> shown = DevicesCellText(column, *rows, ContextOf(*grid))) {
            text = std::move(*shown);
        }
    };
    grid->OnGetEditList = [grid](TObject&, TGridCell cell, TStringList& items) {
        TDataSet* const rows = grid->DataSet();
        const int column = TableColumn(*grid, cell.Col);
        if (rows == nullptr || column < 0) return;
        for (const std::string& name : DevicesEditList(column, *rows)) items.Add(name);
    };
    grid->OnGetEditStyle = [grid](TObject&, TGridCell cell, TGridEditStyle& style) {
        TDataSet* const rows = grid->DataSet();
        const int column = TableColumn(*grid, cell.Col);
        // A calibration of a type with no names is typed as a number.
        if (rows != nullptr && column == devices_column::kCalibration && DevicesEditList(column, *rows).empty()) {
            style = TGridEditStyle::geSimple;
        }
    };
    grid->OnSetEditText = [grid](TObject&, TGridCell cell, std::string& text) {
        TDataSet* const rows = grid->DataSet();
        const int column = TableColumn(*grid, cell.Col);
        if (rows == nullptr || column < 0) return;
        if (std::optional<std::string> stored = DevicesEditToFieldText(column, text, *rows)) text = std::move(*stored);
    };
    grid->OnSetFieldText = [grid](TObject&, TField& field, const std::string& text) {
        auto* const rows = dynamic_cast<TClientDataSet2*>(&field.DataSet());
        TCustomDeviceItem* const item = DevicesOf(grid->ShownItem());
        TVelServerModule* const module = item != nullptr ? item->GetServerModule() : nullptr;
        const int column = ColumnOfField(field.FieldName());
        if (rows == nullptr || module == nullptr || column < 0 || !rows->IsEditing()) return;
        WriteDevicesCell(*module, *rows, column, text);
    };
    grid->OnGetCellReadOnly = [grid](TObject&, TGridCell cell, bool& readOnly) {
        TDataSet* const rows = grid->DataSet();
        const int column = TableColumn(*grid, cell.Col);
        if (rows != nullptr && rows->Active() && column >= 0 && DevicesCellReadOnly(column, *rows)) readOnly = true;
    };
    grid->OnEditAcceptKey = [grid](TObject&, TGridCell cell, char key, bool& accept) {
        TDataSet* const rows = grid->DataSet();
        const int column = TableColumn(*grid, cell.Col);
        if (rows == nullptr || column < 0) return;
        if (column == devices_column::kAddress && IntegerOf(*rows, "INDEX_TYPE") == kNumberIndex) {
            accept = IntegerKey(key);
        } else if (column == devices_column::kGrantMask && !accept) {
            accept = key == ' ' || key == '-' || key == ';';
        }
    };
    // The input chooser adds the chosen point to the list; the output chooser replaces the point.
    grid->OnEditButtonPress = [grid](TObject&, TGridCell cell) {
        TDataSet* const rows = grid->DataSet();
        const int column = TableColumn(*grid, cell.Col);
        TCustomDeviceItem* const item = DevicesOf(grid->ShownItem());
        TVelServerModule* const module = item != nullptr ? item->GetServerModule() : nullptr;
        if (rows == nullptr || module == nullptr) return;
        if (column != devices_column::kPointIn && column != devices_column::kPointOut) return;
        std::int32_t pointId = column == devices_column::kPointOut ? IntegerOf(*rows, "POINT_ID") : 0;
        if (!BrowsePoint(module->ServerName(), module->ProjectGUID(), module->ProjectName, pointId)) return;
        std::string name;
        if (!module->GetPointName(pointId, name)) return;
        const std::string current = grid->Edit() != nullptr ? grid->Edit()->Text() : std::string{};
        if (column == devices_column::kPointIn && !current.empty()) name = current + ";" + name;
        grid->PutEditorText(name);
    };
    grid->OnEditCanceled = [grid](TObject&, TGridCell) {
        if (TDataSet* const rows = grid->DataSet(); rows != nullptr && rows->IsEditing()) rows->Cancel();
    };
    grid->OnGetCellImageEx = [grid](TObject&, TGridCell cell, int& image, int& overlay) {
        TDataSet* const rows = grid->DataSet();
        if (rows == nullptr || !rows->Active() || !ImageColumn(*grid, cell.Col)) return;
        image = IntegerOf(*rows, "IMAGE_INDEX") + kDeviceImageBase;
        overlay = IntegerOf(*rows, "F_IO_DISABLED") != 0 ? kDisabledOverlay : -1;
    };
    // Field errors name the address column.
    grid->OnUpdateDataSet = [grid](TObject&) {
        TDataSet* const rows = grid->DataSet();
        if (rows == nullptr) return;
        const std::string caption{DevicesGridColumns()[devices_column::kAddress].caption};
        for (const std::string_view name : {"N_INDEX", "S_INDEX"}) {
            if (TField* const field = rows->FindField(name)) field->DisplayLabel = caption;
        }
    };
    grid->OnDataUpdateError = [grid](TObject&, const std::exception& error, TDBGridDataAction& action) {
        if (TDataSet* const rows = grid->DataSet(); rows != nullptr && rows->IsEditing()) rows->Cancel();
        TDataTreeItem* const item = grid->ShownItem();
        if (item == nullptr) return;
        if (TDataTreeSource* const source = item->GetItemSource()) {
            source->ErrorFmt("%s."_cp, std::string{error.what()});
        }
        action = TDBGridDataAction::gdaAbort;
        // The editor gets the focus back once the message box has given the window back.
        if (ControlHost* const host = ControlHost::Of(*grid)) {
            QTimer::singleShot(0, host, [host, grid] {
                host->activateWindow();
                grid->SetFocus();
            });
        }
    };
    if (TMainForm* const window = TMainForm::Instance()) grid->SetDataTree(&window->ProjectTreeView(0));
    return grid;
}

}  // namespace

void InstallDevicesFrames() {
    ShellPlugins& plugins = Plugins();
    const std::pair<int, std::int32_t> pages[] = {{kDevices1Page, kIoDevices}, {kDevices2Page, kServerDevices}};
    for (const auto& [page, ieType] : pages) {
        plugins.explorerPages[static_cast<std::size_t>(page)] = [ieType](QWidget* parent) -> QWidget* {
            TDataDBGridView* const grid = MakeDevicesGrid(ieType);
            // The host's surface takes the grid as its child and frees it with itself.
            auto* const host = new ControlHost{*grid, parent};
            host->setObjectName(ieType == kIoDevices ? "DevicesFrame1" : "DevicesFrame2");
            return host;
        };
    }
    static bool classified = false;
    if (std::exchange(classified, true)) return;
    // After the grid pages' classifier is set: device lists and devices choose the page of their IE_TYPE; the
    // classifier before answers for the others.
    auto& classifier = ExplorerClassifier();
    classifier = [others = std::move(classifier)](const TDataTreeItem& item) -> std::optional<ExplorerItemInfo> {
        if (const auto* const devices = dynamic_cast<const TCustomDeviceItem*>(&item)) {
            const bool list = dynamic_cast<const TDeviceListItem*>(&item) != nullptr;
            return ExplorerItemInfo{.kind = list ? ExplorerItemKind::DeviceList : ExplorerItemKind::Device,
                                    .deviceLevel = devices->GetIeType(),
                                    .underNode = true};
        }
        return others ? others(item) : std::nullopt;
    };
}

}  // namespace velmora
