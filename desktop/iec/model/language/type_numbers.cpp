#include "desktop/iec/model/language/type_numbers.h"

#include <algorithm>

#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr IecTypeNo kBasicTypeMask = 0x7F;

constexpr TBasicTypeEntry kBasicTypes[] = {
    {1, "BOOL", "Логическая истина/ложь"_cp, "{431D8C65-A9AF-438F-9E03-27C30461E245}"},
    {9, "SINT", "8-битное целое, знаковое"_cp, "{4CCC9191-196E-4FF1-BCE4-4259D490C19E}"},
    {4, "INT", "16-битное целое, знаковое"_cp, "{2E913AD2-239F-47C5-8B1F-B1B4A66C9DF5}"},
    {2, "DINT", "32-битное целое, знаковое"_cp, "{E1B92460-2174-4AED-A87A-BEE692A3CC37}"},
    {10, "LINT", "64-битное целое, знаковое"_cp, "{EBA8729B-6E7C-4BBD-88E8-08D1E57E46B3}"},
    {11, "USINT", "8-битное целое, беззнаковое"_cp, "{4CB89342-3D02-43F6-953A-8A9CA5F4A136}"},
    {12, "UINT", "16-битное целое, беззнаковое"_cp, "{76A6665F-2EA1-4F3A-BB5F-02A23050905B}"},
    {13, "UDINT", "32-битное целое, беззнаковое"_cp, "{8D58E308-77BF-4E31-AF30-4B5408E9EB45}"},
    {14, "ULINT", "64-битное целое, беззнаковое"_cp, "{27C5CBF4-722E-4660-BADF-0C4EC36525A9}"},
    {5, "REAL", "32-битное число с плавающей точкой"_cp, "{85755B37-6BF9-437C-923A-162EAE599391}"},
    {3, "LREAL", "64-битное число с плавающей точкой"_cp, "{719C472A-623F-4F01-A0F9-FBA90FCC8141}"},
    {6, "TIME", "Интервал времени"_cp, "{F74C8295-C09F-4ABA-A217-0BFBB2F1EECC}"},
    {15, "DATE", "Дата"_cp, "{348720A0-7C8E-41EF-81C9-C2BC6C740A18}"},
    {16, "TIME_OF_DAY", "Время суток"_cp, "{C5FE0B6E-034D-4C2C-9299-5505D51E8DC8}"},
    {7, "DATE_AND_TIME", "Дата и время"_cp, "{BF6D56D9-DB98-4288-A781-D08D352DCC87}"},
    {8, "STRING", "Строка (ANSI)"_cp, "{62ED6D26-601A-430D-895C-925D31378672}"},
    {17, "BYTE", "Битовая строка (8 бит)"_cp, "{ED10092C-E6D7-455D-9500-3B6661FD6FEF}"},
    {18, "WORD", "Битовая строка (16 бит)"_cp, "{B675BCB3-8DAE-4A42-BEE1-E01FA7A5D348}"},
    {19, "DWORD", "Битовая строка (32 бита)"_cp, "{5C7C00E4-2601-41B5-8463-E1F9A7154E49}"},
    {20, "LWORD", "Битовая строка (64 бита)"_cp, "{CA2721A9-32A8-4256-91C7-5212EBA87554}"},
    {21, "WSTRING", "Строка (Unicode)"_cp, "{10DB4AEB-8E55-43C9-B2D7-440457E0A4BA}"},
    {22, "ANY_NUM", "Любое численное значение"_cp, "{6E7490CE-E620-43CC-A314-510551FFDC9A}"},
    {23, "ANY_ENUM", "Любое перечисление"_cp, "{51A80E96-70DD-4EBD-B6F3-E398B93AF38A}"},
    {24, "ANY_SUBRANGE", "Любой поддиапазон"_cp, "{F2D1DA7A-E4FE-4D76-BF67-7A4942A19195}"},
    {25, "ANY_ARRAY", "Любой массив"_cp, "{3DFB0130-B858-4BD1-A806-6A25B5C465C3}"},
    {26, "ANY_STRUCT", "Любая структура"_cp, "{8CE0E2F9-6934-4453-82F0-6F55BDE3608A}"},
};

const TBasicTypeEntry* FindEntry(IecTypeNo typeNo) {
    const auto* const entry = std::ranges::find(kBasicTypes, typeNo & kBasicTypeMask, &TBasicTypeEntry::typeNo);
    return entry == std::end(kBasicTypes) ? nullptr : entry;
}

}  // namespace

std::span<const TBasicTypeEntry> GetBasicTypeTable() {
    return kBasicTypes;
}

std::string IecTypeName(IecTypeNo typeNo) {
    if (FindEntry(typeNo) == nullptr) ThrowUnknownBasicType(typeNo & kBasicTypeMask);
    return TypeNoToStr(typeNo);
}

std::string TypeNoToStr(IecTypeNo typeNo) {
    const TBasicTypeEntry* const entry = FindEntry(typeNo);
    return entry != nullptr ? std::string{entry->name} : std::to_string(typeNo & kBasicTypeMask);
}

void ThrowUnknownBasicType(int typeNo) {
    throw Exception{Format("Неизвестный базовый тип (%d)"_cp, typeNo)};
}

void ThrowUnknownTypeNo(int typeNo) {
    throw Exception{Format("Неизвестный номер типа данных (%d)"_cp, typeNo)};
}

}  // namespace velmora
