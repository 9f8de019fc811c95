#include "desktop/iec/model/language/enumerations.h"

#include "platform/base/format.h"
#include "platform/base/string_list.h"

namespace velmora {
namespace {

constexpr TIdentMapEntry kTypeClasses[] = {
    {0, "NONE"},   {1, "BASIC"}, {2, "ENUMERATED"}, {3, "SUBRANGE"},
    {4, "STRING"}, {5, "ARRAY"}, {6, "STRUCTURE"},  {7, "FUNCTION_BLOCK"},
};

constexpr TIdentMapEntry kVarClasses[] = {
    {0, "(Нет)"_cp},     {1, "Встроенная"_cp}, {2, "Глобальная"_cp},
    {3, "Локальная"_cp}, {4, "Входная"_cp},    {5, "Выходная"_cp},
};

constexpr TIdentMapEntry kConstClasses[] = {
    {0, "неизвестно"_cp},
    {1, "Встроенная"_cp},
    {2, "Глобальная"_cp},
    {3, "Локальная"_cp},
};

constexpr TIdentMapEntry kUnitKinds[] = {
    {1, "Стандарт IEC 61131-3"_cp}, {2, "Библиотека пользователя"_cp}, {3, "Текущая программа"_cp},
    {4, "Библиотека Велмора"_cp},   {5, "Сторонняя библиотека"_cp},
};

constexpr TIdentMapEntry kLanguages[] = {{1, "SFC"}, {2, "IL"}, {3, "ST"}, {4, "LD"}, {5, "FBD"}, {6, "SD"}};
constexpr TIdentMapEntry kPinNegations[] = {{0, "(Нет)"_cp}, {1, "NOT"}, {2, "R_EDGE"}, {3, "F_EDGE"}};

constexpr TIdentMapEntry kPointAccess[] = {
    {0, "(Нет)"_cp}, {1, "Чтение"_cp}, {2, "Запись"_cp}, {3, "Чтение+Запись"_cp}};
constexpr TIdentMap kConstPointAccess = TIdentMap{kPointAccess}.first(kPointAccessRead + 1);

constexpr TIdentMapEntry kNameKinds[] = {
    {1, "зарезервированное слово"_cp},
    {2, "встроенный тип данных"_cp},
    {3, "элемент перечисления встроенного типа данных"_cp},
    {4, "встроенная константа"_cp},
    {5, "встроенная функция"_cp},
    {6, "встроенный функциональный блок"_cp},
    {7, "встроенная переменная"_cp},
    {8, "библиотека"_cp},
    {9, "библиотечный тип данных"_cp},
    {10, "элемент перечисления библиотечного типа данных"_cp},
    {11, "библиотечная константа"_cp},
    {12, "библиотечная функция"_cp},
    {13, "библиотечный функциональный блок"_cp},
    {14, "библиотечная переменная"_cp},
    {15, "библиотечная функция"_cp},
    {16, "локальная константа"_cp},
    {17, "входная переменная"_cp},
    {18, "выходная переменная"_cp},
    {19, "локальная переменная"_cp},
    {20, "библиотечный функциональный блок"_cp},
    {21, "локальная константа"_cp},
    {22, "входная переменная"_cp},
    {23, "выходная переменная"_cp},
    {24, "локальная переменная"_cp},
    {25, "программа"_cp},
    {26, "глобальный тип данных"_cp},
    {27, "элемент перечисления глобального типа данных"_cp},
    {28, "глобальная константа"_cp},
    {29, "глобальная функция"_cp},
    {30, "глобальный функциональный блок"_cp},
    {31, "глобальная переменная"_cp},
    {32, "пользовательская функция"_cp},
    {33, "локальная константа"_cp},
    {34, "входная переменная"_cp},
    {35, "выходная переменная"_cp},
    {36, "локальная переменная"_cp},
    {37, "библиотечный функциональный блок"_cp},
    {38, "локальная константа"_cp},
    {39, "входная переменная"_cp},
    {40, "выходная переменная"_cp},
    {41, "локальная переменная"_cp},
    {42, "функция из библиотеки Велмора-САУ"_cp},
    {43, "функциональный блок из библиотеки Велмора-САУ"_cp},
    {44, "функция из внешней библиотеки"_cp},
    {45, "функциональный блок из внешней библиотеки"_cp},
};

template <class Code>
std::string TextOf(Code code, TIdentMap texts, std::string_view fallback = {}) {
    return IntToIdentDef(static_cast<std::int32_t>(code), fallback, texts);
}

void AddNames(TIdentMap texts, TStringList& list) {
    for (const TIdentMapEntry& entry : texts) list.Add(entry.name);
}

}  // namespace

const TypeInfo& DescribeType(TypeTag<TPinParam>) {
    static const TypeInfo type = IntegerType("TPinParam", 0, static_cast<int>(TPinParam::FallingEdge));
    return type;
}

const TypeInfo& DescribeType(TypeTag<IecLangType>) {
    return DescribeType(TypeTag<std::int32_t>{});
}

std::string TypeClassToStr(TTypeClass typeClass) {
    return TextOf(typeClass, kTypeClasses, "?");
}

std::string VarClassToStr(TVarClass varClass) {
    return TextOf(varClass, kVarClasses);
}

std::string ConstClassToStr(TConstClass constClass) {
    return TextOf(constClass, kConstClasses);
}

std::string UnitKindToStr(TUnitKind kind) {
    return TextOf(kind, kUnitKinds, "?");
}

std::string LangTypeToStr(IecLangType language) {
    return TextOf(language, kLanguages, kUnknownText);
}

std::string IdentKindToStr(IecNameKind kind) {
    return TextOf(kind, kNameKinds);
}

std::string PointAccessToStr(IecPointAccess access) {
    return TextOf(access, kPointAccess);
}

std::optional<IecPointAccess> StrToPointAccess(std::string_view text) {
    return IdentToIntEx(text, kPointAccess);
}

std::optional<IecPointAccess> StrToConstPointAccess(std::string_view text) {
    return IdentToIntEx(text, kConstPointAccess);
}

void FillPointAccessList(TStringList& list) {
    AddNames(kPointAccess, list);
}

void FillConstPointAccessList(TStringList& list) {
    AddNames(kConstPointAccess, list);
}

std::string PinNegationToStr(TPinParam negation) {
    return TextOf(negation, kPinNegations);
}

std::optional<TPinParam> StrToPinNegation(std::string_view text) {
    const auto code = IdentToIntEx(text, kPinNegations);
    return code ? std::optional{static_cast<TPinParam>(*code)} : std::nullopt;
}

void FillPinNegationList(TStringList& list, EnumSet<TPinParam> allowed) {
    list.Clear();
    for (const TIdentMapEntry& entry : kPinNegations) {
        if (allowed.Has(static_cast<TPinParam>(entry.value))) list.Add(entry.name);
    }
}

void CheckModelIndex(int index, int count) {
    if (index < 0 || index >= count) throw EListError{Format("Недопустимый индекс (%d)"_cp, index)};
}

}  // namespace velmora
