#include "desktop/common/point_fields/point_fields.h"

#include <algorithm>

#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr TPointFieldIdent kIdents[] = {
    {0, "(Нет)"_cp},
    {1, "Номер"_cp},
    {44, "Значение"_cp},
    {43, "Статус"_cp},
    {45, "Время изменения"_cp},
    {9, "ТЕ мин."_cp},
    {10, "ТЕ макс."_cp},
    {12, "Начальное значение"_cp},
    {14, "Зона нечувствительности (%ТЕ)"_cp},
    {13, "Скорость изменения (%ТЕ/с)"_cp},
    {16, "Нижний метрологический предел (%ТЕ)"_cp},
    {15, "Верхний метрологический предел (%ТЕ)"_cp},
    {52, "Гистерезис тревоги (%ТЕ)"_cp},
    {47, "Зона нечувствительности (ТЕ)"_cp},
    {46, "Скорость изменения (ТЕ/с)"_cp},
    {49, "Нижний метрологический предел (ТЕ)"_cp},
    {48, "Верхний метрологический предел (ТЕ)"_cp},
    {53, "Гистерезис тревоги (ТЕ)"_cp},
    {25, "LLL"},
    {24, "LL"},
    {23, "L"},
    {22, "L норм."_cp},
    {21, "H норм."_cp},
    {20, "H"},
    {19, "HH"},
    {18, "HHH"},
    {38, "Имя"_cp},
    {39, "Описание"_cp},
    {4, "Тип ввода-вывода"_cp},
    {5, "Тип данных"_cp},
    {41, "Единицы измерения"_cp},
    {42, "Формат отображения"_cp},
    {7, "Узел владелец"_cp},
    {8, "Устройство ввода"_cp},
    {54, "Устройство вывода"_cp},
    {55, "Сервер данных (передача)"_cp},
    {56, "Сервер данных (прием)"_cp},
    {17, "Уровень передачи сигнала"_cp},
    {37, "Пользовательские разрешения"_cp},
    {36, "Уровень доступа"_cp},
    {50, "Сохранение в архиве"_cp},
    {51, "Сохранение в энергонезависимой памяти"_cp},
};

}  // namespace

std::span<const TPointFieldIdent> GetPointFieldIdents() {
    return kIdents;
}

std::string_view PointFieldToIdent(std::int32_t field) {
    const auto found = std::ranges::find(kIdents, field, &TPointFieldIdent::field);
    return found == std::end(kIdents) ? std::string_view{} : found->caption;
}

}  // namespace velmora
