// What the table view of a device list or a device shows and edits: its columns, the texts of coded cells, the pick
// lists, the conversions of edited texts back to field values, the read-only cells, and the write of a changed cell
// with its notices. The frame's grid calls these; nothing here shows a window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class TDataSet;
class TClientDataSet2;
class TVelServerModule;

struct DevicesGridColumn {
    std::string_view field;
    std::string_view caption;
    int width;
    bool readOnly = false;
    bool visible = true;
    std::string_view sortFields{};
    bool pickList = false;
    bool ellipsis = false;
};

// The columns in their order, with their numbers below.
const std::vector<DevicesGridColumn>& DevicesGridColumns();
namespace devices_column {
enum : int {
    kNumber = 0,
    kId = 1,
    kName = 2,
    kDescription = 3,
    kAddress = 4,
    kState = 5,
    kIoType = 6,
    kDaType = 7,
    kCalibration = 10,
    kPointIn = 17,
    kPointOut = 18,
    kOptions = 19,
    kGrantMask = 20,
};
}  // namespace devices_column

// The mask as permission numbers: bit k is number k+1; runs of two or more as "first-last"; ";" between items.
std::string PermissionMaskText(std::int32_t mask);

// What a grid's item tells the cells: the address width of the register-carrying device it shows, if any.
struct DevicesGridContext {
    std::optional<int> registerWidth;
    TVelServerModule* module = nullptr;
};

// The text a cell shows; nullopt leaves the field's own text.
std::optional<std::string> DevicesCellText(int column, const TDataSet& row, const DevicesGridContext& context);
// The names a pick list offers.
std::vector<std::string> DevicesEditList(int column, const TDataSet& row);
// The field text of an edited text; throws EDataSetError for a name that is not in the table.
std::optional<std::string> DevicesEditToFieldText(int column, std::string_view text, const TDataSet& row);
bool DevicesCellReadOnly(int column, const TDataSet& row);

// Writes the field text of the cell (after DevicesEditToFieldText) into the row, applies it and tells the tree; the
// error text of a refused apply is put into "Не удается изменить параметры устройства:\r\r%s". The input point
// list is a ";"-separated list of point names or numbers: exactly those become the device's input points.
void WriteDevicesCell(TVelServerModule& module, TClientDataSet2& rows, int column, const std::string& text);

}  // namespace velmora
