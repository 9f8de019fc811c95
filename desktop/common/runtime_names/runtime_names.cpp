#include "desktop/common/runtime_names/runtime_names.h"

#include <limits>
#include <vector>

#include "desktop/common/point_fields/point_fields.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::int32_t kCalibrationBit = std::numeric_limits<std::int32_t>::min();  // bit 31

constexpr TIdentMapEntry kTableKinds[] = {
    {1, "Конфигурации"_cp},
    {2, "Точки"_cp},
    {3, "Узлы"_cp},
    {4, "Устройства"_cp},
    {5, "Задачи"_cp},
    {6, "Часовой пояс"_cp},
    {7, "Биты статуса"_cp},
    {8, "Программы"_cp},
    {9, "Мнемосхемы"_cp},
    {10, "Изображения и звуки"_cp},
    {11, "Папки"_cp},
    {12, "Архивы"_cp},
    {13, "Пользователи"_cp},
    {14, "Пользователи"_cp},
    {16, "Уровни важности"_cp},
    {17, "События"_cp},
    {18, "Условия событий"_cp},
    {101, "Журнал изменений"_cp},
    {208, "Код программ"_cp},
    {209, "Код мнемосхем"_cp},
    {210, "Файлы изображений и звуков"_cp},
};

constexpr TIdentMapEntry kStatusCommands[] = {{1, "УСТАНОВИТЬ"_cp}, {2, "СБРОСИТЬ"_cp}};
constexpr TIdentMapEntry kValueCommands[] = {{1, "ИМПУЛЬС"_cp}, {2, "УРОВЕНЬ"_cp}};

constexpr TIdentMapEntry kNodeTypes[] = {
    {1, "Контроллер"_cp},    {2, "АРМ Оператора"_cp}, {3, "Архивный сервер"_cp},
    {4, "Сервер данных"_cp}, {5, "Универсальный"_cp},
};

constexpr TIdentMapEntry kNodeSystems[] = {{1, "QNX4"}, {2, "Windows"}, {3, "eCos"}};

constexpr TIdentMapEntry kTaskGroups[] = {
    {0, "Начало рабочего цикла"_cp},
    {10, "Ввод данных"_cp},
    {20, "Расчет программ"_cp},
    {30, "Вывод данных"_cp},
    {40, "Обработка изменений"_cp},
    {50, "Серверы данных"_cp},
    {60, "Пользовательский интерфейс"_cp},
    {70, "Архивирование"_cp},
    {100, "Конец рабочего цикла"_cp},
};

constexpr TIdentMapEntry kTaskWaitModes[] = {
    {0, "Нет тактирования"_cp},
    {1, "Жесткое тактирование"_cp},
    {2, "Мягкое тактирование"_cp},
    {3, "Только уведомление"_cp},
};

constexpr TIdentMapEntry kTaskClasses[] = {{1, "Ввод-вывод"_cp}, {2, "Сервер данных"_cp}};

constexpr TIdentMapEntry kFormulas[] = {{0, "Нет"_cp}, {2, "y = B·x + C"_cp}, {3, "y = A·x·x + B·x + C"_cp}};
constexpr TIdentMapEntry kInverses[] = {{0, "Нет"_cp}, {1, "y = НЕ(x)"_cp}};

constexpr TIdentMapEntry kStatusBits[] = {
    {0, "Нормальное состояние"_cp},
    {1, "Нижний аварийный предел"_cp},
    {2, "Нижний предупредительный предел"_cp},
    {4, "Верхний предупредительный предел"_cp},
    {8, "Верхний аварийный предел"_cp},
    {16, "Превышение градиента"_cp},
    {32, "Максимальное или КЗ"_cp},
    {64, "Минимальное или обрыв"_cp},
    {128, "Ошибка ввода-вывода"_cp},
    {256, "Нижний технологический предел"_cp},
    {512, "Верхний технологический предел"_cp},
    {1024, "Макс. верхний аварийный предел"_cp},
    {2048, "Мин. нижний аварийный предел"_cp},
    {4096, "Ошибка конфигурации"_cp},
    {8192, "Ввод-вывода отключен"_cp},
    {32768, "Ошибка связи"_cp},
    {65536, "Маскирование параметра"_cp},
    {131072, "Недостоверное значение"_cp},
    {262144, "Имитация значения"_cp},
    {524288, "Испытательный режим"_cp},
    {1048576, "Принудительная запись"_cp},
    {2097152, "Принудительная архивация"_cp},
    {kCalibrationBit, "Калибровка параметра"_cp},
};

constexpr TIdentMapEntry kStatusBitShorts[] = {
    {0, "НОРМ"_cp},
    {1, "LL"},
    {2, "L"},
    {4, "H"},
    {8, "HH"},
    {16, "ГР"_cp},
    {32, "КЗ"_cp},
    {64, "ОБ"_cp},
    {128, "ВВ"_cp},
    {256, "NL"},
    {512, "NH"},
    {1024, "HHH"},
    {2048, "LLL"},
    {4096, "КОНФ"_cp},
    {8192, "ОТКЛ"_cp},
    {32768, "СВЗ"_cp},
    {65536, "МАСК"_cp},
    {131072, "НДСТ"_cp},
    {262144, "ИМИТ"_cp},
    {524288, "ИСП"_cp},
    {1048576, "ЗАП"_cp},
    {2097152, "АРХ"_cp},
    {kCalibrationBit, "КЛБР"_cp},
};

