#include "desktop/workbench/grids/columns/grid_columns.h"

#include <bit>
#include <cmath>
#include <stdexcept>

#include "core/format/formats.h"
#include "core/text/printf.h"
#include "core/time/time_zone.h"
#include "desktop/designer/base/design_utils.h"
#include "desktop/iec/model/language/enumerations.h"
#include "desktop/workbench/server/field_lines.h"
#include "desktop/workbench/server/record_rules.h"
#include "desktop/workbench/server/workbench_routines.h"
#include "platform/base/number_text.h"
#include "platform/base/strings.h"
#include "platform/data/errors.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

using enum CellConversion;

// ---- Vocabularies.

constexpr TIdentMapEntry kNoYes[] = {{0, "Нет"_cp}, {1, "Да"_cp}};
constexpr TIdentMapEntry kDisabledEnabled[] = {{0, "Отключено"_cp}, {1, "Включено"_cp}};
constexpr TIdentMapEntry kUserStates[] = {{0, "Отключен"_cp}, {1, "Включен"_cp}};
constexpr TIdentMapEntry kUserTypes[] = {{0, "Администратор"_cp}, {1, "Обычный пользователь"_cp}};
constexpr TIdentMapEntry kNodeTypes[] = {{1, "Контроллер"_cp},
                                         {2, "АРМ Оператора"_cp},
                                         {3, "Архивный сервер"_cp},
                                         {4, "Сервер данных"_cp},
                                         {5, "Универсальный"_cp}};
constexpr TIdentMapEntry kTaskGroups[] = {{0, "Начало рабочего цикла"_cp},
                                          {10, "Ввод данных"_cp},
                                          {20, "Расчет программ"_cp},
                                          {30, "Вывод данных"_cp},
                                          {40, "Обработка изменений"_cp},
                                          {50, "Серверы данных"_cp},
                                          {60, "Пользовательский интерфейс"_cp},
                                          {70, "Архивирование"_cp},
                                          {100, "Конец рабочего цикла"_cp}};
constexpr TIdentMapEntry kWaitModes[] = {{0, "Нет тактирования"_cp},
                                         {1, "Жесткое тактирование"_cp},
                                         {2, "Мягкое тактирование"_cp},
                                         {3, "Только уведомление"_cp}};
constexpr TIdentMapEntry kMediaTypes[] = {{0, "Неизвестный тип"_cp}, {1, "Изображение"_cp}, {2, "Звук"_cp}};
constexpr TIdentMapEntry kIoTypes[] = {
    {1, "Входная"_cp}, {2, "Выходная"_cp}, {3, "Виртуальная"_cp}, {4, "Диагностическая"_cp}};
constexpr TIdentMapEntry kDataTypes[] = {{1, "BOOL"},  {4, "INT"},  {2, "DINT"},         {5, "REAL"},
                                         {3, "LREAL"}, {6, "TIME"}, {7, "DATE_AND_TIME"}};
// Retention is 2 for yes; a stored 1 has no name.
constexpr TIdentMapEntry kRetention[] = {{0, "Нет"_cp}, {2, "Да"_cp}};
constexpr TIdentMapEntry kBooleans[] = {{0, "FALSE"}, {1, "TRUE"}};
constexpr TIdentMapEntry kInputConversions[] = {{0, "Нет"_cp}, {1, "y = ТЕ мин. + (x - АЦП мин.)·(ТЕ/АЦП)"_cp}};
constexpr TIdentMapEntry kOutputConversions[] = {{0, "Нет"_cp}, {1, "y = ЦАП мин. + (x - ТЕ мин.)·(ЦАП/ТЕ)"_cp}};
constexpr TIdentMapEntry kBoolConversions[] = {{0, "Нет"_cp}, {1, "y = НЕ(x)"_cp}};
constexpr TIdentMapEntry kCalibrations[] = {{0, "Нет"_cp}, {2, "y = B·x + C"_cp}, {3, "y = A·x·x + B·x + C"_cp}};
constexpr TIdentMapEntry kBoolCalibrations[] = {{0, "Нет"_cp}};
constexpr TIdentMapEntry kExclusiveChannels[] = {{0, "Нет"_cp}, {1, "К1"_cp}, {2, "К2"_cp}};
constexpr TIdentMapEntry kInfoLevels[] = {
    {0, "Локальный узел"_cp}, {1, "Узлы проекта"_cp}, {2, "Вышестоящие системы"_cp}};
constexpr TIdentMapEntry kFalseReasons[] = {{1, "ГР"_cp}, {2, "КЗ"_cp},    {4, "ОБ"_cp},
                                            {8, "ВВ"_cp}, {16, "КОНФ"_cp}, {32, "ОТКЛ"_cp}};
// By bit number; an empty name for a bit without one.
constexpr std::string_view kStatusBitNames[32] = {
    "LL",  "L",       "H",       "HH", "ГР"_cp,  "КЗ"_cp,   "ОБ"_cp,   "ВВ"_cp,   "NL",     "NH",     "HHH",
    "LLL", "КОНФ"_cp, "ОТКЛ"_cp, "",   "СВЗ"_cp, "МАСК"_cp, "НДСТ"_cp, "ИМИТ"_cp, "ИСП"_cp, "ЗАП"_cp, "АРХ"_cp,
    "",    "",        "",        "",   "",       "",        "",        "",        "",       "КЛБР"_cp};
constexpr TIdentMapEntry kEventTypes[] = {
    {1, "Системное событие"_cp},     {2, "Действие оператора"_cp}, {3, "Изменение статуса"_cp},
    {4, "Дискретное значение"_cp},   {5, "Аналоговые пределы"_cp}, {6, "Пользовательские пределы"_cp},
    {7, "Отклонение от уставки"_cp}, {8, "Скорость изменения"_cp}, {9, "Битовая маска"_cp}};
constexpr TIdentMapEntry kConditionTypes[] = {
    {1, "Возврат к норме"_cp}, {2, "Предел HHH"_cp},          {3, "Предел HH"_cp},        {4, "Предел H"_cp},
    {5, "Предел NH"_cp},       {6, "Предел LLL"_cp},          {7, "Предел LL"_cp},        {8, "Предел L"_cp},
    {9, "Предел NL"_cp},       {10, "Скорость изменения"_cp}, {11, "Значение больше"_cp}, {12, "Значение меньше"_cp},
    {13, "Значение равно"_cp}, {14, "Значение не равно"_cp},  {15, "Бит установлен"_cp},  {16, "Бит снят"_cp}};
constexpr std::uint32_t kOperatorStatusBits = 0x3F0000;

// ---- Column tables.

