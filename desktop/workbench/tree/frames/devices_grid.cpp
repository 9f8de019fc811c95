#include "desktop/workbench/tree/frames/devices_grid.h"

#include "core/text/printf.h"
#include "desktop/common/runtime_names/runtime_names.h"
#include "desktop/workbench/server/field_lines.h"
#include "desktop/workbench/server/module_tables.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/tree/devices/device_names.h"
#include "desktop/workbench/tree/editing/item_edits.h"
#include "platform/base/ident_map.h"
#include "platform/base/string_list.h"
#include "platform/base/strings.h"

namespace velmora {
namespace {

constexpr int kDeviceChanged = 131, kOutputPointChanged = 134;
constexpr std::int32_t kRegisterHardware = static_cast<std::int32_t>(DeviceHardware::Register);
constexpr std::int32_t kBoolType = 1;
constexpr int kPermissionBits = 31;

constexpr TIdentMapEntry kIoDeviceTypes[] = {{1, "Чтение"_cp}, {2, "Запись"_cp}};
constexpr TIdentMapEntry kServerTypes[] = {{1, "Прием"_cp}, {2, "Передача"_cp}};
constexpr TIdentMapEntry kStates[] = {{0, "Отключено"_cp}, {1, "Включено"_cp}};
constexpr TIdentMapEntry kBoolCalibrations[] = {{0, "Нет"_cp}, {1, "y = НЕ(x)"_cp}};
constexpr TIdentMapEntry kNumericCalibrations[] = {{0, "Нет"_cp}, {2, "y = B·x + C"_cp}, {3, "y = A·x·x + B·x + C"_cp}};

bool IsNumericType(std::int32_t daType) {
    return daType >= 2 && daType <= 5;
}

std::optional<TIdentMap> CalibrationsOf(std::int32_t daType) {
    if (daType == kBoolType) return kBoolCalibrations;
    if (IsNumericType(daType)) return kNumericCalibrations;
    return std::nullopt;
}

std::vector<std::string> Names(TIdentMap map) {
    std::vector<std::string> names;
    for (const TIdentMapEntry& entry : map) names.emplace_back(entry.name);
    return names;
}

}  // namespace

const std::vector<DevicesGridColumn>& DevicesGridColumns() {
    static const std::vector<DevicesGridColumn> columns{
        {"DEVICE_NO", "Номер"_cp, 90, true},
        {"DEVICE_ID", "ИД"_cp, 90, true, false},
        {"DEVICE_NAME", "Устройство"_cp, 200, true, true, "DEVICE_NAME;HW_NAME"},
        {"DESCRIPTION", "Описание"_cp, 350},
        {"S_INDEX", "Адрес"_cp, 150, false, true, "INDEX_TYPE;N_INDEX;S_INDEX"},
        {"F_IO_DISABLED", "Состояние"_cp, 100, false, true, {}, true},
        {"IO_TYPE", "Тип ввода-вывода"_cp, 120, true, true, "IO_TYPE;HW_NAME;INDEX_TYPE;N_INDEX;S_INDEX"},
        {"DA_TYPE", "Тип данных"_cp, 120, true, true, "DA_TYPE;INDEX_TYPE;N_INDEX;S_INDEX"},
        {"IR_MIN", "АЦП мин."_cp, 80},
        {"IR_MAX", "АЦП макс."_cp, 80},
        {"CLB_FUNC", "Калибровочное преобразование"_cp, 150, false, true, {}, true},
        {"KA_A", "A (К1)"_cp, 90},
        {"KB_A", "B (К1)"_cp, 90},
        {"KC_A", "C (К1)"_cp, 90},
        {"KA_B", "A (К2)"_cp, 90, false, false},
        {"KB_B", "B (К2)"_cp, 90, false, false},
        {"KC_B", "C (К2)"_cp, 90, false, false},
        {"POINT_IN", "Точка ввода"_cp, 150, false, true, {}, false, true},
        {"POINT_OUT", "Точка вывода"_cp, 150, false, true, {}, false, true},
        {"OPTIONS", "Параметры"_cp, 350},
        {"GRANT_MASK", "Пользовательские разрешения"_cp, 180, false, false},
        {"GRANT_LEVEL", "Уровень доступа"_cp, 180, false, false},
    };
    return columns;
}

std::string PermissionMaskText(std::int32_t mask) {
    std::string text;
    for (int bit = 0; bit < kPermissionBits;) {
        if ((mask & (1 << bit)) == 0) {
            ++bit;
            continue;
        }
        int last = bit;
        while (last + 1 < kPermissionBits && (mask & (1 << (last + 1))) != 0) ++last;
        if (!text.empty()) text += ';';
        text += std::to_string(bit + 1);
        if (last > bit) text += '-' + std::to_string(last + 1);
        bit = last + 1;
    }
    return text;
}

std::optional<std::string> DevicesCellText(int column, const TDataSet& row, const DevicesGridContext& context) {
    using namespace devices_column;
    switch (column) {
        case kName:
            if (TextOf(row, "DEVICE_NAME").empty()) return TextOf(row, "HW_NAME");
            return std::nullopt;
        case kAddress:
            if (context.registerWidth && IntegerOf(row, "HW_TYPE") == kRegisterHardware) {
                return StrPrintf("%0.*d", *context.registerWidth, IntegerOf(row, "N_INDEX"));
            }
            return std::nullopt;
        case kState: return IntToIdentStr(1 - IntegerOf(row, "F_IO_DISABLED"), kStates);
        case kIoType: {
            const std::int32_t ieType = IntegerOf(row, "IE_TYPE");
            if (ieType != 1 && ieType != 2) return std::nullopt;
            return IntToIdentDef(IntegerOf(row, "IO_TYPE"), {},
                                 ieType == 1 ? TIdentMap{kIoDeviceTypes} : TIdentMap{kServerTypes});
        }
        case kDaType: return IntToIdentDef(IntegerOf(row, "DA_TYPE"), {}, ValueTypeNames());
        case kCalibration: {
            const std::optional<TIdentMap> names = CalibrationsOf(IntegerOf(row, "DA_TYPE"));
            if (!names) return std::nullopt;
            return IntToIdentStr(IntegerOf(row, "CLB_FUNC"), *names);
        }
        case kPointIn: {
            const TField* const field = row.FindField("POINT_IN");
            if (field == nullptr || context.module == nullptr) return std::nullopt;
            const std::string stored = field->AsString();
            if (static_cast<int>(stored.size()) < field->Size() || !context.module->IsConnected()) return stored;
            try {
                std::string names;
                context.module->GetDevicePointNames(IntegerOf(row, "DEVICE_ID"), names);
                return names;
            } catch (const std::exception&) {
                return stored;
            }
        }
        case kOptions: {
            TStringList lines;
            lines.SetText(TextOf(row, "OPTIONS"));
            return JoinTexts(lines.Lines(), ";");
        }
        case kGrantMask: return PermissionMaskText(IntegerOf(row, "GRANT_MASK"));
        default: return std::nullopt;
    }
}

std::vector<std::string> DevicesEditList(int column, const TDataSet& row) {
    if (column == devices_column::kState) return Names(kStates);
    if (column == devices_column::kCalibration) {
        if (const std::optional<TIdentMap> names = CalibrationsOf(IntegerOf(row, "DA_TYPE"))) return Names(*names);
    }
    return {};
}

std::optional<std::string> DevicesEditToFieldText(int column, std::string_view text, const TDataSet& row) {
    using namespace devices_column;
    const DevicesGridColumn& spec = DevicesGridColumns().at(static_cast<std::size_t>(column));
    switch (column) {
        case kState: return std::to_string(1 - IdentToFieldValue(spec.caption, text, kStates, true));
        case kCalibration:
            if (const std::optional<TIdentMap> names = CalibrationsOf(IntegerOf(row, "DA_TYPE"))) {
                return std::to_string(IdentToFieldValue(spec.caption, text, *names, false));
            }
            return std::nullopt;
        case kOptions: {
            std::vector<std::string> lines;
            for (const std::string_view item : SplitDelimited(text, ';')) {
                if (!Trim(item).empty()) lines.emplace_back(item);
            }
            return JoinTexts(lines, "\r\n");
        }
        case kGrantMask: return std::to_string(PermissionTextToMask(text));
        default: return std::nullopt;
    }
}

bool DevicesCellReadOnly(int column, const TDataSet& row) {
    using namespace devices_column;
    switch (column) {
        case kAddress: return IntegerOf(row, "INDEX_TYPE") == 0 || IntegerOf(row, "F_NO_RENAME") != 0;
        case kPointIn: return IntegerOf(row, "IO_TYPE") != 1;
        case kPointOut: return IntegerOf(row, "IO_TYPE") != 2;
        default: return DevicesGridColumns().at(static_cast<std::size_t>(column)).readOnly;
    }
}

void WriteDevicesCell(TVelServerModule& module, TClientDataSet2& rows, int column, const std::string& text) {
    const std::int32_t deviceId = IntegerOf(rows, "DEVICE_ID");
    const std::int32_t nodeId = IntegerOf(rows, "NODE_ID");
    const std::int32_t oldPoint = IntegerOf(rows, "POINT_ID");
    std::int32_t newPoint = oldPoint;
    if (column == devices_column::kPointIn) {
        if (rows.IsEditing()) rows.Cancel();
        std::string ids;
        module.PointNamesToIds(text, ids);
        module.SetDevicePoints(ids, deviceId, nodeId);
    } else {
        const DevicesGridColumn& spec = DevicesGridColumns().at(static_cast<std::size_t>(column));
        try {
            UndoingOnFailure(rows, [&] {
                if (!rows.IsEditing()) rows.Edit();
                rows.FieldByName(spec.field).SetText(text);
                newPoint = IntegerOf(rows, "POINT_ID");
                rows.Post();
                rows.ApplyUpdates();
            });
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& error) {
            throw Exception{Format("Не удается изменить параметры устройства:\r\r%s"_cp, std::string{error.what()})};
        }
    }
    // The grid edits through a view of the devices; the tree reads the notice's current row, so that row must be
    // the one edited, not wherever the devices' own cursor was left.
    TClientDataSet2& devices = module.DataSet("CFG_DEVICES");
    if (IntegerOf(devices, "DEVICE_ID") != deviceId) devices.Locate("DEVICE_ID", deviceId);
    NotifyChange(module, devices, kDeviceChanged, 0, deviceId);
    if (newPoint != oldPoint) {
        NotifyChange(module, devices, kOutputPointChanged, -oldPoint, deviceId);
        NotifyChange(module, devices, kOutputPointChanged, newPoint, deviceId);
    }
}

}  // namespace velmora