constexpr TIdentMapEntry kErrorBitShorts[] = {
    {1, "ГР"_cp}, {2, "КЗ"_cp}, {4, "ОБ"_cp}, {8, "ВВ"_cp}, {16, "КОНФ"_cp}, {32, "ОТКЛ"_cp},
};

constexpr TIdentMapEntry kPointKinds[] = {
    {1, "Входная"_cp},
    {2, "Выходная"_cp},
    {3, "Виртуальная"_cp},
    {4, "Диагностическая"_cp},
};

constexpr TIdentMapEntry kValueTypes[] = {
    {1, "BOOL"}, {4, "INT"}, {2, "DINT"}, {5, "REAL"}, {3, "LREAL"}, {6, "TIME"}, {7, "DATE_AND_TIME"},
};

constexpr TIdentMapEntry kBooleans[] = {{0, "FALSE"}, {1, "TRUE"}};
constexpr TIdentMapEntry kNoYes[] = {{0, "Нет"_cp}, {1, "Да"_cp}};
constexpr TIdentMapEntry kNoYes2[] = {{0, "Нет"_cp}, {2, "Да"_cp}};
constexpr TIdentMapEntry kInputScales[] = {{0, "Нет"_cp}, {1, "y = ТЕ мин. + (x - АЦП мин.)·(ТЕ/АЦП)"_cp}};
constexpr TIdentMapEntry kOutputScales[] = {{0, "Нет"_cp}, {1, "y = ЦАП мин. + (x - ТЕ мин.)·(ЦАП/ТЕ)"_cp}};
constexpr TIdentMapEntry kInverses2[] = {{0, "Нет"_cp}, {1, "y = НЕ(x)"_cp}};
constexpr TIdentMapEntry kFormulas2[] = {{0, "Нет"_cp}, {2, "y = B·x + C"_cp}, {3, "y = A·x·x + B·x + C"_cp}};
constexpr TIdentMapEntry kNone[] = {{0, "Нет"_cp}};

constexpr TIdentMapEntry kLinkScopes[] = {
    {0, "Локальный узел"_cp},
    {1, "Узлы проекта"_cp},
    {2, "Вышестоящие системы"_cp},
};

constexpr TIdentMapEntry kChannels[] = {{0, "Нет"_cp}, {1, "К1"_cp}, {2, "К2"_cp}};

constexpr TIdentMapEntry kSchemeWindowKinds[] = {
    {1, "Главное окно"_cp},
    {2, "Плавающее окно"_cp},
    {3, "Диалоговое окно"_cp},
};

constexpr TIdentMapEntry kMediaKinds[] = {{0, "Неизвестный тип"_cp}, {1, "Изображение"_cp}, {2, "Звук"_cp}};
constexpr TIdentMapEntry kUserKinds[] = {{0, "Администратор"_cp}, {1, "Обычный пользователь"_cp}};

constexpr TIdentMapEntry kUserRights[] = {
    {1, "Администрирование проекта"_cp}, {2, "Изменение конфигурации"_cp}, {4, "Настройка архивов"_cp},
    {16, "Оперативное управление"_cp},   {32, "Квитирование тревог"_cp},   {64, "Завершение работы"_cp},
};

constexpr TIdentMapEntry kEventKinds[] = {
    {1, "Системное событие"_cp},     {2, "Действие оператора"_cp}, {3, "Изменение статуса"_cp},
    {4, "Дискретное значение"_cp},   {5, "Аналоговые пределы"_cp}, {6, "Пользовательские пределы"_cp},
    {7, "Отклонение от уставки"_cp}, {8, "Скорость изменения"_cp}, {9, "Битовая маска"_cp},
};

constexpr TIdentMapEntry kConditionEventKinds[] = {
    {4, "Дискретное значение"_cp},
    {5, "Аналоговые пределы"_cp},
    {6, "Пользовательские пределы"_cp},
    {9, "Битовая маска"_cp},
};

constexpr TIdentMapEntry kConditionStates[] = {
    {1, "Возврат к норме"_cp}, {2, "Предел HHH"_cp},          {3, "Предел HH"_cp},        {4, "Предел H"_cp},
    {5, "Предел NH"_cp},       {6, "Предел LLL"_cp},          {7, "Предел LL"_cp},        {8, "Предел L"_cp},
    {9, "Предел NL"_cp},       {10, "Скорость изменения"_cp}, {11, "Значение больше"_cp}, {12, "Значение меньше"_cp},
    {13, "Значение равно"_cp}, {14, "Значение не равно"_cp},  {15, "Бит установлен"_cp},  {16, "Бит снят"_cp},
};

constexpr TIdentMapEntry kEqualStates[] = {{13, "Значение равно"_cp}, {1, "Возврат к норме"_cp}};