constexpr GridColumn Number(std::string_view field, bool hidden = false) {
    return {.field = field, .caption = "Номер"_cp, .width = 90, .readOnly = true, .hidden = hidden};
}
constexpr GridColumn Id(std::string_view field) {
    return {.field = field, .caption = "ИД"_cp, .width = 90, .readOnly = true, .hidden = true};
}
constexpr GridColumn Name(std::string_view field, int width, bool readOnly = false) {
    return {.field = field, .caption = "Имя"_cp, .width = width, .readOnly = readOnly};
}
constexpr GridColumn Description(int width = 400, bool readOnly = false) {
    return {.field = "DESCRIPTION", .caption = "Описание"_cp, .width = width, .readOnly = readOnly};
}
constexpr GridColumn Grants(std::string_view field = "GRANT_MASK", bool hidden = true,
                            std::string_view caption = "Пользовательские разрешения"_cp) {
    return {.field = field,
            .caption = caption,
            .width = 180,
            .hidden = hidden,
            .kind = PermissionMask,
            .keys = KeySet::Ranges};
}
constexpr GridColumn GrantLevel(bool hidden = true, int width = 180, CellConversion kind = Field) {
    return {.field = "GRANT_LEVEL", .caption = "Уровень доступа"_cp, .width = width, .hidden = hidden, .kind = kind};
}
constexpr GridColumn Pick(std::string_view field, std::string_view caption, int width, TIdentMap vocabulary,
                          bool required, bool hidden = false, CellConversion kind = Ident) {
    return {.field = field,
            .caption = caption,
            .width = width,
            .hidden = hidden,
            .style = EditStyle::PickList,
            .kind = kind,
            .vocabulary = vocabulary,
            .required = required,
            .keys = KeySet::Any,
            .pickSource = PickSource::Vocabulary};
}
constexpr GridColumn Col(std::string_view field, std::string_view caption, int width, bool readOnly = false,
                         bool hidden = false, CellConversion kind = Field, KeySet keys = KeySet::Field) {
    return {.field = field,
            .caption = caption,
            .width = width,
            .readOnly = readOnly,
            .hidden = hidden,
            .kind = kind,
            .keys = keys};
}
constexpr GridColumn Source(std::string_view field, std::string_view caption, int width, PickSource source,
                            CellConversion kind, std::string_view sortFields = {}) {
    return {.field = field,
            .caption = caption,
            .width = width,
            .style = EditStyle::PickList,
            .kind = kind,
            .keys = KeySet::Any,
            .pickSource = source,
            .sortFields = sortFields};
}

constexpr GridColumn kNodeColumns[] = {
    Number("NODE_NO"),
    Id("NODE_ID"),
    Name("NODE_NAME", 180),
    Description(),
    {.field = "NODE_TYPE",
     .caption = "Тип узла"_cp,
     .width = 120,
     .readOnly = true,
     .hidden = true,
     .kind = Ident,
     .vocabulary = kNodeTypes},
    Col("TCP_A1", "IP-адрес К1"_cp, 120),
    Col("TCP_A2", "IP-адрес К1 (резерв. линия)"_cp, 120, false, true),
    Col("TCP_B1", "IP-адрес К2"_cp, 120, false, true),
    Col("TCP_B2", "IP-адрес К2 (резерв. линия)"_cp, 120, false, true),
    Col("CYCLE_SIZE", "Рабочий цикл (мс)"_cp, 100),
    Col("ENVIRONMENT", "Параметры"_cp, 350, false, false, OptionLines),
    Grants(),
    GrantLevel(),
};

constexpr GridColumn kTaskColumns[] = {
    Number("TASK_NO"),
    Id("TASK_ID"),
    Name("TASK_NAME", 150, true),
    Description(350, true),
    [] {
        GridColumn column = Pick("GROUP_ID", "Группа"_cp, 150, kTaskGroups, true);
        column.sortFields = "GROUP_ID;GROUP_INDEX";
        return column;
    }(),
    Col("GROUP_INDEX", "Индекс в группе"_cp, 64),
    Pick("WAIT_MODE", "Режим тактирования"_cp, 120, kWaitModes, true),
    Col("WAIT_TIME", "Контрольное время (мс)"_cp, 120, false, false, NonNegative),
    Col("OPTIONS", "Параметры"_cp, 350, false, false, OptionLines),
    Grants(),
    GrantLevel(),
};

#define VELMORA_PROGRAM_COLUMNS                                                       \
    Number("PROGRAM_NO"), Id("PROGRAM_ID"), Name("PROGRAM_NAME", 150), Description(), \
        Col("SRC_LANG", "Язык программирования"_cp, 140, true, false, Language),      \
        Col("SIC_SIZE", "Размер кода (байт)"_cp, 180, true, false, CodeSize),         \
        Col("SIC_CRC32", "Контрольная сумма кода"_cp, 180, true, true, CodeChecksum)

constexpr GridColumn kProgram1Columns[] = {
    VELMORA_PROGRAM_COLUMNS,
    Source("NODE_LIST", "Исполняется на узлах"_cp, 300, PickSource::NodeNames, NodeList),
    Grants(),
    GrantLevel(),
};
constexpr GridColumn kProgram2Columns[] = {
    VELMORA_PROGRAM_COLUMNS,
    Pick("F_DISABLED", "Состояние"_cp, 140, kDisabledEnabled, true, false, InvertedFlag),
    Col("EXEC_INDEX", "Порядок исполнения"_cp, 140),
    Grants(),
    GrantLevel(),
};
#undef VELMORA_PROGRAM_COLUMNS

#define VELMORA_SCHEME_COLUMNS Number("SCHEME_NO"), Id("SCHEME_ID"), Name("SCHEME_NAME", 150), Description()
constexpr GridColumn kTemplate = Col("TEMPLATE_ID", "Шаблон"_cp, 150, true, false, TemplateName);
constexpr GridColumn kSourceSize = Col("SRC_SIZE", "Размер кода (байт)"_cp, 140, true);

constexpr GridColumn kScheme1Columns[] = {VELMORA_SCHEME_COLUMNS, kSourceSize, Grants(), GrantLevel()};
constexpr GridColumn kScheme2Columns[] = {
    VELMORA_SCHEME_COLUMNS,
    kTemplate,
    kSourceSize,
    Source("NODE_LIST", "Отображается на узлах"_cp, 300, PickSource::NodeNames, NodeList),
    Grants(),
    GrantLevel()};
constexpr GridColumn kScheme3Columns[] = {
    VELMORA_SCHEME_COLUMNS,
    kTemplate,
    kSourceSize,
    Pick("F_DISABLED", "Состояние"_cp, 140, kDisabledEnabled, true, false, InvertedFlag),
    Pick("WINDOW_TYPE", "Показывать в главном окне"_cp, 120, kNoYes, true),
    Grants(),
    GrantLevel(),
};
#undef VELMORA_SCHEME_COLUMNS

#define VELMORA_MEDIA_COLUMNS                                                   \
    Number("MEDIA_NO"), Id("MEDIA_ID"), Name("MEDIA_NAME", 180), Description(), \
        {.field = "MEDIA_TYPE",                                                 \
         .caption = "Тип мультимедиа"_cp,                                       \
         .width = 120,                                                          \
         .readOnly = true,                                                      \
         .hidden = true,                                                        \
         .kind = Ident,                                                         \
         .vocabulary = kMediaTypes},                                            \
        Col("FILE_EXT", "Формат"_cp, 120, true), Col("FILE_SIZE", "Размер (байт)"_cp, 120, true)

