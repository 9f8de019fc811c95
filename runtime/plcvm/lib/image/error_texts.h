// The operator's texts of the machine's error codes, shown by the debugger and offered by the schemes' value lists.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/os/cp1251.h"

namespace velmora {

struct VmErrorTextEntry {
    std::int32_t code;
    std::string_view text;
};

// Ordered by code.
inline constexpr VmErrorTextEntry kVmErrorTexts[] = {
    {0, "Нет ошибки"_cp},
    {2, "Математическая ошибка"_cp},
    {3, "Деление на ноль"_cp},
    {4, "Недопустимый номер точки"_cp},
    {5, "Недопустимое поле точки"_cp},
    {6, "Обращение к удаленной точке"_cp},
    {7, "Ошибка NVRAM"_cp},
    {8, "Недопустимый индекс элемента массива"_cp},
    {9, "Нет данных в NVRAM"_cp},
    {33, "Недопустимый параметр"_cp},
    {34, "Переполнение или потеря точности"_cp},
    {101, "Недопустимое количество команд"_cp},
    {102, "Недопустимое сегментов данных"_cp},
    {103, "Сегмент данных пуст"_cp},
    {104, "Недопустимое количество массивов"_cp},
    {106, "Превышен лимит команд для исполнения"_cp},
    {107, "Неизвестная команда"_cp},
    {108, "Ошибка в параметрах команды"_cp},
    {109, "Недопустимый адрес команды"_cp},
    {110, "Недопустимый адрес переменной"_cp},
    {111, "Неизвестный класс типа"_cp},
    {112, "Недопустимый адрес массива"_cp},
    {113, "Недопустимый абсолютный адрес массива"_cp},
    {114, "Недопустимый размер элемента массива"_cp},
    {115, "Недопустимое количество элементов массива"_cp},
    {117, "Попытка копирования массивов разной длины"_cp},
    {118, "Недопустимый адрес сегмента переменных"_cp},
    {119, "Переполнение стека вызовов"_cp},
    {120, "Переполнение стека параметров"_cp},
    {121, "Стек параметров пуст"_cp},
    {122, "Недопустимое количетсво PUSH параметров"_cp},
    {123, "Неизвестный тип PUSH параметра"_cp},
    {124, "Недопустимое количество POP параметров"_cp},
    {125, "Неизвестный тип POP параметра"_cp},
    {126, "Неизвестный класс вызываемой подпрограммы"_cp},
    {127, "Неизвестный тип вызываемой подпрограммы"_cp},
    {128, "Вызываемая функция вернула ошибку"_cp},
    {129, "Неизвестная фукнция"_cp},
};
static_assert(std::ranges::is_sorted(kVmErrorTexts, {}, &VmErrorTextEntry::code));

// Nothing for a code the machine does not raise.
constexpr std::optional<std::string_view> FindVmErrorText(std::int32_t code) {
    const auto* found = std::ranges::lower_bound(kVmErrorTexts, code, {}, &VmErrorTextEntry::code);
    if (found == std::end(kVmErrorTexts) || found->code != code) return std::nullopt;
    return found->text;
}

}  // namespace velmora
