#include "desktop/workbench/iec_editor/debug/watch_values.h"

#include <cmath>
#include <limits>

#include "core/format/formats.h"
#include "desktop/iec/model/editing/editor_defaults.h"
#include "desktop/iec/model/values/literals.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/base/number_text.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"

namespace velmora {

const TPointColumn kPointColumns[36] = {
    {"Номер"_cp, POINT_FIELD_POINT_NO},
    {"ИД"_cp, POINT_FIELD_POINT_ID},
    {"Имя"_cp, POINT_FIELD_NAME},
    {"Описание"_cp, POINT_FIELD_DESCRIPTION},
    {"Тип ввода-вывода"_cp, POINT_FIELD_IO_TYPE},
    {"Тип данных"_cp, POINT_FIELD_DA_TYPE},
    {"Единицы измерения"_cp, POINT_FIELD_EU_UNITS},
    {"Формат отображения"_cp, POINT_FIELD_EU_FORMAT},
    {"ТЕ мин."_cp, POINT_FIELD_EU_MIN},
    {"ТЕ макс."_cp, POINT_FIELD_EU_MAX},
    {"Основное преобразование"_cp, 11},
    {"Начальное значение (ТЕ)"_cp, POINT_FIELD_START_VALUE},
    {"Зона нечувствительности (%ТЕ)"_cp, POINT_FIELD_DEADBAND},
    {"Зона нечувствительности (ТЕ)"_cp, POINT_FIELD_EU_DEADBAND},
    {"Скорость изменения (%ТЕ/с)"_cp, POINT_FIELD_GR_LIMIT},
    {"Скорость изменения (ТЕ/с)"_cp, POINT_FIELD_EU_GR_LIMIT},
    {"Нижний метрологический предел (%ТЕ)"_cp, POINT_FIELD_ZONE_OB},
    {"Нижний метрологический предел (ТЕ)"_cp, POINT_FIELD_EU_ZONE_OB},
    {"Верхний метрологический предел (%ТЕ)"_cp, POINT_FIELD_ZONE_KZ},
    {"Верхний метрологический предел (ТЕ)"_cp, POINT_FIELD_EU_ZONE_KZ},
    {"Зона нечувствительности тревоги (%ТЕ)"_cp, POINT_FIELD_ZONE_AL},
    {"Зона нечувствительности тревоги (ТЕ)"_cp, POINT_FIELD_EU_ZONE_AL},
    {"LoLoLo", POINT_FIELD_LLL_LIMIT},
    {"LoLo", POINT_FIELD_LL_LIMIT},
    {"Lo", POINT_FIELD_L_LIMIT},
    {"Lo норм."_cp, POINT_FIELD_NL_LIMIT},
    {"Hi норм."_cp, POINT_FIELD_NH_LIMIT},
    {"Hi", POINT_FIELD_H_LIMIT},
    {"HiHi", POINT_FIELD_HH_LIMIT},
    {"HiHiHi", POINT_FIELD_HHH_LIMIT},
    {"Уровень передачи сигнала"_cp, POINT_FIELD_INFO_LEVEL},
    {"Уровень доступа пользователя"_cp, POINT_FIELD_GRANT_LEVEL},
    {"Технологические разрешения"_cp, POINT_FIELD_GRANT_MASK},
    {"Время изменения"_cp, POINT_FIELD_TIME_STAMP},
    {"Значение"_cp, POINT_FIELD_VALUE},
    {"Статус"_cp, POINT_FIELD_STATUS},
};

const TPointColumn kRetentionColumns[6] = {
    {"Номер"_cp, POINT_FIELD_POINT_NO},     {"ИД"_cp, POINT_FIELD_POINT_ID},    {"Имя"_cp, POINT_FIELD_NAME},
    {"Тип данных"_cp, POINT_FIELD_DA_TYPE}, {"Значение"_cp, POINT_FIELD_VALUE}, {"Статус"_cp, POINT_FIELD_STATUS},
};

namespace {

constexpr std::string_view kTimePicture = "*d tt.zzz";
constexpr std::string_view kDateTimePicture = "ddddd tt.zzz";
constexpr std::string_view kStampPicture = "dd.mm.yyyy hh:mm:ss.zzz";
constexpr double kNoStamp = 1.0;  // days: an earlier time was never set

// The status bits that a retention image keeps, with their names.
struct RetainedBit {
    std::uint32_t bit;
    std::string_view name;
};
const RetainedBit kRetainedBits[] = {
    {0x0001'0000, "МАСК"_cp}, {0x0004'0000, "ИМИТ"_cp}, {0x0008'0000, "ИСП"_cp}, {0x0020'0000, "АРХ"_cp}};

// How a point field reads and shows.
enum class FieldForm { Integer, Hex, Real, PointValue, Text, Stamp };

struct FieldRead {
    int field;
    FieldForm form;
    double (*number)(const PointRecord&, const PointRuntime&);
    std::string (*text)(const PointRecord&);
};

#define VELMORA_NUMBER(expression) \
    [](const PointRecord& p, const PointRuntime& r) -> double { return (void)p, (void)r, (expression); }
#define VELMORA_TEXT(member) [](const PointRecord& p) { return p.member.Str(); }

const FieldRead kFieldReads[] = {
    {POINT_FIELD_POINT_NO, FieldForm::Integer, VELMORA_NUMBER(p.pointNo), nullptr},
    {POINT_FIELD_POINT_ID, FieldForm::Integer, VELMORA_NUMBER(p.pointId), nullptr},
    {POINT_FIELD_IO_TYPE, FieldForm::Integer, VELMORA_NUMBER(static_cast<int>(p.ioType)), nullptr},
    {POINT_FIELD_DA_TYPE, FieldForm::Integer, VELMORA_NUMBER(static_cast<int>(p.daType)), nullptr},
    {11, FieldForm::Integer, VELMORA_NUMBER(p.func1), nullptr},
    {POINT_FIELD_INFO_LEVEL, FieldForm::Integer, VELMORA_NUMBER(static_cast<int>(p.infoLevel)), nullptr},
    {POINT_FIELD_GRANT_LEVEL, FieldForm::Integer, VELMORA_NUMBER(p.grantLevel), nullptr},
    {POINT_FIELD_GRANT_MASK, FieldForm::Hex, VELMORA_NUMBER(p.grantMask), nullptr},
    {POINT_FIELD_STATUS, FieldForm::Hex, VELMORA_NUMBER(r.status.Bits()), nullptr},
    {POINT_FIELD_GR_LIMIT, FieldForm::Real, VELMORA_NUMBER(p.grLimit), nullptr},
    {POINT_FIELD_DEADBAND, FieldForm::Real, VELMORA_NUMBER(p.deadband), nullptr},
    {POINT_FIELD_ZONE_OB, FieldForm::Real, VELMORA_NUMBER(p.zoneOb), nullptr},
    {POINT_FIELD_ZONE_KZ, FieldForm::Real, VELMORA_NUMBER(p.zoneKz), nullptr},
    {POINT_FIELD_ZONE_AL, FieldForm::Real, VELMORA_NUMBER(p.zoneAl), nullptr},
    {POINT_FIELD_NAME, FieldForm::Text, nullptr, VELMORA_TEXT(pointName)},
    {POINT_FIELD_DESCRIPTION, FieldForm::Text, nullptr, VELMORA_TEXT(description)},
    {POINT_FIELD_EU_UNITS, FieldForm::Text, nullptr, VELMORA_TEXT(euUnits)},
    {POINT_FIELD_EU_FORMAT, FieldForm::Text, nullptr, VELMORA_TEXT(euFormat)},
    {POINT_FIELD_EU_MIN, FieldForm::PointValue, VELMORA_NUMBER(p.euMin), nullptr},
    {POINT_FIELD_EU_MAX, FieldForm::PointValue, VELMORA_NUMBER(p.euMax), nullptr},
    {POINT_FIELD_START_VALUE, FieldForm::PointValue, VELMORA_NUMBER(p.startValue), nullptr},
    {POINT_FIELD_HHH_LIMIT, FieldForm::PointValue, VELMORA_NUMBER(p.hhhLimit), nullptr},
    {POINT_FIELD_HH_LIMIT, FieldForm::PointValue, VELMORA_NUMBER(p.hhLimit), nullptr},
    {POINT_FIELD_H_LIMIT, FieldForm::PointValue, VELMORA_NUMBER(p.hLimit), nullptr},
    {POINT_FIELD_NH_LIMIT, FieldForm::PointValue, VELMORA_NUMBER(p.nhLimit), nullptr},
    {POINT_FIELD_NL_LIMIT, FieldForm::PointValue, VELMORA_NUMBER(p.nlLimit), nullptr},
    {POINT_FIELD_L_LIMIT, FieldForm::PointValue, VELMORA_NUMBER(p.lLimit), nullptr},
    {POINT_FIELD_LL_LIMIT, FieldForm::PointValue, VELMORA_NUMBER(p.llLimit), nullptr},
    {POINT_FIELD_LLL_LIMIT, FieldForm::PointValue, VELMORA_NUMBER(p.lllLimit), nullptr},
    {POINT_FIELD_VALUE, FieldForm::PointValue, VELMORA_NUMBER(r.value), nullptr},
    {POINT_FIELD_EU_GR_LIMIT, FieldForm::PointValue, VELMORA_NUMBER(p.euGrLimit), nullptr},
    {POINT_FIELD_EU_DEADBAND, FieldForm::PointValue, VELMORA_NUMBER(p.euDeadband), nullptr},
    {POINT_FIELD_EU_ZONE_OB, FieldForm::PointValue, VELMORA_NUMBER(p.euZoneOb), nullptr},
    {POINT_FIELD_EU_ZONE_KZ, FieldForm::PointValue, VELMORA_NUMBER(p.euZoneKz), nullptr},
    {POINT_FIELD_EU_ZONE_AL, FieldForm::PointValue, VELMORA_NUMBER(p.euZoneAl), nullptr},
    {POINT_FIELD_TIME_STAMP, FieldForm::Stamp, VELMORA_NUMBER(r.time), nullptr},
};

#undef VELMORA_NUMBER
#undef VELMORA_TEXT

const FieldRead* FindFieldRead(int field) {
    for (const FieldRead& read : kFieldReads) {
        if (read.field == field) return &read;
    }
    return nullptr;
}

std::string HexText(std::uint32_t value) {
    return Format("0x%0.8x", value);
}

bool InTables(const DebugPointTables& tables, int pointNo) {
    return pointNo >= 1 && pointNo < tables.Count();
}

// Blanks, a sign, then decimal digits, or hexadecimal ones after "$", "x" or "0x".
std::optional<std::int32_t> ParseBoolInteger(std::string_view text) {
    std::string normal{Trim(text)};
    std::size_t digits = normal.starts_with('-') || normal.starts_with('+') ? 1 : 0;
    if (digits < normal.size() && (normal[digits] == 'x' || normal[digits] == 'X')) normal[digits] = '$';
    return TryStrToInt(normal);
}

[[noreturn]] void PointValueError(std::string_view format, std::string_view text) {
    throw Exception{Format(format, text)};
}

void CheckDboper(int result) {
    if (result < 0) throw Exception{Format("Ошибка NVRAM (%d)"_cp, result)};
}

}  // namespace

std::string PointValueText(TBasicType dataType, double value) {
    switch (dataType) {
        case TBasicType::Bool: {
            const double rounded = std::nearbyint(value);
            if (rounded == 0) return "FALSE";
            if (rounded == 1) return "TRUE";
            return FloatToStr(rounded);
        }
        case TBasicType::Time: return FmtTimeToStr(kTimePicture, value);
        case TBasicType::DateAndTime: return FmtDateTimeToStr(kDateTimePicture, value);
        default: return FloatToStr(value);
    }
}

double ParsePointValue(TBasicType dataType, std::string_view text) {
    switch (dataType) {
        case TBasicType::Bool: {
            const std::string_view trimmed = Trim(text);
            if (trimmed.empty() || EqualsNoCase(trimmed, "FALSE")) return 0;
            if (EqualsNoCase(trimmed, "TRUE")) return 1;
            if (const std::optional<std::int32_t> number = ParseBoolInteger(text)) return *number;
            PointValueError("\"%s\" - недопустимое BOOLEAN значение точки"_cp, text);
        }
        case TBasicType::Time: {
            int error = 0;
            const double value = TmStrToTime(Trim(text), &error);
            if (error != 0) PointValueError("\"%s\" - недопустимое TIME значение точки"_cp, text);
            return value;
        }
        case TBasicType::DateAndTime: {
            int error = 0;
            const double value = DtStrToDateTime(Trim(text), &error);
            if (error != 0) PointValueError("\"%s\" - недопустимое DATE_TIME значение точки"_cp, text);
            return value;
        }
        default: return StrToFloat(Trim(text));
    }
}

std::string PointCellText(const DebugPointTables& tables, int pointNo, int field) {
    if (pointNo == 0 && field == POINT_FIELD_POINT_NO) return "0";
    if (!InTables(tables, pointNo)) return {};
    if (field == POINT_FIELD_POINT_NO) return std::to_string(pointNo);
    const FieldRead* const read = FindFieldRead(field);
    if (read == nullptr) return {};
    const PointRecord& point = tables.configs[static_cast<std::size_t>(pointNo)];
    const PointRuntime& runtime = tables.values[static_cast<std::size_t>(pointNo)];
    if (read->form == FieldForm::Text) return read->text(point);
    const double number = read->number(point, runtime);
    switch (read->form) {
        case FieldForm::Integer: return std::to_string(static_cast<std::int64_t>(number));
        case FieldForm::Hex: return HexText(static_cast<std::uint32_t>(number));
        case FieldForm::Real: return FloatToStr(number);
        case FieldForm::PointValue: return PointValueText(point.daType, number);
        case FieldForm::Stamp: return number < kNoStamp ? "?" : FmtDateTimeToStr(kStampPicture, number);
        case FieldForm::Text: break;
    }
    return {};
}

bool IsPointCellEditable(const DebugPointTables& tables, int pointNo, int field) {
    return InTables(tables, pointNo) && (field == POINT_FIELD_VALUE || field == POINT_FIELD_STATUS);
}

int PointImageIndex(const DebugPointTables& tables, int pointNo) {
    constexpr int kNoPointImage = 1;
    if (!InTables(tables, pointNo)) return kNoPointImage;
    const PointRecord& point = tables.configs[static_cast<std::size_t>(pointNo)];
    const int ioType = static_cast<int>(point.ioType);
    switch (static_cast<int>(point.daType)) {
        case 1: return ioType + 1;
        case 2:
        case 4: return ioType + 5;
        case 3:
        case 5: return ioType + 9;
        case 6:
        case 7: return ioType + 13;
        default: return kNoPointImage;
    }
}

void SetPointCell(DebugPointTables& tables, int pointNo, int field, std::string_view text) {
    if (!IsPointCellEditable(tables, pointNo, field)) return;
    PointRuntime& runtime = tables.values[static_cast<std::size_t>(pointNo)];
    if (field == POINT_FIELD_STATUS) {
        runtime.status = PointStatusWord{static_cast<std::uint32_t>(StrToInt(Trim(text)))};
    } else {
        runtime.value = ParsePointValue(tables.configs[static_cast<std::size_t>(pointNo)].daType, text);
    }
}

std::string RetentionCellText(TDebugger& debugger, int pointNo, int field) {
    const DebugPointTables& tables = debugger.PointTables();
    if (pointNo == 0 && field == POINT_FIELD_POINT_NO) return "0";
    if (!InTables(tables, pointNo)) return {};
    const PointRecord& point = tables.configs[static_cast<std::size_t>(pointNo)];
    DboperRecord record{};
    // The zero record stands for a point without a slot, or a debugger without retention.
    if (!debugger.HasRetention() || DboperRead(debugger.Retention(), pointNo, record) < 0) record = {};
    switch (field) {
        case POINT_FIELD_POINT_NO: return std::to_string(pointNo);
        case POINT_FIELD_POINT_ID: return std::to_string(point.pointId);
        case POINT_FIELD_NAME: return point.pointName.Str();
        case POINT_FIELD_DA_TYPE: return record.valueType != 0 ? std::to_string(record.valueType) : std::string{};
        case POINT_FIELD_STATUS:
            return record.flags.Has(DboperFlags::Status) ? HexText(record.status.Bits()) : std::string{};
        case POINT_FIELD_VALUE:
            return record.flags.Has(DboperFlags::Value) ? PointValueText(point.daType, record.value) : std::string{};
        default: return {};
    }
}

bool IsRetentionCellEditable(TDebugger& debugger, int pointNo, int field) {
    return debugger.HasRetention() && InTables(debugger.PointTables(), pointNo) &&
           (field == POINT_FIELD_VALUE || field == POINT_FIELD_STATUS);
}

void SetRetentionCell(TDebugger& debugger, int pointNo, int field, std::string_view text) {
    if (!IsRetentionCellEditable(debugger, pointNo, field)) return;
    const DboperHandle& image = debugger.Retention();
    // The highest point number has no slot when the image is smaller than the tables; it stays unretained.
    if (pointNo >= image.capacity) return;
    const FlagSet<DboperFlags> what = field == POINT_FIELD_STATUS ? DboperFlags::Status : DboperFlags::Value;
    if (Trim(text).empty()) {
        CheckDboper(DboperClearPoint(image, pointNo, what));
        return;
    }
    const PointRecord& point = debugger.PointTables().configs[static_cast<std::size_t>(pointNo)];
    PointRuntime runtime = debugger.PointTables().values[static_cast<std::size_t>(pointNo)];
    if (field == POINT_FIELD_STATUS) {
        const auto status = static_cast<std::uint32_t>(StrToInt(Trim(text)));
        if ((status & ~kRetainedStatus.Bits()) != 0) {
            std::string allowed;
            for (const RetainedBit& bit : kRetainedBits) {
                if (!allowed.empty()) allowed += ", ";
                allowed += Format("0x%0.8x (%s)", bit.bit, bit.name);
            }
            throw Exception{Format("0x%0.8x - недопустимое значение статуса точки для записи в NVRAM"_cp, status) +
                            ". " + Format("Допустимы биты статуса %s или их комбинация"_cp, allowed)};
        }
        runtime.status = PointStatusWord{status};
    } else {
        runtime.value = ParsePointValue(point.daType, text);
    }
    CheckDboper(DboperWritePoint(image, pointNo, what, point, runtime));
}

bool IsVarEditable(const TDebugSegment& segment, int index) {
    constexpr int kFixedVars = 4;  // the segment's own bookkeeping
    if (segment.names == nullptr || index < kFixedVars || index >= static_cast<int>(segment.names->size()) ||
        index >= static_cast<int>(segment.cells.size()))
        return false;
    const TDebugVarName& name = (*segment.names)[static_cast<std::size_t>(index)];
    if (name.name.starts_with('%')) return false;
    // Basic, enumerated, subrange and string values are typed in, an array has its dialog; a block instance has none.
    return name.typeClass >= tcBasic && name.typeClass <= tcArray;
}

void WriteVarValue(std::string_view text, VmCell& cell, const TDebugVarName& variable, const TDebugTypeRecord& type) {
    switch (variable.typeClass) {
        case tcBasic: {
            if (variable.typeNo > 255 || !IsSupportedType(variable.typeNo)) return;
            TIecValue value{};
            StrToTypedValue(text, variable.typeNo, value);
            cell.CopyValue(value);
            return;
        }
        case tcEnum: {
            const int ordinal = RttiEnumIndexOf(type, text);
            if (ordinal < 0) throw Exception{Format("%s - недопустимое ENUMERATION-значение"_cp, text)};
            cell.ClearValue();
            cell.Set<std::int32_t>(ordinal);
            return;
        }
        case tcSubrange: {
            const std::int32_t value = StrToIecInt(text);
            if (value < type.low || value > type.high) {
                throw Exception{Format("%d выходит за границы диапазона допустимых значений %d..%d"_cp, value, type.low,
                                       type.high)};
            }
            cell.ClearValue();
            cell.Set<std::int32_t>(value);
            return;
        }
        default: return;
    }
}

std::string VarAddressText(int segment, int index) {
    return Format("%d:", segment) + CodeAddrToStr(index);
}

std::string VarTypeText(const TDebugger& debugger, const TDebugVarName& variable, int index) {
    constexpr int kFixedVars = 4;
    if (index >= kFixedVars && variable.name.find("%R_") != std::string::npos) return "Регистр"_cp;
    const TDebugTypeRecord* const type = FindRttiType(debugger.Types(), variable.typeNo);
    return type != nullptr ? type->name : std::string{"unknown"};
}

}  // namespace velmora