constexpr GridColumn kMedia1Columns[] = {
    VELMORA_MEDIA_COLUMNS,
    Source("TRANS_COLOR", "Прозрачный цвет"_cp, 120, PickSource::Colours, TransColor),
    Col("IMAGE_WIDTH", "Ширина"_cp, 80, true),
    Col("IMAGE_HEIGHT", "Высота"_cp, 80, true),
    Grants(),
    GrantLevel(),
};
constexpr GridColumn kMedia2Columns[] = {VELMORA_MEDIA_COLUMNS, Col("SOUND_LENGTH", "Длительность (сек)"_cp, 120, true),
                                         Grants(), GrantLevel()};
#undef VELMORA_MEDIA_COLUMNS

constexpr GridColumn kAggrColumns[] = {Number("AGGR_NO", true), Id("AGGR_ID"), Name("AGGR_NAME", 200), Description()};

constexpr GridColumn kArchiveColumns[] = {
    Number("ARCHIVE_NO"),
    Id("ARCHIVE_ID"),
    Name("ARCHIVE_NAME", 150),
    Description(),
    Pick("F_ACTIVE", "Текущий архив"_cp, 120, kNoYes, true, true, CurrentArchive),
    Col("DATABASE_NAME", "База данных"_cp, 400),
    Col("DRIVER_NAME", "Драйвер"_cp, 150),
    Col("PARAMS", "Параметры"_cp, 350),
    Grants(),
    GrantLevel(),
};

constexpr GridColumn kHours = Col("TIME_MASK", "Часы доступа"_cp, 180, false, false, HourMask, KeySet::Ranges);

constexpr GridColumn kUserColumns[] = {
    Number("USER_NO"),
    Id("USER_ID"),
    Name("USER_NAME", 180),
    Col("FULL_NAME", "Полное имя"_cp, 280, false, true),
    Description(),
    Pick("USER_TYPE", "Тип"_cp, 180, kUserTypes, true, true, UserTypeName),
    Pick("F_DISABLED", "Состояние"_cp, 140, kUserStates, true, true, UserState),
    Grants("GRANT_MASK_1", false, "Системные разрешения"_cp),
    Grants("GRANT_MASK_2", false),
    GrantLevel(false, 180, EmptyIsZero),
    kHours,
    Col("OPTIONS", "Параметры"_cp, 350),
};

constexpr GridColumn kGroupColumns[] = {
    Number("GROUP_NO"),
    Id("GROUP_ID"),
    Name("GROUP_NAME", 180),
    Description(),
    {.field = "GRANT_MASK_1",
     .caption = "Системные разрешения"_cp,
     .width = 180,
     .kind = GroupPermission,
     .keys = KeySet::Ranges},
    {.field = "GRANT_MASK_2",
     .caption = "Пользовательские разрешения"_cp,
     .width = 180,
     .kind = GroupPermission,
     .keys = KeySet::Ranges},
    GrantLevel(false, 100, EmptyIsZero),
    kHours,
};

constexpr GridColumn Value(std::string_view field, std::string_view caption, CellConversion kind = LimitValue,
                           int width = 90) {
    return Col(field, caption, width, false, false, kind, KeySet::Values);
}
constexpr GridColumn PercentOf(std::string_view field, std::string_view caption) {
    return Col(field, caption, 90, false, false, Percent, KeySet::Percent);
}

constexpr GridColumn kPointColumns[] = {
    Number("POINT_NO"),
    Id("POINT_ID"),
    Name("POINT_NAME", 150),
    Description(),
    Pick("IO_TYPE", "Тип ввода-вывода"_cp, 140, kIoTypes, true),
    Pick("DA_TYPE", "Тип данных"_cp, 120, kDataTypes, true),
    Pick("F_DBOPER", "Сохранение в энергонезависимой памяти"_cp, 140, kRetention, false),
    Pick("F_ARCHIVE", "Сохранение в архиве"_cp, 140, kNoYes, false),
    Source("EU_UNITS", "Единицы измерения"_cp, 100, PickSource::EuUnits, Field),
    Source("EU_FORMAT", "Формат отображения"_cp, 150, PickSource::EuFormats, Field),
    Col("HELP0", "Примечание"_cp, 350, false, true),
    Source("NODE_NAME", "Узел владелец"_cp, 150, PickSource::NodeNames, Field),
    Source("DEVICE_IN", "Устройство ввода"_cp, 450, PickSource::InputIoDevices, DevicePath),
    Source("DEVICE_OUT", "Устройство вывода"_cp, 450, PickSource::OutputIoDevices, DevicePaths),
    Source("SERVER_OUT", "Сервер данных (передача)"_cp, 450, PickSource::OutputServers, DevicePaths),
    Source("SERVER_IN", "Сервер данных (прием)"_cp, 450, PickSource::InputServers, DevicePath),
    Value("EU_MIN", "ТЕ мин."_cp, LimitValue, 80),
    Value("EU_MAX", "ТЕ макс."_cp, LimitValue, 80),
    Source("FUNC_1", "АЦП-ТЕ преобразование "_cp, 150, PickSource::Vocabulary, Conversion, "FUNC_1;DA_TYPE"),
    Source("FUNC_2", "Калибровочное преобразование"_cp, 150, PickSource::Vocabulary, Calibration, "FUNC_1;DA_TYPE"),
    Col("KA_A", "A (К1)"_cp, 90, false, false, NonNegative),
    Col("KB_A", "B (К1)"_cp, 90, false, false, NonNegative),
    Col("KC_A", "C (К1)"_cp, 90),
    Col("KA_B", "A (К2)"_cp, 90, false, true),
    Col("KB_B", "B (К2)"_cp, 90, false, true),
    Col("KC_B", "C (К2)"_cp, 90, false, true),
    Value("START_VALUE", "Начальное значение"_cp, StartValue),
    PercentOf("DEADBAND", "Зона нечувствительности"_cp),
    PercentOf("GR_LIMIT", "Скорость изменения"_cp),
    // The runtime puts ZONE_KZ above EU_MAX (short circuit) and ZONE_OB below EU_MIN (sensor break).
    PercentOf("ZONE_KZ", "Верхний метрологический предел"_cp),
    PercentOf("ZONE_OB", "Нижний метрологический предел"_cp),
    PercentOf("ZONE_AL", "Гистерезис тревоги"_cp),
    Value("LLL_LIMIT", "LLL"),
    Value("LL_LIMIT", "LL"),
    Value("L_LIMIT", "L"),
    Value("NL_LIMIT", "L норм."_cp),
    Value("NH_LIMIT", "H норм."_cp),
    Value("H_LIMIT", "H"),
    Value("HH_LIMIT", "HH"),
    Value("HHH_LIMIT", "HHH"),
    Pick("F_AB_REPL", "Репликация значений К1-К2"_cp, 100, kNoYes, false, true),
    Pick("F_AB_COMPARE", "Контроль расхождения значений К1-К2"_cp, 100, kNoYes, false, true),
    Pick("F_AB_CHECK", "Запрет переключения К1-К2 при расхождении"_cp, 100, kNoYes, false, true),
    Pick("F_AB_MONO", "Монопольная точка К1-К2"_cp, 100, kExclusiveChannels, false, true),
    Col("STAT_FALSE_SET", "Причина установки недостоверности"_cp, 180, false, false, FalseStatus, KeySet::Any),
    Col("STAT_CONTROL", "Биты статуса, доступные оператору"_cp, 180, false, false, StatusControl, KeySet::Any),
    Pick("INFO_LEVEL", "Уровень передачи сигнала"_cp, 180, kInfoLevels, true),
    Grants("GRANT_MASK", false),
    GrantLevel(false),
};

