#include "desktop/mimic/values/point_vocabulary.h"

#include <algorithm>
#include <array>

#include "desktop/common/point_fields/point_fields.h"
#include "platform/base/number_text.h"
#include "platform/base/string_list.h"
#include "platform/os/cp1251.h"
#include "runtime/plcvm/lib/image/error_texts.h"

namespace velmora {
namespace {

struct StatusBitWords {
    std::uint32_t mask;
    std::string_view caption;
    std::string_view shortName;
};

constexpr StatusBitWords kStatusBits[] = {
    {0x00000000, "Нормальное состояние"_cp, "НОРМ"_cp},      {0x00000001, "Нижний аварийный предел"_cp, "LL"},
    {0x00000002, "Нижний предупредительный предел"_cp, "L"}, {0x00000004, "Верхний предупредительный предел"_cp, "H"},
    {0x00000008, "Верхний аварийный предел"_cp, "HH"},       {0x00000010, "Превышение градиента"_cp, "ГР"_cp},
    {0x00000020, "Максимальное или КЗ"_cp, "КЗ"_cp},         {0x00000040, "Минимальное или обрыв"_cp, "ОБ"_cp},
    {0x00000080, "Ошибка ввода-вывода"_cp, "ВВ"_cp},         {0x00000100, "Нижний технологический предел"_cp, "NL"},
    {0x00000200, "Верхний технологический предел"_cp, "NH"}, {0x00000400, "Макс. верхний аварийный предел"_cp, "HHH"},
    {0x00000800, "Мин. нижний аварийный предел"_cp, "LLL"},  {0x00001000, "Ошибка конфигурации"_cp, "КОНФ"_cp},
    {0x00002000, "Ввод-вывода отключен"_cp, "ОТКЛ"_cp},      {0x00008000, "Ошибка связи"_cp, "СВЗ"_cp},
    {0x00010000, "Маскирование параметра"_cp, "МАСК"_cp},    {0x00020000, "Недостоверное значение"_cp, "НДСТ"_cp},
    {0x00040000, "Имитация значения"_cp, "ИМИТ"_cp},         {0x00080000, "Испытательный режим"_cp, "ИСП"_cp},
    {0x00100000, "Принудительная запись"_cp, "ЗАП"_cp},      {0x00200000, "Принудительная архивация"_cp, "АРХ"_cp},
    {0x80000000, "Калибровка параметра"_cp, "КЛБР"_cp},
};

constexpr std::int32_t kTextFields[] = {7, 8, 38, 39, 41, 42, 54, 55, 56};
constexpr std::int32_t kFirstField = 1;
constexpr std::int32_t kLastField = 56;

constexpr std::string_view kIoTypes[] = {"Входная"_cp, "Выходная"_cp, "Виртуальная"_cp, "Диагностическая"_cp};

constexpr TIdentMapEntry kStopReasons[] = {
    {0, "Нет остановки"_cp},
    {1, "Код исполнен полностью"_cp},
    {2, "Точка останова"_cp},
    {3, "Критическая ошибка иполнения"_cp},
};

constexpr TIdentMapEntry kAccessModes[] = {
    {0, "(Нет)"_cp}, {1, "Чтение"_cp}, {2, "Запись"_cp}, {3, "Чтение+Запись"_cp}};

// The machine's own table, in the form the value lists take.
constexpr auto kVmErrors = [] {
    std::array<TIdentMapEntry, std::size(kVmErrorTexts)> entries{};
    std::ranges::transform(kVmErrorTexts, entries.begin(), [](const VmErrorTextEntry& entry) {
        return TIdentMapEntry{entry.code, entry.text};
    });
    return entries;
}();

TObject* AsObject(std::int32_t value) {
    return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(value));
}

}  // namespace

std::optional<std::int32_t> IdentToPointField(std::string_view text) {
    if (text.empty()) return 0;
    for (const TPointFieldIdent& ident : GetPointFieldIdents()) {
        if (EqualsNoCase(ident.caption, text)) return ident.field;
    }
    for (const TPointFieldIdent& ident : GetPointFieldIdents()) {
        if (std::to_string(ident.field) == text) return ident.field;
    }
    return std::nullopt;
}

std::string PointFieldToIdentText(std::int32_t field) {
    return std::string{PointFieldToIdent(field)};
}

std::optional<std::string> PointFieldIntToIdent(std::int32_t field) {
    for (const TPointFieldIdent& ident : GetPointFieldIdents()) {
        if (ident.field == field) return std::string{ident.caption};
    }
    return std::nullopt;
}

void GetPointFieldIdents(const std::function<void(std::string_view)>& receive) {
    for (const TPointFieldIdent& ident : GetPointFieldIdents()) receive(ident.caption);
}

void GetPointFieldNames(TStringList& names) {
    for (const TPointFieldIdent& ident : GetPointFieldIdents()) names.Add(ident.caption, AsObject(ident.field));
}

void GetValuePointFieldNames(TStringList& names) {
    for (const TPointFieldIdent& ident : GetPointFieldIdents()) {
        if (!IsTextPointField(ident.field)) names.Add(ident.caption, AsObject(ident.field));
    }
}

bool IsTextPointField(std::int32_t field) {
    return std::ranges::find(kTextFields, field) != std::end(kTextFields);
}

bool IsValidPointFieldId(std::int32_t field) {
    return field >= kFirstField && field <= kLastField;
}

std::string PointIoTypeToStr(int ioType) {
    if (ioType < 1 || ioType > static_cast<int>(std::size(kIoTypes))) return {};
    return std::string{kIoTypes[ioType - 1]};
}

void EnumStatusBitCaptions(const std::function<void(std::string_view)>& receive) {
    for (const StatusBitWords& bit : kStatusBits) {
        if (bit.mask != 0) receive(bit.caption);
    }
}

std::uint32_t IdentToStatusBit(std::string_view shortName) {
    for (const StatusBitWords& bit : kStatusBits) {
        if (EqualsNoCase(bit.shortName, shortName)) return bit.mask;
    }
    // A decimal number is taken when it is the mask of one of the entries.
    const std::optional<std::int64_t> number = TryStrToInt64(shortName);
    if (!number || *number <= 0) return 0;
    for (const StatusBitWords& bit : kStatusBits) {
        if (bit.mask == *number) return bit.mask;
    }
    return 0;
}

std::string StatusBitToCaption(std::uint32_t mask) {
    for (const StatusBitWords& bit : kStatusBits) {
        if (bit.mask == mask) return std::string{bit.caption};
    }
    return {};
}

std::string StatusBitToStr(std::uint32_t mask) {
    for (const StatusBitWords& bit : kStatusBits) {
        if (bit.mask == mask) return std::string{bit.shortName};
    }
    return {};
}

std::string StatusesToStr(std::uint32_t status) {
    std::string text;
    bool first = true;
    for (unsigned bit = 0; bit < 32; ++bit) {
        const std::uint32_t mask = std::uint32_t{1} << bit;
        if ((status & mask) == 0) continue;
        if (!first) text += ", ";
        text += StatusBitToStr(mask);
        first = false;
    }
    return text;
}

TIdentMap VmStopReasonCaptions() {
    return kStopReasons;
}

TIdentMap VmAccessModeCaptions() {
    return kAccessModes;
}

TIdentMap VmErrorCaptions() {
    return kVmErrors;
}

}  // namespace velmora