constexpr TIdentMapEntry kLimitStates[] = {
    {2, "Предел HHH"_cp}, {3, "Предел HH"_cp},  {4, "Предел H"_cp},        {8, "Предел L"_cp},
    {7, "Предел LL"_cp},  {6, "Предел LLL"_cp}, {1, "Возврат к норме"_cp},
};

constexpr TIdentMapEntry kCompareStates[] = {
    {11, "Значение больше"_cp},
    {12, "Значение меньше"_cp},
    {1, "Возврат к норме"_cp},
};

constexpr TIdentMapEntry kBitStates[] = {{15, "Бит установлен"_cp}, {1, "Возврат к норме"_cp}};

constexpr TIdentMapEntry kFullLimitStates[] = {
    {2, "Предел HHH"_cp}, {3, "Предел HH"_cp}, {4, "Предел H"_cp},   {5, "Предел NH"_cp},       {9, "Предел NL"_cp},
    {8, "Предел L"_cp},   {7, "Предел LL"_cp}, {6, "Предел LLL"_cp}, {1, "Возврат к норме"_cp},
};

// Severity is listed twice, as the lists of event fields have always had it.
constexpr TIdentMapEntry kEventFields[] = {
    {0, "(Нет)"_cp},
    {17, "Имя"_cp},
    {19, "Время события"_cp},
    {6, "Узел события"_cp},
    {25, "Точка"_cp},
    {23, "Сообщение"_cp},
    {22, "Уровень важности"_cp},
    {4, "Тип события"_cp},
    {24, "Условие"_cp},
    {22, "Уровень важности"_cp},
    {27, "Значение точки"_cp},
    {26, "Статус точки"_cp},
    {28, "Значение условия"_cp},
    {30, "Код квитирования"_cp},
    {29, "Единицы измерения"_cp},
    {21, "Состояние события"_cp},
    {32, "Время начала"_cp},
    {33, "Длительность"_cp},
    {31, "Кем квитировано"_cp},
    {34, "Время квитирования"_cp},
    {35, "Тревога"_cp},
    {36, "Важность"_cp},
};

}  // namespace

TIdentMap TableKindNames() {
    return kTableKinds;
}
TIdentMap StatusCommandNames() {
    return kStatusCommands;
}
TIdentMap ValueCommandNames() {
    return kValueCommands;
}
TIdentMap NodeTypeNames() {
    return kNodeTypes;
}
TIdentMap NodeSystemNames() {
    return kNodeSystems;
}
TIdentMap TaskGroupNames() {
    return kTaskGroups;
}
TIdentMap TaskWaitModeNames() {
    return kTaskWaitModes;
}
TIdentMap TaskClassNames() {
    return kTaskClasses;
}
TIdentMap FormulaNames() {
    return kFormulas;
}
TIdentMap InverseNames() {
    return kInverses;
}
TIdentMap StatusBitNames() {
    return kStatusBits;
}
TIdentMap StatusBitShortNames() {
    return kStatusBitShorts;
}
TIdentMap ErrorBitShortNames() {
    return kErrorBitShorts;
}
TIdentMap PointKindNames() {
    return kPointKinds;
}
TIdentMap ValueTypeNames() {
    return kValueTypes;
}
TIdentMap BooleanNames() {
    return kBooleans;
}
TIdentMap NoYesNames() {
    return kNoYes;
}
TIdentMap NoYes2Names() {
    return kNoYes2;
}
TIdentMap InputScaleNames() {
    return kInputScales;
}
TIdentMap OutputScaleNames() {
    return kOutputScales;
}
TIdentMap InverseNames2() {
    return kInverses2;
}
TIdentMap FormulaNames2() {
    return kFormulas2;
}
TIdentMap NoneNames() {
    return kNone;
}
TIdentMap LinkScopeNames() {
    return kLinkScopes;
}
TIdentMap ChannelNames() {
    return kChannels;
}
TIdentMap SchemeWindowKindNames() {
    return kSchemeWindowKinds;
}
TIdentMap MediaKindNames() {
    return kMediaKinds;
}
TIdentMap UserKindNames() {
    return kUserKinds;
}
TIdentMap UserRightNames() {
    return kUserRights;
}
TIdentMap EventKindNames() {
    return kEventKinds;
}
TIdentMap ConditionEventKindNames() {
    return kConditionEventKinds;
}
TIdentMap ConditionStateNames() {
    return kConditionStates;
}
TIdentMap EqualStateNames() {
    return kEqualStates;
}
TIdentMap LimitStateNames() {
    return kLimitStates;
}
TIdentMap CompareStateNames() {
    return kCompareStates;
}
TIdentMap BitStateNames() {
    return kBitStates;
}
TIdentMap FullLimitStateNames() {
    return kFullLimitStates;
}
TIdentMap EventFieldNames() {
    return kEventFields;
}

// The captions of point fields have one home, shared with the binding of variables.
TIdentMap PointFieldNames() {
    static const std::vector<TIdentMapEntry> names = [] {
        std::vector<TIdentMapEntry> entries;
        for (const TPointFieldIdent& ident : GetPointFieldIdents()) entries.push_back({ident.field, ident.caption});
        return entries;
    }();
    return names;
}

}  // namespace velmora