constexpr GridColumn Chooser(std::string_view field, std::string_view caption, CellConversion kind = PointName) {
    return {.field = field,
            .caption = caption,
            .width = 150,
            .style = EditStyle::Ellipsis,
            .kind = kind,
            .keys = KeySet::Any};
}

constexpr GridColumn kEventColumns[] = {
    Number("EVENT_NO"),
    Id("EVENT_ID"),
    Name("EVENT_NAME", 150),
    Col("DESCRIPTION", "Описание"_cp, 400, false, true),
    Col("HELP0", "Примечание"_cp, 350, false, true),
    {.field = "EVENT_TYPE",
     .caption = "Тип события"_cp,
     .width = 160,
     .readOnly = true,
     .kind = Ident,
     .vocabulary = kEventTypes},
    Source("NODE_NAME", "Узел владелец"_cp, 150, PickSource::NodeNames, Field),
    Chooser("SOURCE_POINT_NAME", "Точка события"_cp),
    Col("BASE_TEXT", "Общий текст сообщений"_cp, 400),
    Source("SOUND_NAME", "Общий звук"_cp, 150, PickSource::SoundNames, Field),
    Col("DEADBAND", "Гистерезис"_cp, 100, false, false, Field, KeySet::Percent),
    Col("ACTIVATE_DELAY", "Задержка включения (мс)"_cp, 100, false, true),
    Pick("F_ARCHIVE", "Сохранение в архиве"_cp, 140, kNoYes, false),
    Pick("F_AB_MONO", "Монопольное событие К1-К2"_cp, 140, kExclusiveChannels, false, true),
    Chooser("STATE_POINT_NAME", "Точка состояния"_cp),
    Pick("INFO_LEVEL", "Уровень передачи события"_cp, 180, kInfoLevels, true, true),
    Grants(),
    GrantLevel(),
};

constexpr GridColumn kConditionColumns[] = {
    Number("CONDITION_NO"),
    Id("CONDITION_ID"),
    Chooser("SOURCE_POINT_NAME", "Точка условия"_cp, ConditionPoint),
    {.field = "CONDITION_TYPE",
     .caption = "Условие"_cp,
     .width = 160,
     .readOnly = true,
     .kind = Ident,
     .vocabulary = kConditionTypes},
    Col("LIMIT_VALUE", "Значение условия"_cp, 100, false, false, ConditionValue),
    Col("MSG_TEXT", "Текст сообщения"_cp, 400),
    Source("SEVERITY", "Важность"_cp, 120, PickSource::Severities, SeverityName),
    Col("SEVERITY", "Уровень важности"_cp, 120),
    Pick("F_ACK_REQUIRED", "Требовать квитирования"_cp, 140, kNoYes, false),
    Source("SOUND_NAME", "Звук условия"_cp, 150, PickSource::SoundNames, Field),
    Col("CONDITION_INDEX", "Порядок вычисления"_cp, 100, false, false, ConditionOrder),
    Chooser("STATE_POINT_NAME", "Точка состояния"_cp),
};

constexpr std::string_view kSchemeFailure = "Не удается изменить параметры мнемосхемы:\r\r%s"_cp;
constexpr std::string_view kMediaFailure = "Не удается изменить параметры мультимедиа файла:\r\r%s"_cp;

constexpr GridFrameTable Programs(std::string_view page, std::string_view grid, std::span<const GridColumn> columns,
                                  std::string_view index) {
    return {page,
            grid,
            "PROGRAM_ID",
            "PROGRAM_NAME",
            "PROGRAM_NO",
            index,
            0,
            151,
            "Не удается изменить параметры программы:\r\r%s"_cp,
            FailureBy::Fixed,
            WriteBack::Programs,
            columns};
}
constexpr GridFrameTable Schemes(std::string_view page, std::string_view grid, std::span<const GridColumn> columns) {
    return {page, grid, "SCHEME_ID",    "SCHEME_NAME",         "SCHEME_NO",        {},
            0,    161,  kSchemeFailure, FailureBy::SchemeType, WriteBack::Schemes, columns};
}
constexpr GridFrameTable Media(std::string_view page, std::string_view grid, std::span<const GridColumn> columns) {
    return {page, grid, "MEDIA_ID",    "MEDIA_NAME",         "MEDIA_NO",        {},
            0,    171,  kMediaFailure, FailureBy::MediaType, WriteBack::Common, columns};
}

// In the order of GridFrame.
constexpr GridFrameTable kFrames[kGridFrameCount] = {
    {"Nodes",
     "NodesGrid",
     "NODE_ID",
     "NODE_NAME",
     "NODE_NO",
     {},
     0,
     111,
     "Не удается изменить параметры узла:\r\r%s"_cp,
     FailureBy::Fixed,
     WriteBack::Common,
     kNodeColumns},
    {"Tasks", "TasksGrid", "TASK_ID", "TASK_NAME", "TASK_NO", "GROUP_ID;GROUP_INDEX", 0, 121,
     "Не удается изменить параметры задачи:\r\r%s"_cp, FailureBy::Fixed, WriteBack::Common, kTaskColumns},
    {"Points",
     "PointsGrid",
     "POINT_ID",
     "POINT_NAME",
     "POINT_NO",
     {},
     30,
     141,
     "Не удается изменить параметры точки:\r\r%s"_cp,
     FailureBy::Fixed,
     WriteBack::Points,
     kPointColumns},
    Programs("Programs1", "ProgramsGrid1", kProgram1Columns, {}),
    Programs("Programs2", "ProgramsGrid2", kProgram2Columns, "EXEC_INDEX"),
    Schemes("Schemes1", "SchemesGrid1", kScheme1Columns),
    Schemes("Schemes2", "SchemesGrid2", kScheme2Columns),
    Schemes("Schemes3", "SchemesGrid3", kScheme3Columns),
    Media("Media1", "ImagesGrid", kMedia1Columns),
    Media("Media2", "SoundsGrid", kMedia2Columns),
    {"Aggrs",
     "AggrsGrid",
     "AGGR_ID",
     "AGGR_NAME",
     "AGGR_NO",
     {},
     0,
     181,
     "Не удается изменить параметры папки:\r\r%s"_cp,
     FailureBy::Fixed,
     WriteBack::Common,
     kAggrColumns},
    {"Archives",
     "ArchivesGrid",
     "ARCHIVE_ID",
     "ARCHIVE_NAME",
     "ARCHIVE_NO",
     {},
     0,
     191,
     "Не удается изменить параметры архива:\r\r%s"_cp,
     FailureBy::Fixed,
     WriteBack::Archives,
     kArchiveColumns},
    {"Users",
     "UsersGrid",
     "USER_ID",
     "USER_NAME",
     "USER_NO",
     {},
     0,
     201,
     "Не удается изменить параметры пользователя:\r\r%s"_cp,
     FailureBy::Fixed,
     WriteBack::Common,
     kUserColumns},
    {"Groups",
     "GroupsGrid",
     "GROUP_ID",
     "GROUP_NAME",
     "GROUP_NO",
     {},
     0,
     211,
     "Не удается изменить параметры группы:\r\r%s"_cp,
     FailureBy::Fixed,
     WriteBack::Common,
     kGroupColumns},
    {"Events",
     "EventsGrid",
     "EVENT_ID",
     "EVENT_NAME",
     "EVENT_NO",
     {},
     51,
     221,
     "Не удается изменить параметры события:\r\r%s"_cp,
     FailureBy::Fixed,
     WriteBack::Events,
     kEventColumns},
    {"Conditions",
     "ConditionsGrid",
     "CONDITION_ID",
     {},
     "CONDITION_NO",
     "CONDITION_INDEX",
     52,
     231,
     "Не удается изменить параметры условия:\r\r%s"_cp,
     FailureBy::Fixed,
     WriteBack::Conditions,
     kConditionColumns},
};

// ---- Helpers.

constexpr std::int32_t kBool = 1, kTime = 6, kDateAndTime = 7, kOutput = 2;

bool IsNumeric(std::int32_t daType) {
    return daType >= 2 && daType <= 5;
}

std::int32_t IntOf(const CellRow& row, std::string_view field) {
    return row.IsNull(field) ? 0 : static_cast<std::int32_t>(std::lround(row.Number(field)));
}

std::vector<std::string> NamesOf(TIdentMap map) {
    std::vector<std::string> names;
    for (const TIdentMapEntry& entry : map) names.emplace_back(entry.name);
    return names;
}

std::optional<TIdentMap> ConversionsOf(const CellRow& row) {
    const std::int32_t daType = IntOf(row, "DA_TYPE");
    if (daType == kBool) return TIdentMap{kBoolConversions};
    if (!IsNumeric(daType)) return std::nullopt;
    return IntOf(row, "IO_TYPE") == kOutput ? TIdentMap{kOutputConversions} : TIdentMap{kInputConversions};
}

std::optional<TIdentMap> CalibrationsOf(const CellRow& row) {
    const std::int32_t daType = IntOf(row, "DA_TYPE");
    if (daType == kBool) return TIdentMap{kBoolCalibrations};
    if (IsNumeric(daType)) return TIdentMap{kCalibrations};
    return std::nullopt;
}

std::optional<TIdentMap> ListOf(const GridColumn& column, const CellRow& row) {
    if (column.kind == Conversion) return ConversionsOf(row);
    if (column.kind == Calibration) return CalibrationsOf(row);
    if (column.vocabulary.empty()) return std::nullopt;
    return column.vocabulary;
}

// The project's zone; nullopt for the workstation's.
std::optional<TzRecord> ProjectZone(CellLookups& lookups) {
    try {
        const std::optional<std::string> text = lookups.ProjectTimeZone();
        if (!text || text->empty()) return std::nullopt;
        return TzStrToTimeZone(*text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

double UtcToProject(double utc, const std::optional<TzRecord>& zone) {
    return zone ? DtUtcTimeToTzTime(utc, *zone) : DtUtcTimeToLocalTime(utc);
}
double ProjectToUtc(double local, const std::optional<TzRecord>& zone) {
    return zone ? DtTzTimeToUtcTime(local, *zone) : DtLocalTimeToUtcTime(local);
}

std::string NumberText(double value) {
    if (value == std::floor(value) && std::fabs(value) < 1e15) return std::to_string(static_cast<std::int64_t>(value));
    return FloatToStr(value);
}

const GridColumn& At(const GridFrameTable& table, int column) {
    if (column < 0 || column >= static_cast<int>(table.columns.size())) throw std::out_of_range{"grid column"};
    return table.columns[static_cast<std::size_t>(column)];
}

constexpr std::int32_t kReturnToNormal = 1, kAnalogLimits = 5;

bool IsBitTest(const CellRow& row) {
    const std::int32_t type = IntOf(row, "CONDITION_TYPE");
    return type == 15 || type == 16;
}

// Decimal, or hexadecimal after "$" or "0x".
std::optional<std::int64_t> IntegerText(std::string_view text) {
    text = Trim(text);
    int base = 10;
    if (text.starts_with('$')) {
        text.remove_prefix(1);
        base = 16;
    } else if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    bool negative = false;
    std::size_t at = 0;
    if (base == 10 && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        at = 1;
    }
    if (at == text.size()) return std::nullopt;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return std::nullopt;
        value = value * base + digit;
        if (value > 0xFFFFFFFFll) return std::nullopt;
    }
    return negative ? -value : value;
}

bool BuiltInUser(const CellRow& row) {
    const std::int32_t number = IntOf(row, "USER_NO");
    return number == 1 || number == 2;
}
bool AdminUser(const CellRow& row) {
    return !row.IsNull("USER_TYPE") && IntOf(row, "USER_TYPE") == 0;
}

bool CodeIsCurrent(const CellRow& row) {
    return row.Number("SRC_BUILD") == row.Number("SIC_BUILD");
}

// A text that fills its field may have been cut.
bool MayBeCut(const CellRow& row, std::string_view field, int slack) {
    const int size = row.Size(field);
    return size > 0 && static_cast<int>(row.Text(field).size()) >= size - slack;
}

template <class Lookup>
std::optional<std::string> Guarded(Lookup&& lookup) {
    try {
        return lookup();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string JoinedNames(std::span<const std::uint32_t> bits) {
    std::string names;
    for (const std::uint32_t bit : bits) {
        if (!names.empty()) names += ';';
        names += kStatusBitNames[std::countr_zero(bit)];
    }
    return names;
}

[[noreturn]] void BadStatusBit(std::string_view item, std::string_view displayName, const std::string& allowed) {
    throw EDataSetError{Format("\"%s\" - недопустимый бит статуса для поля \"%s\". Допустимые значения: %s"_cp, item,
                               displayName, allowed)};
}

std::string StartValueText(const CellRow& row, CellLookups& lookups) {
    const double value = row.Number("START_VALUE");
    switch (IntOf(row, "DA_TYPE")) {
        case kBool: return IntToIdentStr(static_cast<std::int32_t>(std::lround(value)), kBooleans);
        case kTime: return FmtTimeToStr("c", value);
        case kDateAndTime: return FmtDateTimeToStr("c", UtcToProject(value, ProjectZone(lookups)));
        default: return row.Text("START_VALUE");
    }
}

std::string StartValueToStored(std::string_view text, const CellRow& row, CellLookups& lookups,
                               std::string_view displayName) {
    if (text.empty()) return {};
    switch (IntOf(row, "DA_TYPE")) {
        case kBool: {
            if (const std::optional<std::int32_t> value = LookupIdent(Trim(text), kBooleans))
                return std::to_string(*value);
            if (const std::optional<std::int64_t> number = TryStrToInt64(Trim(text))) return std::to_string(*number);
            throw EDataSetError{Format("\"%s\" - недопустимое BOOLEAN значение для поля \"%s\""_cp, text, displayName)};
        }
        case kTime: {
            int error = 0;
            const double milliseconds = TmStrToTime(text, &error);
            if (error != 0) {
                throw EDataSetError{
                    Format("\"%s\" - недопустимое TIME значение для поля \"%s\""_cp, text, displayName)};
            }
            return NumberText(milliseconds);
        }
        case kDateAndTime: {
            int error = 0;
            const double local = DtStrToDateTime(text, &error);
            if (error != 0) {
                throw EDataSetError{
                    Format("\"%s\" - недопустимое DATE_TIME значение для поля \"%s\""_cp, text, displayName)};
            }
            return FloatToStr(ProjectToUtc(local, ProjectZone(lookups)));
        }
        default: return std::string{text};
    }
}

}  // namespace

const GridFrameTable& FrameTable(GridFrame frame) {
    return kFrames[static_cast<int>(frame)];
}

std::span<const GridFrameTable> AllFrameTables() {
    return kFrames;
}

int ColumnOf(const GridFrameTable& table, std::string_view field) {
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (table.columns[i].field == field) return static_cast<int>(i);
    }
    return -1;
}

std::string_view FailureMessage(const GridFrameTable& table, std::int32_t recordType) {
    switch (table.failureBy) {
        case FailureBy::SchemeType:
            return recordType == 1 ? std::string_view{"Не удается изменить параметры шаблона мнемосхемы:\r\r%s"_cp}
                                   : kSchemeFailure;
        case FailureBy::MediaType:
            if (recordType == 1) return "Не удается изменить параметры изображения:\r\r%s"_cp;
            if (recordType == 2) return "Не удается изменить параметры звука:\r\r%s"_cp;
            return kMediaFailure;
        case FailureBy::Fixed: break;
    }
    return table.failureMessage;
}

// ---- Conversions.

std::string InvertedFlagText(std::int32_t stored, TIdentMap map) {
    return IntToIdentStr(1 - stored, map);
}

std::int32_t InvertedFlagValue(std::string_view displayName, std::string_view text, TIdentMap map) {
    return 1 - IdentToFieldValue(displayName, text, map, true);
}

std::string HourMaskText(std::int32_t mask) {
    return FormatNumberRanges(mask, 0);
}

std::int32_t HourTextToMask(std::string_view text) {
    std::string item;
    const std::int32_t mask = ParseNumberRanges(text, 0, 23, 0, item);
    if (mask == kBadNumber) {
        throw EDataSetError{
            Format("\"%s\" - недопустимый номер часа. Допустимы номера от 0 до 23 включительно"_cp, item)};
    }
    if (mask == kBadNumberRange) throw EDataSetError{Format("\"%s\" - недопустимый диапазон часов"_cp, item)};
    return mask;
}

std::int32_t GroupPermissionTextToMask(std::string_view text) {
    std::string item;
    const std::int32_t mask = ParseNumberRanges(text, 1, 15, 1, item);
    if (mask == kBadNumber) {
        throw EDataSetError{
            Format("\"%s\" - недопустимый номер разрешения. Допустимы номера от 1 до 15 включительно"_cp, item)};
    }
    if (mask == kBadNumberRange) {
        throw EDataSetError{Format("\"%s\" - недопустимый диапазон номеров разрешений"_cp, item)};
    }
    return mask;
}

std::string FalseStatusText(std::int32_t mask) {
    std::string text;
    for (const TIdentMapEntry& reason : kFalseReasons) {
        if ((mask & reason.value) == 0) continue;
        if (!text.empty()) text += ';';
        text += reason.name;
    }
    return text;
}

std::int32_t FalseStatusTextToMask(std::string_view displayName, std::string_view text) {
    std::int32_t mask = 0;
    for (const std::string& item : SplitSemicolonList(text)) {
        const std::string_view name = Trim(item);
        const std::optional<std::int32_t> value = LookupIdent(name, kFalseReasons);
        if (!value) {
            static constexpr std::uint32_t kAllowed[] = {0x10, 0x20, 0x40, 0x80, 0x1000, 0x2000};
            BadStatusBit(name, displayName, JoinedNames(kAllowed));
        }
        mask |= *value;
    }
    return mask;
}

std::string StatusControlText(std::int32_t mask) {
    std::string text;
    bool first = true;
    for (int bit = 0; bit < 32; ++bit) {
        if ((static_cast<std::uint32_t>(mask) & (1u << bit)) == 0) continue;
        if (!first) text += ';';
        first = false;
        text += kStatusBitNames[bit];
    }
    return text;
}

std::int32_t StatusControlTextToMask(std::string_view displayName, std::string_view text) {
    std::uint32_t mask = 0;
    for (const std::string& item : SplitSemicolonList(text)) {
        int found = -1;
        for (int bit = 0; bit < 32 && found < 0; ++bit) {
            if (!kStatusBitNames[bit].empty() && EqualsNoCase(kStatusBitNames[bit], item)) found = bit;
        }
        if (found < 0 || (kOperatorStatusBits & (1u << found)) == 0) {
            static constexpr std::uint32_t kAllowed[] = {0x10000, 0x20000, 0x40000, 0x80000, 0x100000, 0x200000};
            BadStatusBit(item, displayName, JoinedNames(kAllowed));
        }
        mask |= 1u << found;
    }
    return static_cast<std::int32_t>(mask);
}

std::string TransColorText(std::int32_t value) {
    if (value == kNoTransparency) return "Не использовать прозрачность"_cp;
    if (value == kAutoTransparency) return "Автоматический выбор"_cp;
    return ColorToStringEx(TColor{value});
}

std::int32_t TransColorFromText(std::string_view text) {
    const std::string_view trimmed = Trim(text);
    if (EqualsNoCase(trimmed, "Не использовать прозрачность"_cp)) return kNoTransparency;
    if (EqualsNoCase(trimmed, "Автоматический выбор"_cp)) return kAutoTransparency;
    try {
        return static_cast<std::int32_t>(StringToColorEx(trimmed));
    } catch (const std::exception& error) {
        throw EDataSetError{error.what()};
    }
}

std::string DisableAdministratorQuestion() {
    return std::string{"Вы собираетесь отключить учетную запись администратора. "_cp} +
           "Убедитесь, что в проекте активна как минимум еще одна учетная запись администратора, и что вы помните ее "
           "пароль.\r\rПродолжить?"_cp;
}

// ---- By column.

std::optional<std::string> CellText(const GridFrameTable& table, int column, const CellRow& row, CellLookups& lookups) {
    if (column < 0 || column >= static_cast<int>(table.columns.size())) return std::nullopt;
    const GridColumn& spec = table.columns[column];
    const std::string_view field = spec.field;
    const auto adminText = [&](std::string_view text) -> std::optional<std::string> {
        if (table.page == "Users" && AdminUser(row)) return std::string{text};
        return std::nullopt;
    };
    switch (spec.kind) {
        case Field:
        case NonNegative:
        case EmptyIsZero:
            if (field == "GRANT_LEVEL") return adminText("Полный доступ"_cp);
            return std::nullopt;
        case OptionLines: return JoinSemicolonText(row.Text(field));
        case UserTypeName:
            if (row.IsNull(field)) return std::nullopt;
            return IntToIdentStr(IntOf(row, field), spec.vocabulary);
        case Ident:
        case CurrentArchive:
            // An unset flag is off, as the nodes take it; a code without a value for 0 shows nothing.
            if (row.IsNull(field) && !IntToIdent(0, spec.vocabulary)) return std::nullopt;
            return IntToIdentStr(IntOf(row, field), spec.vocabulary);
        case InvertedFlag:
        case UserState: return InvertedFlagText(IntOf(row, field), spec.vocabulary);
        case PermissionMask:
            if (auto text = adminText("Полный доступ"_cp)) return text;
            return FormatNumberRanges(IntOf(row, field), 1);
        case GroupPermission: return FormatNumberRanges(IntOf(row, field), 1);
        case HourMask:
            if (auto text = adminText("Круглосуточно"_cp)) return text;
            return HourMaskText(IntOf(row, field));
        case Percent:
            if (row.IsNull(field)) return std::string{};
            if (const double value = row.Number(field); value > 0) return NumberText(value) + "%";
            return NumberText(std::fabs(row.Number(field)));
        case FalseStatus: return FalseStatusText(IntOf(row, field));
        case StatusControl: return StatusControlText(IntOf(row, field));
        case StartValue:
            if (row.IsNull(field)) return std::nullopt;
            return StartValueText(row, lookups);
        case LimitValue:
            if (row.IsNull(field) || IntOf(row, "DA_TYPE") != kTime) return std::nullopt;
            return FmtTimeToStr("c", row.Number(field));
        case Conversion:
        case Calibration: {
            const std::optional<TIdentMap> map = ListOf(spec, row);
            if (!map || row.IsNull(field)) return std::nullopt;
            return IntToIdentStr(IntOf(row, field), *map);
        }
        case Language: return LangTypeToStr(static_cast<IecLangType>(IntOf(row, field)));
        case CodeSize:
            if (!CodeIsCurrent(row)) return std::string{"Требуется компиляция"_cp};
            return FloatToGrouped(row.Number(field), 0);
        case CodeChecksum:
            if (!CodeIsCurrent(row)) return std::string{"Требуется компиляция"_cp};
            return IntToHex(static_cast<std::uint32_t>(static_cast<std::int64_t>(row.Number(field))), 8);
        case NodeList:
            if (!MayBeCut(row, field, 0)) return std::nullopt;
            return Guarded([&] {
                const std::int32_t id = IntOf(row, table.idField);
                return table.writeBack == WriteBack::Programs ? lookups.ProgramNodeNames(id)
                                                              : lookups.SchemeNodeNames(id);
            });
        case DevicePath:
            if (!MayBeCut(row, field, 1)) return std::nullopt;
            return Guarded([&] { return lookups.DevicePath(IntOf(row, "DEVICE_ID"), field == "DEVICE_IN" ? 1 : 2); });
        case DevicePaths:
            if (!MayBeCut(row, field, 1)) return std::nullopt;
            return Guarded(
                [&] { return lookups.PointDevicePaths(IntOf(row, "POINT_ID"), field == "DEVICE_OUT" ? 1 : 2); });
        case TemplateName:
            if (row.IsNull(field)) return std::nullopt;
            return Guarded([&] { return lookups.SchemeName(IntOf(row, field)); });
        case TransColor:
            if (row.IsNull(field)) return std::nullopt;
            return TransColorText(IntOf(row, field));
        case PointName: return std::nullopt;
        case ConditionPoint:
            if (!row.IsNull("SOURCE_POINT_ID")) return std::nullopt;
            return Guarded([&]() -> std::optional<std::string> {
                const std::optional<CellLookups::EventFacts> event = lookups.EventOf(IntOf(row, "EVENT_ID"));
                if (!event || !event->sourcePoint) return std::string{};
                return lookups.PointName(*event->sourcePoint);
            });
        case ConditionValue:
            if (IntOf(row, "CONDITION_TYPE") == kReturnToNormal) return std::string{};
            if (IsBitTest(row) && !row.IsNull(field)) {
                return "0x" + IntToHex(static_cast<std::uint32_t>(static_cast<std::int64_t>(row.Number(field))), 8);
            }
            return std::nullopt;
        case ConditionOrder:
            if (IntOf(row, "CONDITION_TYPE") == kReturnToNormal) return std::string{};
            return std::nullopt;
        case SeverityName:
            if (row.IsNull(field)) return std::nullopt;
            return Guarded([&] { return lookups.SeverityName(IntOf(row, field)); });
    }
    return std::nullopt;
}

std::vector<std::string> VocabularyList(const GridFrameTable& table, int column, const CellRow& row) {
    if (column < 0 || column >= static_cast<int>(table.columns.size())) return {};
    const GridColumn& spec = table.columns[column];
    if (spec.kind == TransColor) {
        std::vector<std::string> names;
        EnumStandardColorNames([&](const std::string& name) { names.push_back(name); });
        names.emplace_back("Автоматический выбор"_cp);
        names.emplace_back("Не использовать прозрачность"_cp);
        names.emplace_back("Другой..."_cp);
        return names;
    }
    if (spec.pickSource != PickSource::Vocabulary) return {};
    const std::optional<TIdentMap> map = ListOf(spec, row);
    return map ? NamesOf(*map) : std::vector<std::string>{};
}

StoredText EditToFieldText(const GridFrameTable& table, int column, std::string_view text, const CellRow& row,
                           CellLookups& lookups, std::string_view displayName) {
    const GridColumn& spec = At(table, column);
    const auto number = [](std::int64_t value) { return StoredText{std::to_string(value), std::nullopt}; };
    switch (spec.kind) {
        case Ident:
        case UserTypeName:
        case CurrentArchive: return number(IdentToFieldValue(displayName, text, spec.vocabulary, spec.required));
        case InvertedFlag:
        case UserState: return number(InvertedFlagValue(displayName, text, spec.vocabulary));
        case PermissionMask: return number(PermissionTextToMask(text));
        case GroupPermission: return number(GroupPermissionTextToMask(text));
        case HourMask: return number(HourTextToMask(text));
        case OptionLines: return {SplitSemicolonText(text), std::nullopt};
        case EmptyIsZero: return {Trim(text).empty() ? std::string{"0"} : std::string{text}, std::nullopt};
        case FalseStatus: {
            const std::int32_t mask = FalseStatusTextToMask(displayName, text);
            return {std::to_string(mask), mask};
        }
        case StatusControl: return number(StatusControlTextToMask(displayName, text));
        case StartValue: return {StartValueToStored(text, row, lookups, displayName), std::nullopt};
        case LimitValue:
            if (IntOf(row, "DA_TYPE") == kTime && !Trim(text).empty()) {
                int error = 0;
                const double milliseconds = TmStrToTime(text, &error);
                if (error != 0) {
                    throw EDataSetError{
                        Format("\"%s\" - недопустимое TIME значение для поля \"%s\""_cp, text, displayName)};
                }
                return {NumberText(milliseconds), std::nullopt};
            }
            return {std::string{text}, std::nullopt};
        case Conversion:
        case Calibration:
            if (const std::optional<TIdentMap> map = ListOf(spec, row)) {
                return number(IdentToFieldValue(displayName, text, *map, false));
            }
            return {std::string{text}, std::nullopt};
        case TransColor: return number(TransColorFromText(text));
        case ConditionValue:
            if (const std::optional<std::int64_t> value = IntegerText(text)) return number(*value);
            return {std::string{text}, std::nullopt};
        case SeverityName: {
            const std::optional<std::int32_t> found = lookups.FindSeverity(Trim(text));
            if (!found) return {std::string{text}, std::nullopt};
            if (!row.IsNull(spec.field)) {
                const std::int32_t current = IntOf(row, spec.field);
                const std::optional<std::string> currentName = lookups.SeverityName(current);
                if (currentName && EqualsNoCase(*currentName, Trim(text))) return number(current);
            }
            return number(*found);
        }
        case PointName:
        case ConditionPoint:
        case ConditionOrder:
        case Percent:  // FieldRuleText
        case NonNegative:
        case Field:
        case Language:
        case CodeSize:
        case CodeChecksum:
        case NodeList:
        case DevicePath:
        case DevicePaths:
        case TemplateName: break;
    }
    return {std::string{text}, std::nullopt};
}

std::string FieldRuleText(const GridFrameTable& table, int column, const TField& field, std::string_view text) {
    switch (At(table, column).kind) {
        case Percent: return TextToPercentValue(field, text);
        case NonNegative: CheckNonNegativeFieldText(field, text); break;
        default: break;
    }
    return std::string{text};
}

bool CellInherited(const GridFrameTable& table, int column, const CellRow& row) {
    return At(table, column).kind == ConditionPoint && row.IsNull("SOURCE_POINT_ID");
}

bool CellReadOnly(const GridFrameTable& table, int column, const CellRow& row, CellLookups& lookups) {
    const GridColumn& spec = At(table, column);
    if (spec.readOnly) return true;
    if (table.writeBack == WriteBack::Conditions) {
        const bool valueOrOrder = spec.kind == ConditionValue || spec.kind == ConditionOrder;
        if ((valueOrOrder || spec.kind == ConditionPoint) && IntOf(row, "CONDITION_TYPE") == kReturnToNormal) {
            return true;
        }
        if (spec.kind != ConditionValue || !row.IsNull("SOURCE_POINT_ID")) return false;
        try {
            const std::optional<CellLookups::EventFacts> event = lookups.EventOf(IntOf(row, "EVENT_ID"));
            return event && event->eventType == kAnalogLimits && !event->sourcePoint;
        } catch (const std::exception&) {
            return false;
        }
    }
    if (table.page != "Users") return false;
    if ((column == 2 || column == 4 || column == 5) && BuiltInUser(row)) return true;
    return column >= 7 && column <= 10 && AdminUser(row);
}

bool CellPlain(const GridFrameTable& table, int column, const CellRow& row) {
    return At(table, column).kind == UserTypeName && BuiltInUser(row);
}

bool CellAcceptsKey(const GridFrameTable& table, int column, char key, char timeSeparator, char dateSeparator) {
    switch (At(table, column).keys) {
        case KeySet::Field: return false;
        case KeySet::Any: return true;
        case KeySet::Ranges: return key == ' ' || key == '-' || key == ';';
        case KeySet::Percent: return key == '%';
        case KeySet::Values: {
            const char upper = ToUpper(key);
            return key == ' ' || key == timeSeparator || key == dateSeparator ||
                   std::string_view{"AEFLRSTU"}.find(upper) != std::string_view::npos;
        }
    }
    return false;
}

RowImage FrameRowImage(const GridFrameTable& table, const CellRow& row, bool belowNode) {
    const auto flagOverlay = [&](std::string_view field, int overlay) { return IntOf(row, field) != 0 ? overlay : 0; };
    const std::string_view page = table.page;
    if (page == "Nodes") {
        const std::int32_t type = IntOf(row, "NODE_TYPE");
        return {type >= 1 && type <= 5 ? 61 + type : 15, -1};
    }
    if (page == "Tasks") return {71, -1};
    if (page == "Points") {
        const std::int32_t daType = IntOf(row, "DA_TYPE");
        int base = 37;
        if (daType == 2 || daType == 4) base = 41;
        if (daType == 3 || daType == 5) base = 45;
        if (daType == kTime || daType == kDateAndTime) base = 49;
        const int image = daType >= 1 && daType <= 7 ? IntOf(row, "IO_TYPE") + base : 37;
        return {image, belowNode ? 0 : -1};
    }
    if (table.writeBack == WriteBack::Programs) {
        const std::int32_t language = IntOf(row, "SRC_LANG");
        const int image = language == 3 || language == 5 ? 55 : 15;
        return {image, page == "Programs2" ? flagOverlay("F_DISABLED", 1) : -1};
    }
    if (table.writeBack == WriteBack::Schemes) {
        const std::int32_t type = IntOf(row, "SCHEME_TYPE");
        const int image = type == 0 ? 57 : type == 1 ? 58 : 15;
        return {image, page == "Schemes3" ? flagOverlay("F_DISABLED", 1) : -1};
    }
    if (table.failureBy == FailureBy::MediaType) {
        const std::int32_t type = IntOf(row, "MEDIA_TYPE");
        return {type == 1 ? 24 : type == 2 ? 26 : 15, -1};
    }
    if (page == "Aggrs") return {60, -1};
    if (page == "Archives") return {73, IntOf(row, "F_ACTIVE") != 0 ? 2 : -1};
    if (page == "Users") return {32, flagOverlay("F_DISABLED", 1)};
    if (page == "Groups") return {34, -1};
    if (page == "Events") return {76, belowNode ? 0 : -1};
    if (page == "Conditions") return {77, -1};
    return {};
}

}  // namespace velmora
