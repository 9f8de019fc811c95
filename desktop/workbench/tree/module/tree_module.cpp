#include "desktop/workbench/tree/module/tree_module.h"

#include <algorithm>
#include <set>

#include "desktop/workbench/server/server_module.h"
#include "platform/base/collation.h"
#include "platform/base/exception_handler.h"
#include "platform/data/field.h"
#include "platform/os/cp1251.h"

namespace velmora {

// Actions.

void TTreeAction::Update(ITreeCommandTarget* target) {
    if (target != nullptr && HandlesTarget(*target)) {
        UpdateTarget(*target);
    } else if (!OnExecute && DisableIfNoHandler) {
        Enabled = false;
    }
}

bool TTreeAction::Execute(ITreeCommandTarget* target) {
    Update(target);
    if (!Enabled || !Visible) return false;
    if (target != nullptr && HandlesTarget(*target)) {
        ExecuteTarget(*target);
        return true;
    }
    if (OnExecute) {
        OnExecute(*this);
        return true;
    }
    return false;
}

namespace {

CaselessMap<TreeActionClass>& ActionClasses() {
    static CaselessMap<TreeActionClass> classes;
    return classes;
}

}  // namespace

void RegisterTreeActionClass(std::string_view className, TreeActionClass make) {
    ActionClasses()[std::string{className}] = std::move(make);
}

std::unique_ptr<TTreeAction> CreateTreeAction(std::string_view className) {
    const auto found = ActionClasses().find(std::string{className});
    const bool registered = found != ActionClasses().end() && found->second;
    std::unique_ptr<TTreeAction> action = registered ? found->second() : std::make_unique<TTreeAction>();
    action->HasClass = registered;
    action->ClassName = std::string{className};
    return action;
}

namespace {

// One instance of the action list, as the module's form defines it.
struct ActionSpec {
    std::string_view name;
    std::string_view className;
    std::string_view category;
    std::string_view caption;
    std::string_view hint;
    std::int64_t tag = 0;
    std::int32_t imageIndex = -1;
    std::int32_t mainLang = 0;
    std::int32_t templateId = 0;
    std::int32_t schemeType = 0;
    std::int32_t daType = 0;
    std::int32_t ioType = 0;
    bool visible = true;
    bool enabled = true;
    std::string_view shortCut{};
    std::string_view dialogFilter{};
    std::string_view dialogDefaultExt{};
    std::string_view dialogTitle{};
    int dialogFilterIndex = 1;
    bool multiSelect = false;
    bool saveDialog = false;
};

// clang-format off
const ActionSpec kActionSpecs[] = {
    {.name = "AddScheme1", .className = "TAction", .category = "Schemes", .caption = "Создать &мнемосхему"_cp, .hint = "Создание новой мнемосхемы"_cp},
    {.name = "NewRedundantProject1", .className = "TNewRedundantProject", .category = "File", .caption = "Создать &резервный проект..."_cp, .hint = "Создание резервного проекта для существующещего проекта на другом сервере"_cp},
    {.name = "NewProjectCopy1", .className = "TAction", .category = "File", .caption = "Создать &копию проекта..."_cp, .hint = "Создание копии существующего проекта"_cp, .visible = false},
    {.name = "AddProgram1", .className = "TAction", .category = "Programs", .caption = "Создать &программу"_cp, .hint = "Создание новой программы"_cp},
    {.name = "AddPoint1", .className = "TAction", .category = "Points", .caption = "Создать &точку"_cp, .hint = "Создание новой точки"_cp},
    {.name = "AddNode1", .className = "TAction", .category = "Nodes", .caption = "Создать &узел"_cp, .hint = "Создание нового узла"_cp},
    {.name = "AddObject1", .className = "TAction", .category = "Project", .caption = "Создать &элемент"_cp, .hint = "Создание новых элементов проекта"_cp},
    {.name = "AddObject2", .className = "TAction", .category = "Project", .caption = "(Нет подходящих элементов)"_cp, .hint = "Нет подходящих элементов для создание в текущем выделении"_cp, .enabled = false},
    {.name = "NewEmptyProject1", .className = "TNewEmptyProject", .category = "File", .caption = "Создать &проект..."_cp, .hint = "Создание нового пустого проекта"_cp, .shortCut = "Ctrl+N"},
    {.name = "ExtractProject1", .className = "TNewBackupProject", .category = "File", .caption = "Создать проект из резервной &копии..."_cp, .hint = "Извлечение проекта из резервной копии в новый проект на этом сервере"_cp},
    {.name = "ExtractProject2", .className = "TNewBackupProject", .category = "File", .caption = "Создать проект из резервной &копии..."_cp, .hint = "Извлечение проекта из резервной копии в новый проект на этом компьютере"_cp},
    {.name = "AddProject1", .className = "TAddProject", .category = "File", .caption = "&Добавить файл проекта..."_cp, .hint = "Открытие существующего проекта на этом компьютере"_cp, .dialogFilter = "Все базы данных (*.fdb;*.ib;*.gdb)|*.fdb;*.ib;*.gdb|Все файлы (*.*)|*.*"_cp},
    {.name = "FavoritesClear1", .className = "TFavoritesClear", .category = "Favorites", .caption = "&Очистить избранное"_cp, .hint = "Удаление всех проектов из избранного"_cp},
    {.name = "FavoritesOpen1", .className = "TFavoritesOpen", .category = "Favorites", .caption = "&Открыть проект"_cp, .hint = "Открытие выделенного проекта"_cp},
    {.name = "NodeResourceToggle0001", .className = "TNodeResourceToggle", .category = "Nodes", .caption = "Устройства &ввода-вывода"_cp, .hint = "Отображение или скрытие папки устройств ввода-вывода узла"_cp, .tag = 1},
    {.name = "NodeResourceToggle0002", .className = "TNodeResourceToggle", .category = "Nodes", .caption = "&Серверы и экспорт данных"_cp, .hint = "Отображение или скрытие папки устройств серверов данных узла"_cp, .tag = 2},
    {.name = "NodeResourceToggle0004", .className = "TNodeResourceToggle", .category = "Nodes", .caption = "&Агрегаты"_cp, .hint = "Отображение или скрытие папки агрегатов"_cp, .tag = -4},
    {.name = "NodeResourceToggle0008", .className = "TNodeResourceToggle", .category = "Nodes", .caption = "&Точки узла"_cp, .hint = "Отображение или скрытие папки точек узла"_cp, .tag = 8},
    {.name = "NodeResourceToggle0010", .className = "TNodeResourceToggle", .category = "Nodes", .caption = "&События и тревоги"_cp, .hint = "Отображение или скрытие папки событий и тревог узла"_cp, .tag = 16},
    {.name = "NodeResourceToggle0020", .className = "TNodeResourceToggle", .category = "Nodes", .caption = "Исполняемые &программы"_cp, .hint = "Отображение или скрытие папки прикладных программами узла"_cp, .tag = 32},
    {.name = "NodeResourceToggle0040", .className = "TNodeResourceToggle", .category = "Nodes", .caption = "&Задачи рабочего цикла"_cp, .hint = "Отображение или скрытие папки задач рабочего цикла узла"_cp, .tag = 64},
    {.name = "NodeResourceToggle0080", .className = "TNodeResourceToggle", .category = "Nodes", .caption = "Отображаемые &мнемосхемы"_cp, .hint = "Отображение или скрытие папки мнемосхем узла"_cp, .tag = 128},
    {.name = "NodeResourceToggle0100", .className = "TNodeResourceToggle", .category = "Nodes", .caption = "&Отчеты"_cp, .hint = "Отображение или скрытие папки отчетов узла"_cp, .tag = -256},
    {.name = "NodeResourceToggle0200", .className = "TNodeResourceToggle", .category = "Nodes", .caption = "&Архивы узла"_cp, .hint = "Отображение или скрытие папки архивов узла"_cp, .tag = 512},
    {.name = "NodeResourceToggleFFFF", .className = "TNodeResourceToggle", .category = "Nodes", .caption = "Восстановить &умолчания"_cp, .hint = "Восстановление настроек видимости ресурсов узла по умолчанию"_cp, .tag = 65535},
    {.name = "FavoritesAddTo1", .className = "TFavoritesAddTo", .category = "Favorites", .caption = "&Добавить в избранное"_cp, .hint = "Добавить в избранное|Добавление проекта в список избранных проектов"_cp},
    {.name = "ConfigCheck1", .className = "TConfigCheck", .category = "Project", .caption = "Про&верить конфигурацию"_cp, .hint = "Проверить конфигурацию|Проверка конфигурации проекта"_cp, .imageIndex = 0},
    {.name = "ConfigApply1", .className = "TConfigApply", .category = "Project", .caption = "&Загрузить конфигурацию на узлы"_cp, .hint = "Загрузить конфигурацию на узлы|Загрузка текущей конфигурации на узлы проекта"_cp, .imageIndex = 1},
    {.name = "ProjectInfo1", .className = "TProjectInfo", .category = "Project", .caption = "Лимит &ресурсов..."_cp, .hint = "Просмотр информации о количестве доступных и используемых ресурсов проекта"_cp},
    {.name = "AddPoint2", .className = "TAction", .category = "Points", .caption = "Создать &точку события"_cp, .hint = "Создание новой точки, связанной с осбытием"_cp},
    {.name = "AddPoint3", .className = "TAction", .category = "Points", .caption = "Создать &точку состояния события"_cp, .hint = "Создание новой точки, связанной с осбытием"_cp},
    {.name = "LinkPoint1", .className = "TLinkPoint", .category = "Points", .caption = "&Связать с точкой из ресурсов..."_cp, .hint = "Связывание устройства с точкой ввода-вывода из ресурсов проекта"_cp},
    {.name = "LinkPoint2", .className = "TLinkPoint", .category = "Points", .caption = "Добавить точку из &ресурсов..."_cp, .hint = "Добавление точки из ресурсов проекта в список точек узла"_cp},
    {.name = "AddDevice1", .className = "TAction", .category = "Devices", .caption = "Добавить &устройство"_cp, .hint = "Добавление устройства или параметра устройства"_cp},
    {.name = "DeviceEnable1", .className = "TDeviceEnable", .category = "Devices", .caption = "&Включить устройство"_cp, .hint = "Включение ввода-вывода данных с устройства"_cp},
    {.name = "DeviceDisable1", .className = "TDeviceDisable", .category = "Devices", .caption = "&Отключить устройство"_cp, .hint = "Отключение ввода-вывода данных с устройства"_cp},
    {.name = "NewProgram3", .className = "TNewProgram", .category = "Programs", .caption = "Язык &ST"_cp, .hint = "Создание новой программы на языке программирования Sructured Text"_cp, .mainLang = 3},
    {.name = "NewProgram5", .className = "TNewProgram", .category = "Programs", .caption = "Язык &FBD"_cp, .hint = "Создание новой программы на языке программирования Function Block Diagram"_cp, .mainLang = 5},
    {.name = "LinkProgram1", .className = "TLinkProgram", .category = "Programs", .caption = "Добавить программу из &ресурсов..."_cp, .hint = "Добавление программы из ресурсов проекта в список программ узла"_cp},
    {.name = "ProgramDisable1", .className = "TProgramDisable", .category = "Programs", .caption = "&Отключить программу"_cp, .hint = "Отключение исполнения программы на узле"_cp},
    {.name = "ProgramEnable1", .className = "TProgramEnable", .category = "Programs", .caption = "&Включить программу"_cp, .hint = "Включение исполнения программы на узле"_cp},
    {.name = "IecProgramItemShowSourceAction1", .className = "TIecProgramItemShowSourceAction", .category = "Programs", .caption = "&Редактировать программу"_cp, .hint = "Открытие вкладки редактирования программы"_cp},
    {.name = "IecProgramItemCompileAction1", .className = "TIecProgramItemCompileAction", .category = "Programs", .caption = "&Компилировать программу"_cp, .hint = "Компилировать программу|Компилирование исполняемого кода программы"_cp, .imageIndex = 2, .enabled = false},
    {.name = "IecProgramItemsCompileAllAction1", .className = "TIecProgramItemsCompileAllAction", .category = "Programs", .caption = "&Компилировать все программы..."_cp, .hint = "Компилировать все программы|Компилирование исполняемого кода выбранных программ"_cp, .imageIndex = 3, .enabled = false},
    {.name = "NewScheme1", .className = "TNewScheme", .category = "Schemes", .caption = "&Мнемосхема без шаблона"_cp, .hint = "Создание новой мнемосхемы без шаблона"_cp},
    {.name = "NewScheme2", .className = "TNewScheme", .category = "Schemes", .caption = "&Выбор шаблона..."_cp, .hint = "Создание новой мнемосхемы на основе шаблона"_cp, .templateId = -1},
    {.name = "NewTemplate1", .className = "TNewScheme", .category = "Schemes", .caption = "Создать &шаблон мнемосхемы"_cp, .hint = "Создание нового шаблона мнемосхемы"_cp, .schemeType = 1},
    {.name = "LinkScheme1", .className = "TLinkScheme", .category = "Schemes", .caption = "Добавить мнемосхему из &ресурсов..."_cp, .hint = "Добавление мнемосхемы из ресурсов проекта в список мнемосхем узла"_cp},
    {.name = "SchemeItemEdit", .className = "TSchemeItemEdit", .category = "Schemes", .caption = "&Редактировать мнемосхему"_cp, .hint = "Открытие вкладки редактирования мнемосхемы"_cp},
    {.name = "SchemeTemplateItemEdit", .className = "TSchemeItemEdit", .category = "Schemes", .caption = "&Редактировать шаблон"_cp, .hint = "Открытие вкладки редактирования шаблона мнемосхемы"_cp},
    {.name = "SchemeDisable1", .className = "TSchemeDisable", .category = "Schemes", .caption = "&Отключить мнемосхему"_cp, .hint = "Отключение отображения мнемосхемы на узле"_cp},
    {.name = "SchemeEnable1", .className = "TSchemeEnable", .category = "Schemes", .caption = "&Включить мнемосхему"_cp, .hint = "Включение отображения мнемосхемы на узле"_cp},
    {.name = "NodeResourceToggle0000", .className = "TNodeResourceToggle", .category = "Nodes", .caption = "Видимые &ресурсы узла"_cp, .hint = "Отображение и скрытие папок с ресурсами узла"_cp},
    {.name = "NodeStartup1", .className = "TNodeStartup", .category = "Nodes", .caption = "Запускать узел при входе в &систему"_cp, .hint = "Запускать узел автоматически на этом компьютере при входе пользователя в систему"_cp},
    {.name = "NodeStartRuntime1", .className = "TNodeStartRuntime", .category = "Nodes", .caption = "&Запустить узел"_cp, .hint = "Запустить узел сейчас на этом компьютере"_cp},
    {.name = "IecCheckSyntaxAction1", .className = "TIecCheckSyntaxAction", .category = "Programs", .caption = "Проверить &синтаксис"_cp, .hint = "Проверить синтаксис|Проверка синтаксиса текущей программы"_cp, .imageIndex = 4, .enabled = false},
    {.name = "ProjectBackup1", .className = "TProjectBackup", .category = "Project", .caption = "Создать резервную &копию..."_cp, .hint = "Создать резервную копию|Резервное копирование выделенного проекта"_cp},
    {.name = "ProjectRestore1", .className = "TProjectRestore", .category = "Project", .caption = "&Восстановить из резервной копии..."_cp, .hint = "Восстановить из резервной копии|Восстановление выделенного проекта из резервной копии"_cp},
    {.name = "ProjectUpdate1", .className = "TProjectUpdate", .category = "Project", .caption = "Обновить &версию..."_cp, .hint = "Обновление версии выделенного проекта"_cp},
    {.name = "AddServer1", .className = "TAddServer", .category = "File", .caption = "Добавить &сервер проектов..."_cp, .hint = "Добавление сервера проектов на другом компьютере в список серверов сети"_cp},
    {.name = "NewImage1", .className = "TNewImage", .category = "Media", .caption = "Добавить &изображение..."_cp, .hint = "Добавление изображения в библиотеку проекта"_cp, .dialogFilter = "Все файлы (*.*)|*.*"_cp, .dialogDefaultExt = "bmp", .dialogTitle = "Выбор изображения"_cp, .multiSelect = true},
    {.name = "NewSound1", .className = "TNewSound", .category = "Media", .caption = "Добавить &звук..."_cp, .hint = "Добавление звука в библиотеку проекта"_cp, .dialogFilter = "Все файлы (*.*)|*.*"_cp, .dialogDefaultExt = "wav", .dialogTitle = "Выбор звука"_cp, .multiSelect = true},
    {.name = "ReplaceImage1", .className = "TReplaceImage", .category = "Media", .caption = "&Заменить изображение..."_cp, .hint = "Замена изображения на другое изображение из файла"_cp, .dialogFilter = "Все файлы (*.*)|*.*"_cp, .dialogDefaultExt = "bmp", .dialogTitle = "Выбор изображения"_cp, .dialogFilterIndex = 7},
    {.name = "ReplaceSound1", .className = "TReplaceSound", .category = "Media", .caption = "&Заменить звук..."_cp, .hint = "Замена звука на другой звук из файла"_cp, .dialogFilter = "Все файлы (*.*)|*.*"_cp, .dialogDefaultExt = "wav", .dialogTitle = "Выбор звука"_cp},
    {.name = "NewAggr1", .className = "TNewAggr", .category = "Aggrs", .caption = "Создать п&апку"_cp, .hint = "Создание новой папки"_cp},
    {.name = "NewArchive1", .className = "TNewArchive", .category = "Archives", .caption = "Создать &архив..."_cp, .hint = "Создание нового архива"_cp},
    {.name = "AddArchive1", .className = "TAddArchive", .category = "Archives", .caption = "&Добавить файл архива..."_cp, .hint = "Добавление существующего архива в список архивов узла"_cp, .dialogFilter = "Все базы данных (*.fdb;*.ib;*.gdb)|*.fdb;*.ib;*.gdb|Все файлы (*.*)|*.*"_cp},
    {.name = "ArchiveActive1", .className = "TArchiveActive", .category = "Archives", .caption = "&Назначить текущим архивом"_cp, .hint = "Назначение выделенного архива текущим архивом узла"_cp, .tag = 2},
    {.name = "ArchiveBackup1", .className = "TArchiveBackup", .category = "Archives", .caption = "Создать резервную &копию..."_cp, .hint = "Создать резервную копию|Резервное копирование выделенного архива"_cp},
    {.name = "ArchiveRestore1", .className = "TArchiveRestore", .category = "Archives", .caption = "&Восстановить из резервной копии..."_cp, .hint = "Восстановить из резервной копии|Восстановление выделенного архива из резервной копии"_cp},
    {.name = "ArchiveUpdate1", .className = "TArchiveUpdate", .category = "Archives", .caption = "Обновить &версию..."_cp, .hint = "Обновление версии выделенного архива"_cp},
    {.name = "AddTask1", .className = "TAction", .category = "Tasks", .caption = "Добавить &задачу"_cp, .hint = "Добавление задачи в список задач узла"_cp},
    {.name = "ViewGroup1", .className = "TAction", .category = "View", .caption = "&Группировка ресурсов"_cp, .hint = "Изменение режима группировки ресурсов проекта"_cp},
    {.name = "SaveImage1", .className = "TSaveImage", .category = "Media", .caption = "&Сохранить изображение..."_cp, .hint = "Сохренение изображения в файл"_cp, .dialogFilter = "Все файлы (*.*)|*.*"_cp, .saveDialog = true},
    {.name = "SaveSound1", .className = "TSaveSound", .category = "Media", .caption = "&Сохранить звук..."_cp, .hint = "Сохранение звука в файл"_cp, .dialogFilter = "Все файлы (*.*)|*.*"_cp, .saveDialog = true},
    {.name = "AddUser1", .className = "TAction", .category = "Users", .caption = "Создать &пользователя"_cp, .hint = "Создание новой учетной записи пользователя"_cp},
    {.name = "NewUser1", .className = "TNewUser", .category = "Users", .caption = "&Администратор"_cp, .hint = "Создание учетной записи администратора"_cp},
    {.name = "NewGroup1", .className = "TNewGroup", .category = "Groups", .caption = "Создать &группу"_cp, .hint = "Создание новой группы пользователей"_cp},
    {.name = "NewUser2", .className = "TNewUser", .category = "Users", .caption = "Обычный &пользователь"_cp, .hint = "Создание учетной записи обычного пользователя"_cp, .tag = 1},
    {.name = "ChangePassword1", .className = "TChangePassword", .category = "Users", .caption = "&Задать пароль..."_cp, .hint = "Изменение пароля пользователя"_cp},
    {.name = "ChangeUser1", .className = "TChangeUser", .category = "Project", .caption = "См&енить пользователя..."_cp, .hint = "Переключение на другого пользователя проекта"_cp},
    {.name = "UserDisable1", .className = "TUserDisable", .category = "Users", .caption = "&Отключить пользователя"_cp, .hint = "Отключение учетной записи пользователя"_cp},
    {.name = "UserEnable1", .className = "TUserEnable", .category = "Users", .caption = "&Включить пользователя"_cp, .hint = "Включение учетной записи пользователя"_cp},
    {.name = "NodeShortcut1", .className = "TNodeShortcut", .category = "Nodes", .caption = "Создать &ярлык для запуска узла"_cp, .hint = "Создать на рабочем столе ярлык для запуска узла"_cp},
    {.name = "ProtectProject1", .className = "TProtectProject", .category = "Project", .caption = "Включить &защиту паролем..."_cp, .hint = "Включение защиты проекта от несанкционированного изменения и подачи команд управления"_cp, .tag = 1, .imageIndex = 8},
    {.name = "ProtectProject2", .className = "TProtectProject", .category = "Project", .caption = "От&ключить защиту паролем"_cp, .hint = "Отключение защиты проекта и предоставление полного доступа на изменение и подачу команд управления"_cp, .imageIndex = 8},
    {.name = "ProjectEventLog1", .className = "TProjectEventLog", .category = "Project", .caption = "&Журнал изменений..."_cp, .hint = "Просмотр журнала изменений проекта"_cp},
    {.name = "ProjectExpand1", .className = "TProjectExpand", .category = "Project", .caption = "&Открыть проект"_cp, .hint = "Открытие выделенного проекта"_cp, .visible = false},
    {.name = "ProjectCollapse1", .className = "TProjectCollapse", .category = "Project", .caption = "&Закрыть проект"_cp, .hint = "Закрытие выделенного проекта"_cp, .visible = false},
    {.name = "ArchiveTrends1", .className = "TArchiveTrends", .category = "Archives", .caption = "Архивные &тренды"_cp, .hint = "Просмотр архивных тендов выделенного архива"_cp},
    {.name = "ArchiveEvents1", .className = "TArchiveEvents", .category = "Archives", .caption = "Архив &событий"_cp, .hint = "Просмотр архива событий выделенного архива"_cp},
    {.name = "AddEvent1", .className = "TAction", .category = "Events", .caption = "Создать &событие"_cp, .hint = "Создание нового события"_cp},
    {.name = "LinkEvent1", .className = "TLinkEvent", .category = "Events", .caption = "Добавить событие из &ресурсов..."_cp, .hint = "Добавление события из ресурсов проекта в список событий узла"_cp},
    {.name = "AddCondition1", .className = "TAction", .category = "Conditions", .caption = "Добавить &условие"_cp, .hint = "Добавление нового условия события"_cp},
    {.name = "SortConditions1", .className = "TSortConditions", .category = "Conditions", .caption = "&Пересчитать порядок условий"_cp, .hint = "Обнолвение порядка вычисления условий события"_cp},
    {.name = "NewSourcePoint1", .className = "TNewPoint", .category = "Events", .caption = "&Точка события"_cp, .hint = "Создание новой точки события"_cp, .daType = 3, .ioType = 3},
    {.name = "NewStatePoint1", .className = "TNewPoint", .category = "Events", .caption = "Точка &состояния события"_cp, .hint = "Создание новой точки состояния события"_cp, .tag = 1, .daType = 1, .ioType = 3},
    {.name = "NewSourcePoint2", .className = "TNewPoint", .category = "Conditions", .caption = "&Точка условия"_cp, .hint = "Создание новой точки условия"_cp, .daType = 3, .ioType = 3},
    {.name = "NewStatePoint2", .className = "TNewPoint", .category = "Conditions", .caption = "Точка &состояния условия"_cp, .hint = "Создание новой точки состояния условия"_cp, .tag = 1, .daType = 1, .ioType = 3},
    {.name = "LinkSourcePoint2", .className = "TLinkPoint", .category = "Conditions", .caption = "&Точка условия..."_cp, .hint = "Выбор точки условия из ресурсов проекта"_cp},
    {.name = "LinkSourcePoint1", .className = "TLinkPoint", .category = "Events", .caption = "&Точка события..."_cp, .hint = "Выбор точки события из ресурсов проекта"_cp},
    {.name = "LinkStatePoint1", .className = "TLinkPoint", .category = "Events", .caption = "Точка &состояния события..."_cp, .hint = "Выбор точки состояния события из ресурсов проекта"_cp, .tag = 1},
    {.name = "LinkPoint3", .className = "TAction", .category = "Points", .caption = "&Выбрать точку из ресурсов"_cp, .hint = "Выбор точки из ресурсов проекта"_cp},
    {.name = "LinkStatePoint2", .className = "TLinkPoint", .category = "Conditions", .caption = "Точка &состояния условия..."_cp, .hint = "Выбор точки состояния условия из ресурсов проекта"_cp, .tag = 1},
    {.name = "ArchiveImport1", .className = "TArchiveImport", .category = "Archives", .caption = "Загрузить архивные данные"_cp, .hint = "Загрузка архивных данных со сменного носителя в выделенный архив"_cp},
};
// clang-format on

// Parents of submenus stay enabled without a handler of their own.
constexpr std::string_view kSubmenuHolders[] = {
    "AddObject1",  "AddObject2", "AddNode1", "AddTask1",  "AddDevice1",    "AddPoint1",  "AddPoint2",
    "AddProgram1", "AddScheme1", "AddUser1", "AddEvent1", "AddCondition1", "ViewGroup1", "LinkPoint3"};

// The menus as their entries: names of actions separated by ",", "-" a separator, "~" a hidden one, a quoted text a
// disabled placeholder; "Head>" opens the submenu of Head up to the next ";". A quoted head is a plain entry.
struct MenuText {
    std::string_view name;
    std::string_view entries;
};

constexpr std::string_view kMainMenuTail =
    "ConfigCheck1,ConfigApply1,-,ProtectProject1,ProtectProject2,ChangeUser1,-,ProjectInfo1,ProjectEventLog1";

// clang-format off
const MenuText kPopupMenus[] = {
    {"NetworkPopupMenu", "AddServer1,-"},
    {"ServerPopupMenu", "NewEmptyProject1,ExtractProject1,-"},
    {"MyComputerPopupMenu", "NewEmptyProject1,ExtractProject2,AddProject1,-"},
    {"FavoritesPopupMenu", "FavoritesClear1,-"},
    {"FavoriteProjectPopupMenu", "FavoritesOpen1,-"},
    {"ProjectPopupMenu", "ProjectBackup1,ProjectRestore1,ProjectUpdate1,-,ProtectProject1,ProtectProject2,ChangeUser1,-,"
                         "ProjectInfo1,ProjectEventLog1,-"},
    {"NodesPopupMenu", "AddNode1>\"(Нет подходящих узлов)\";-"_cp},
    {"NodePopupMenu", "NodeStartRuntime1,~,NodeStartup1,NodeShortcut1,-,\"Видимые &ресурсы узла\">NodeResourceToggle0001,"_cp
                      "NodeResourceToggle0002,NodeResourceToggle0004,NodeResourceToggle0008,NodeResourceToggle0010,"
                      "NodeResourceToggle0020,NodeResourceToggle0080,NodeResourceToggle0100,NodeResourceToggle0200,"
                      "NodeResourceToggle0040,-,NodeResourceToggleFFFF;-"},
    {"TasksPopupMenu", "AddTask1>\"(Нет подходящих задач)\";-"_cp},
    {"DevicesPopupMenu", "AddDevice1>\"(Нет подходящих устройств)\";AddPoint1,LinkPoint1,-,DeviceEnable1,DeviceDisable1,-"_cp},
    {"PointsPopupMenu", "AddPoint1,LinkPoint2,-"},
    {"ProgramsPopupMenu", "AddProgram1>NewProgram3,NewProgram5;LinkProgram1,-,IecProgramItemsCompileAllAction1,-"},
    {"ProgramPopupMenu", "IecProgramItemShowSourceAction1,IecProgramItemCompileAction1,-,ProgramEnable1,ProgramDisable1,-"},
    {"SchemesPopupMenu", "AddScheme1>NewScheme1,-,\"(Нет шаблонов мнемосхем)\";LinkScheme1,-"_cp},
    {"SchemePopupMenu", "SchemeItemEdit,-,SchemeEnable1,SchemeDisable1,-"},
    {"SchemeTemplatesPopupMenu", "NewTemplate1,-"},
    {"SchemeTemplatePopupMenu", "SchemeTemplateItemEdit,-"},
    {"ImageListPopupMenu", "NewImage1,-"},
    {"SoundListPopupMenu", "NewSound1,-"},
    {"ImagePopupMenu", "ReplaceImage1,SaveImage1,-"},
    {"SoundPopupMenu", "ReplaceSound1,SaveSound1,-"},
    {"AggrPopupMenu", "NewAggr1,-,AddPoint1,AddEvent1,AddProgram1>NewProgram3,NewProgram5;AddScheme1>NewScheme1,-,"
                      "\"(Нет шаблонов мнемосхем)\";-,ViewGroup1>ViewGroupMode0,ViewGroupMode1;ViewDescriptions1,-"_cp},
    {"ResourcesPopupMenu", "AddPoint1,AddEvent1,AddProgram1>NewProgram3,NewProgram5;AddScheme1>NewScheme1,-,"
                           "\"(Нет шаблонов мнемосхем)\";-,ViewGroup1>ViewGroupMode0,ViewGroupMode1;ViewDescriptions1,-"_cp},
    {"ArchivesPopupMenu", "NewArchive1,AddArchive1,-"},
    {"ArchivePopupMenu", "ArchiveBackup1,ArchiveRestore1,ArchiveUpdate1,-,ArchiveActive1,-,ArchiveImport1,-,"
                         "ArchiveTrends1,ArchiveEvents1,-"},
    {"LibrariesPopupMenu", "NewImage1,NewSound1,NewTemplate1,-"},
    {"UsersPopupMenu", "AddUser1>NewUser1,NewUser2;-"},
    {"GroupsPopupMenu", "NewGroup1,-"},
    {"UsersAndGroupsPopupMenu", "AddUser1>NewUser1,NewUser2;NewGroup1,-"},
    {"UserPopupMenu", "ChangePassword1,-,UserDisable1,UserEnable1,-"},
    {"EventsPopupMenu", "AddEvent1,LinkEvent1,-"},
    {"EventPopupMenu", "AddCondition1,SortConditions1,-,AddPoint1>NewSourcePoint1,NewStatePoint1;"
                       "LinkPoint3>LinkSourcePoint1,LinkStatePoint1"},
    {"ConditionPopupMenu", "AddPoint1>NewSourcePoint2,NewStatePoint2;LinkPoint3>LinkSourcePoint2,LinkStatePoint2"},
};

const MenuText kMainMenus[] = {
    {"NodesMainMenu", "AddNode1>\"(Нет подходящих узлов)\""_cp},
    {"NodeMainMenu", "AddNode1,-,NodeStartRuntime1,~,NodeStartup1,NodeShortcut1,-,NodeResourceToggle0000>"
                     "NodeResourceToggle0001,NodeResourceToggle0002,NodeResourceToggle0004,NodeResourceToggle0008,"
                     "NodeResourceToggle0010,NodeResourceToggle0020,NodeResourceToggle0080,NodeResourceToggle0200,"
                     "NodeResourceToggle0100,NodeResourceToggle0040,-,NodeResourceToggleFFFF"},
    {"TasksMainMenu", "AddTask1>\"(Нет подходящих задач)\""_cp},
    {"DevicesMainMenu", "AddDevice1>\"(Нет подходящих устройств)\";AddPoint1,LinkPoint1,-,DeviceEnable1,DeviceDisable1"_cp},
    {"PointsMainMenu", "AddPoint1,LinkPoint2"},
    {"PointListMainMenu", "AddPoint1,LinkPoint2"},
    {"ProgramsMainMenu", "AddProgram1>NewProgram3,NewProgram5;LinkProgram1,-,IecProgramItemsCompileAllAction1"},
    {"ProgramMainMenu", "AddProgram1>NewProgram3,NewProgram5;LinkProgram1,-,IecProgramItemShowSourceAction1,"
                        "IecProgramItemCompileAction1,-,ProgramEnable1,ProgramDisable1"},
    {"SchemesMainMenu", "AddScheme1>NewScheme1,-,\"(Нет шаблонов мнемосхем)\";LinkScheme1"_cp},
    {"SchemeMainMenu", "AddScheme1>NewScheme1,-,\"(Нет шаблонов мнемосхем)\";LinkScheme1,-,SchemeItemEdit,-,"_cp
                       "SchemeEnable1,SchemeDisable1"},
    {"SchemeTemplatesMainMenu", "NewTemplate1"},
    {"SchemeTemplateMainMenu", "NewTemplate1,-,SchemeTemplateItemEdit"},
    {"ImageListMainMenu", "NewImage1"},
    {"SoundListMainMenu", "NewSound1"},
    {"ImageMainMenu", "NewImage1,-,ReplaceImage1,SaveImage1"},
    {"SoundMainMenu", "NewSound1,-,ReplaceSound1,SaveSound1"},
    {"LibrariesMainMenu", "NewImage1,NewSound1,NewTemplate1"},
    {"AggrMainMenu", "NewAggr1,-,AddPoint1,AddEvent1,AddProgram1>NewProgram3,NewProgram5;AddScheme1>NewScheme1,-,"
                     "\"(Нет шаблонов мнемосхем)\""_cp},
    {"ResourcesMainMenu", "AddPoint1,AddEvent1,AddProgram1>NewProgram3,NewProgram5;AddScheme1>NewScheme1,-,"
                          "\"(Нет шаблонов мнемосхем)\""_cp},
    {"ArchivesMainMenu", "NewArchive1,AddArchive1"},
    {"ArchiveMainMenu", "NewArchive1,AddArchive1,-,ArchiveActive1,-,ArchiveImport1,-,ArchiveTrends1,ArchiveEvents1"},
    {"UsersMainMenu", "AddUser1>NewUser1,NewUser2"},
    {"UserMainMenu", "AddUser1>NewUser1,NewUser2;-,ChangePassword1,-,UserDisable1,UserEnable1"},
    {"GroupsMainMenu", "NewGroup1"},
    {"GroupMainMenu", "NewGroup1"},
    {"UsersAndGroupsMainMenu", "AddUser1>NewUser1,NewUser2;NewGroup1"},
    {"EventsMainMenu", "AddEvent1,LinkEvent1"},
    {"EventListMainMenu", "AddEvent1,LinkEvent1"},
    {"EventMainMenu", "AddCondition1,SortConditions1,-,AddPoint1>NewSourcePoint1,NewStatePoint1;"
                      "LinkPoint3>LinkSourcePoint1,LinkStatePoint1"},
    {"ConditionMainMenu", "AddCondition1,-,AddPoint1>NewSourcePoint2,NewStatePoint2;"
                          "LinkPoint3>LinkSourcePoint2,LinkStatePoint2"},
};
// clang-format on

constexpr std::string_view kMainMenuSuffix = "MainMenu";

}  // namespace

struct TWorkbenchTreeModule::MenuEntrySpec {
    enum class Kind { Action, Separator, HiddenSeparator, Placeholder, Heading };
    Kind kind = Kind::Action;
    std::string text;  // the action's name, or the caption of a placeholder or a heading
    std::vector<MenuEntrySpec> items;
};

namespace {

using Entry = TWorkbenchTreeModule::MenuEntrySpec;

Entry ParseToken(std::string_view token) {
    if (token == "-") return {.kind = Entry::Kind::Separator};
    if (token == "~") return {.kind = Entry::Kind::HiddenSeparator};
    if (token.size() >= 2 && token.front() == '"' && token.back() == '"') {
        return {.kind = Entry::Kind::Placeholder, .text = std::string{token.substr(1, token.size() - 2)}};
    }
    return {.kind = Entry::Kind::Action, .text = std::string{token}};
}

std::vector<Entry> ParseMenu(std::string_view text) {
    std::vector<Entry> entries;
    std::vector<Entry>* into = &entries;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= text.size(); ++at) {
        const char c = at < text.size() ? text[at] : ',';
        if (c != ',' && c != '>' && c != ';') continue;
        const std::string_view token = text.substr(start, at - start);
        start = at + 1;
        if (!token.empty()) into->push_back(ParseToken(token));
        if (c == '>') {
            Entry& head = into->back();
            if (head.kind == Entry::Kind::Placeholder) head.kind = Entry::Kind::Heading;
            into = &head.items;
        } else if (c == ';') {
            into = &entries;
        }
    }
    return entries;
}

// Leading and doubled separators go; one at the end stays, before what the views append.
void TidySeparators(TMenuItems& items) {
    TMenuItems tidy;
    for (TMenuItem& item : items) {
        const bool separator = item.kind == TMenuItem::Kind::Separator;
        if (separator && (tidy.empty() || tidy.back().kind == TMenuItem::Kind::Separator)) continue;
        tidy.push_back(std::move(item));
    }
    items = std::move(tidy);
}

bool HasCommand(const TMenuItems& items) {
    return std::ranges::any_of(items, [](const TMenuItem& item) {
        return item.kind != TMenuItem::Kind::Separator && (item.onClick || HasCommand(item.items));
    });
}

}  // namespace

TWorkbenchTreeModule::TWorkbenchTreeModule() {
    for (const MenuText& menu : kPopupMenus) menus_.emplace(menu.name, ParseMenu(menu.entries));
    for (const MenuText& menu : kMainMenus) menus_.emplace(menu.name, ParseMenu(menu.entries));
    CreateActions();
}

TWorkbenchTreeModule::~TWorkbenchTreeModule() = default;

void TWorkbenchTreeModule::CreateActions() {
    actions_.clear();
    byName_.clear();
    for (const ActionSpec& spec : kActionSpecs) {
        std::shared_ptr<TTreeAction> action = CreateTreeAction(spec.className);
        action->Name = std::string{spec.name};
        action->Category = std::string{spec.category};
        action->Caption = std::string{spec.caption};
        action->Hint = std::string{spec.hint};
        action->Tag = spec.tag;
        action->ImageIndex = spec.imageIndex;
        action->MainLang = spec.mainLang;
        action->TemplateId = spec.templateId;
        action->SchemeType = spec.schemeType;
        action->DAType = spec.daType;
        action->IOType = spec.ioType;
        action->Visible = spec.visible;
        action->Enabled = spec.enabled;
        if (!spec.shortCut.empty()) action->ShortCut = TextToShortCut(spec.shortCut);
        action->Dialog = {.kind = spec.saveDialog ? TFileDialog::Kind::Save : TFileDialog::Kind::Open,
                          .title = std::string{spec.dialogTitle},
                          .filter = std::string{spec.dialogFilter},
                          .defaultExt = std::string{spec.dialogDefaultExt},
                          .filterIndex = spec.dialogFilterIndex};
        action->DialogMultiSelect = spec.multiSelect;
        if (std::ranges::find(kSubmenuHolders, spec.name) != std::end(kSubmenuHolders)) {
            action->DisableIfNoHandler = false;
        }
        byName_.emplace(action->Name, action);
        actions_.push_back(std::move(action));
    }
}

TTreeAction* TWorkbenchTreeModule::Action(std::string_view name) const {
    const auto found = byName_.find(std::string{name});
    return found != byName_.end() ? found->second.get() : nullptr;
}

const std::vector<TWorkbenchTreeModule::MenuEntrySpec>* TWorkbenchTreeModule::FindMenu(std::string_view name) const {
    const auto found = menus_.find(std::string{name});
    return found != menus_.end() ? &found->second : nullptr;
}

bool TWorkbenchTreeModule::HasMenu(std::string_view menuName) const {
    return FindMenu(menuName) != nullptr;
}

std::optional<TMenuItem> TWorkbenchTreeModule::EntryOf(const std::shared_ptr<TTreeAction>& action,
                                                       const Target& target) {
    if (action == nullptr || !action->Available()) return std::nullopt;
    action->Update(target.get());
    if (!action->Visible) return std::nullopt;
    TMenuItem entry{.caption = action->Caption,
                    .kind = action->Checkable ? TMenuItem::Kind::Check : TMenuItem::Kind::Command,
                    .checked = action->Checked,
                    .enabled = action->Enabled,
                    .hint = action->Hint,
                    .shortCut = action->ShortCut};
    entry.onClick = [action, target] { RunIgnoringExceptions([&] { action->Execute(target.get()); }); };
    return entry;
}

TMenuItems TWorkbenchTreeModule::Build(const std::vector<MenuEntrySpec>& entries, const Target& target,
                                       const SubmenuFillers& fillers) {
    TMenuItems items;
    for (const MenuEntrySpec& spec : entries) {
        switch (spec.kind) {
            case MenuEntrySpec::Kind::Separator: items.push_back(TMenuItem::Separator()); break;
            case MenuEntrySpec::Kind::HiddenSeparator: break;
            case MenuEntrySpec::Kind::Placeholder: items.push_back({.caption = spec.text, .enabled = false}); break;
            case MenuEntrySpec::Kind::Heading: {
                TMenuItem head{.caption = spec.text, .items = Build(spec.items, target, {})};
                TidySeparators(head.items);
                if (HasCommand(head.items)) items.push_back(std::move(head));
                break;
            }
            case MenuEntrySpec::Kind::Action: {
                const auto found = byName_.find(spec.text);
                std::optional<TMenuItem> entry;
                if (found != byName_.end()) {
                    entry = EntryOf(found->second, target);
                } else if (WindowEntry) {
                    entry = WindowEntry(spec.text);
                }
                if (!entry) break;
                if (spec.items.empty()) {
                    items.push_back(std::move(*entry));
                    break;
                }
                // A submenu head: its fixed entries, what the filler appends, or else its placeholders.
                entry->onClick = nullptr;
                std::vector<MenuEntrySpec> fixed;
                std::vector<MenuEntrySpec> placeholders;
                for (const MenuEntrySpec& item : spec.items) {
                    (item.kind == MenuEntrySpec::Kind::Placeholder ? placeholders : fixed).push_back(item);
                }
                entry->items = Build(fixed, target, {});
                const auto filler = fillers.find(spec.text);
                const bool filled = filler != fillers.end() && filler->second && filler->second(*entry);
                if (filler != fillers.end() && !filled) {
                    for (const MenuEntrySpec& placeholder : placeholders) {
                        entry->items.push_back({.caption = placeholder.text, .enabled = false});
                    }
                }
                TidySeparators(entry->items);
                if (!entry->items.empty() && entry->items.back().kind == TMenuItem::Kind::Separator) {
                    entry->items.pop_back();
                }
                if (filler != fillers.end() || HasCommand(entry->items)) items.push_back(std::move(*entry));
                break;
            }
        }
    }
    TidySeparators(items);
    return items;
}

TMenuItems TWorkbenchTreeModule::PopupMenu(std::string_view menuName, const Target& target,
                                           const SubmenuFillers& fillers) {
    const std::vector<MenuEntrySpec>* const menu = FindMenu(menuName);
    if (menu == nullptr || target == nullptr) return {};
    return Build(*menu, target, fillers);
}

TMenuItems TWorkbenchTreeModule::MainMenu(std::string_view menuName, const Target& target,
                                          const SubmenuFillers& fillers) {
    const std::vector<MenuEntrySpec>* const menu = FindMenu(menuName);
    if (menu == nullptr || target == nullptr || !menuName.ends_with(kMainMenuSuffix)) return {};
    std::vector<MenuEntrySpec> entries = *menu;
    entries.push_back({.kind = MenuEntrySpec::Kind::Separator});
    for (MenuEntrySpec& tail : ParseMenu(kMainMenuTail)) entries.push_back(std::move(tail));
    TMenuItem top{.caption = "&Проект"_cp, .items = Build(entries, target, fillers)};
    return {std::move(top)};
}

// Dynamic entries.

TTreeAction& TWorkbenchTreeModule::AddDynamic(DynamicActionKind kind, std::string_view className,
                                              std::string_view caption, std::string_view hint) {
    std::shared_ptr<TTreeAction> action = CreateTreeAction(className);
    action->Caption = std::string{caption};
    action->Hint = std::string{hint};
    auto& owner = dynamic_[static_cast<std::size_t>(kind)];
    owner.push_back(std::move(action));
    return *owner.back();
}

void TWorkbenchTreeModule::FreeDynamic(DynamicActionKind kind) {
    // Entries of a menu still open keep their actions alive through their own references.
    RunIgnoringExceptions([&] { dynamic_[static_cast<std::size_t>(kind)].clear(); });
}

namespace {

constexpr std::string_view kServerErrorEntry = "(Ошибка сервера)"_cp;
constexpr std::string_view kInternalErrorEntry = "(Внутренняя ошибка)"_cp;
constexpr int kMenuClone = 3;  // the menu builders' own cursor on a catalogue

void AppendDisabled(TMenuItem& menu, std::string_view caption) {
    menu.items.push_back({.caption = std::string{caption}, .enabled = false});
}

void AppendInternalError(TMenuItem& menu) {
    menu.items.push_back(TMenuItem::Separator());
    AppendDisabled(menu, kInternalErrorEntry);
}

// A catalogue refreshed for a builder; a failure becomes the server-error entry.
TClientDataSet2* RefreshedCatalogue(TVelServerModule& module, std::string_view provider, TMenuItem& menu,
                                    bool hideFirst) {
    try {
        TClientDataSet2& dataSet = module.DataSet(provider);
        module.RefreshDataSet(dataSet);
        return &dataSet;
    } catch (const std::exception&) {
        if (hideFirst && !menu.items.empty()) menu.items.erase(menu.items.begin());
        AppendDisabled(menu, kServerErrorEntry);
        return nullptr;
    }
}

TClientDataSet2& MenuCursor(TClientDataSet2& catalogue, const std::string& order, const std::string& filter) {
    TClientDataSet2& cursor = catalogue.GetDetailDataSet(kMenuClone);
    cursor.SetIndexFieldNames(order);
    cursor.SetFilter(filter);
    cursor.SetFiltered(!filter.empty());
    return cursor;
}

std::string Text(const TDataSet& row, std::string_view field) {
    const TField* const found = row.FindField(field);
    return found != nullptr ? found->AsString() : std::string{};
}

std::int32_t Number(const TDataSet& row, std::string_view field) {
    const TField* const found = row.FindField(field);
    return found != nullptr && !found->IsNull() ? found->AsInteger() : 0;
}

// Devices whose dialogs ask for more before they are made.
constexpr std::int32_t kDevicesWithDialog[] = {7500, 7515, 7525};

struct NamedValue {
    std::int32_t value;
    std::string_view name;
};

const NamedValue kPointDataTypes[] = {{1, "BOOL"},  {4, "INT"},  {2, "DINT"},         {5, "REAL"},
                                      {3, "LREAL"}, {6, "TIME"}, {7, "DATE_AND_TIME"}};
const NamedValue kPointIoTypes[] = {
    {1, "Входная"_cp}, {2, "Выходная"_cp}, {3, "Виртуальная"_cp}, {4, "Диагностическая"_cp}};
constexpr std::int32_t kDefaultPointDataType = 3;  // LREAL

const NamedValue kEventTypes[] = {{4, "Дискретное значение"_cp},
                                  {5, "Аналоговые пределы"_cp},
                                  {6, "Пользовательские пределы"_cp},
                                  {9, "Битовая маска"_cp}};

struct ConditionMenu {
    std::int32_t eventType;
    std::vector<NamedValue> kinds;
};

const NamedValue kReturnToNormal{1, "Возврат к норме"_cp};
const ConditionMenu kConditionMenus[] = {
    {3,
     {{2, "Предел HHH"_cp},
      {3, "Предел HH"_cp},
      {4, "Предел H"_cp},
      {5, "Предел NH"_cp},
      {9, "Предел NL"_cp},
      {8, "Предел L"_cp},
      {7, "Предел LL"_cp},
      {6, "Предел LLL"_cp},
      kReturnToNormal}},
    {4, {{13, "Значение равно"_cp}, kReturnToNormal}},
    {5,
     {{2, "Предел HHH"_cp},
      {3, "Предел HH"_cp},
      {4, "Предел H"_cp},
      {8, "Предел L"_cp},
      {7, "Предел LL"_cp},
      {6, "Предел LLL"_cp},
      kReturnToNormal}},
    {6, {{11, "Значение больше"_cp}, {12, "Значение меньше"_cp}, kReturnToNormal}},
    {9, {{15, "Бит установлен"_cp}, kReturnToNormal}},
};

}  // namespace

bool TWorkbenchTreeModule::BuildNodeMenu(TMenuItem& menu, TVelServerModule& module, const Target& target) {
    FreeDynamic(DynamicActionKind::Node);
    const std::size_t before = menu.items.size();
    TClientDataSet2* const catalogue = RefreshedCatalogue(module, "INF_NODES", menu, true);
    if (catalogue == nullptr) return true;
    try {
        TClientDataSet2& rows = MenuCursor(*catalogue, "NODE_TYPE;NODE_OS", {});
        for (rows.First(); !rows.Eof(); rows.Next()) {
            TTreeAction& action =
                AddDynamic(DynamicActionKind::Node, "TNewNode", Text(rows, "NODE_NAME"), Text(rows, "DESCRIPTION"));
            action.NodeType = Number(rows, "NODE_TYPE");
            action.NodeOS = Number(rows, "NODE_OS");
            if (auto entry = EntryOf(dynamic_[static_cast<int>(DynamicActionKind::Node)].back(), target)) {
                menu.items.push_back(std::move(*entry));
            }
        }
    } catch (const std::exception&) {
        AppendInternalError(menu);
        return true;
    }
    return menu.items.size() > before;
}

bool TWorkbenchTreeModule::BuildTaskMenu(TMenuItem& menu, TVelServerModule& module, const Target& target,
                                         const std::function<bool(std::int32_t taskId)>& running) {
    FreeDynamic(DynamicActionKind::Task);
    TClientDataSet2* const catalogue = RefreshedCatalogue(module, "INF_TASKS", menu, true);
    if (catalogue == nullptr) return true;
    auto& owner = dynamic_[static_cast<int>(DynamicActionKind::Task)];
    try {
        // The partner of a redundant pair is added together with it: its description joins the first one's hint.
        std::unordered_map<std::int32_t, TTreeAction*> byTaskId;
        TClientDataSet2& rows = MenuCursor(*catalogue, "TASK_NAME;TASK_ID", {});
        for (rows.First(); !rows.Eof(); rows.Next()) {
            const auto partner = byTaskId.find(Number(rows, "PAIR_ID"));
            if (partner != byTaskId.end()) {
                partner->second->Hint += ", " + Text(rows, "DESCRIPTION");
                continue;
            }
            TTreeAction& action =
                AddDynamic(DynamicActionKind::Task, "TNewTask", Text(rows, "TASK_NAME"), Text(rows, "DESCRIPTION"));
            action.TaskId = Number(rows, "TASK_ID");
            byTaskId.emplace(action.TaskId, &action);
        }
    } catch (const std::exception&) {
        AppendInternalError(menu);
        return true;
    }
    bool appended = false;
    for (const std::shared_ptr<TTreeAction>& action : owner) {
        if (auto entry = EntryOf(action, target)) {
            if (running && running(action->TaskId)) entry->enabled = false;
            menu.items.push_back(std::move(*entry));
            appended = true;
        }
    }
    return appended;
}

bool TWorkbenchTreeModule::BuildDeviceMenu(TMenuItem& menu, TVelServerModule& module,
                                           const std::string& indexFieldNames, const std::string& filter,
                                           const Target& target) {
    FreeDynamic(DynamicActionKind::Device);
    TClientDataSet2* const catalogue = RefreshedCatalogue(module, "INF_DEVICES", menu, true);
    if (catalogue == nullptr) return true;
    const std::size_t before = menu.items.size();
    try {
        TClientDataSet2& rows = MenuCursor(*catalogue, indexFieldNames, filter);
        const bool grouped = rows.FindField("GROUP_NAME") != nullptr;
        std::vector<std::string> groups;
        if (grouped) {
            std::set<std::string, CaselessLess> names;
            for (rows.First(); !rows.Eof(); rows.Next()) {
                if (Number(rows, "F_NO_CREATE_MENU") != 0) continue;
                if (std::string name = Text(rows, "GROUP_NAME"); !name.empty()) names.insert(std::move(name));
            }
            groups.assign(names.begin(), names.end());
        }
        TMenuItems grouped_entries(groups.size());
        for (std::size_t i = 0; i < groups.size(); ++i) grouped_entries[i] = {.caption = groups[i], .hint = groups[i]};
        TMenuItems loose;
        std::optional<std::int32_t> lastIoType;
        for (rows.First(); !rows.Eof(); rows.Next()) {
            if (Number(rows, "F_NO_CREATE_MENU") != 0) continue;
            const std::int32_t ioType = Number(rows, "IO_TYPE");
            if (lastIoType && *lastIoType != ioType && (!loose.empty() || !groups.empty())) {
                loose.push_back(TMenuItem::Separator());
            }
            lastIoType = ioType;
            const std::int32_t addrId = Number(rows, "ADDR_ID");
            std::string caption = Text(rows, "DEVICE_NAME");
            if (caption.empty()) caption = Text(rows, "HW_NAME");
            if (std::ranges::find(kDevicesWithDialog, addrId) != std::end(kDevicesWithDialog)) caption += "...";
            TTreeAction& action =
                AddDynamic(DynamicActionKind::Device, "TNewDevice", caption, Text(rows, "DESCRIPTION"));
            action.AddrId = addrId;
            std::optional<TMenuItem> entry =
                EntryOf(dynamic_[static_cast<int>(DynamicActionKind::Device)].back(), target);
            if (!entry) continue;
            const std::string group = grouped ? Text(rows, "GROUP_NAME") : std::string{};
            const auto at =
                std::ranges::find_if(groups, [&](const std::string& name) { return EqualsNoCase(name, group); });
            if (!group.empty() && at != groups.end()) {
                grouped_entries[static_cast<std::size_t>(at - groups.begin())].items.push_back(std::move(*entry));
            } else {
                loose.push_back(std::move(*entry));
            }
        }
        bool anyGroup = false;
        for (TMenuItem& group : grouped_entries) {
            if (group.items.empty()) continue;
            menu.items.push_back(std::move(group));
            anyGroup = true;
        }
        if (anyGroup) menu.items.push_back(TMenuItem::Separator());
        for (TMenuItem& entry : loose) menu.items.push_back(std::move(entry));
        TidySeparators(menu.items);
        if (!menu.items.empty() && menu.items.back().kind == TMenuItem::Kind::Separator) menu.items.pop_back();
    } catch (const std::exception&) {
        AppendInternalError(menu);
        return true;
    }
    return menu.items.size() > before;
}

bool TWorkbenchTreeModule::BuildTemplateMenu(TMenuItem& menu, TVelServerModule& module, const Target& target) {
    FreeDynamic(DynamicActionKind::Scheme);
    if (RefreshedCatalogue(module, "CFG_SCHEMES", menu, false) == nullptr) return true;
    if (RefreshedCatalogue(module, "CFG_SCHEME_NODE", menu, false) == nullptr) return true;
    const std::size_t before = menu.items.size();
    try {
        constexpr std::int32_t kTemplateType = 1;
        NameList templates;
        module.GetSchemeList(kTemplateType, templates);
        for (const NamedId& scheme : templates) {
            TTreeAction& action = AddDynamic(DynamicActionKind::Scheme, "TNewScheme", "Шаблон "_cp + scheme.name,
                                             "Создание новой мнемосхемы на основе шаблона"_cp);
            action.SchemeType = 0;
            action.TemplateId = scheme.id;
            if (auto entry = EntryOf(dynamic_[static_cast<int>(DynamicActionKind::Scheme)].back(), target)) {
                menu.items.push_back(std::move(*entry));
            }
        }
    } catch (const std::exception&) {
        AppendInternalError(menu);
        return true;
    }
    return menu.items.size() > before;
}

namespace {

constexpr std::string_view kNewPointHint = "Создание новой точки"_cp;

}  // namespace

bool TWorkbenchTreeModule::BuildPointMenu(TMenuItem& menu, std::int32_t ioType, const Target& target) {
    FreeDynamic(DynamicActionKind::Point);
    const std::size_t before = menu.items.size();
    const auto add = [&](std::string_view caption, std::int32_t io, std::int32_t da) {
        TTreeAction& action = AddDynamic(DynamicActionKind::Point, "TNewPoint", caption, kNewPointHint);
        action.IOType = io;
        action.DAType = da;
        if (auto entry = EntryOf(dynamic_[static_cast<int>(DynamicActionKind::Point)].back(), target)) {
            menu.items.push_back(std::move(*entry));
        }
    };
    if (ioType != 0) {
        for (const NamedValue& type : kPointDataTypes) add(type.name, ioType, type.value);
    } else {
        for (const NamedValue& type : kPointIoTypes) add(type.name, type.value, kDefaultPointDataType);
    }
    return menu.items.size() > before;
}

bool TWorkbenchTreeModule::BuildPointMenuByDevice(TMenuItem& menu, std::int32_t inputType, std::int32_t diagType,
                                                  std::int32_t virtualType, std::int32_t outputType,
                                                  const Target& target) {
    FreeDynamic(DynamicActionKind::Point);
    const std::size_t before = menu.items.size();
    const auto add = [&](const NamedValue& io, std::int32_t daType) {
        if (daType == 0) return;
        TTreeAction& action = AddDynamic(DynamicActionKind::Point, "TNewPoint", io.name, kNewPointHint);
        action.IOType = io.value;
        action.DAType = daType;
        if (auto entry = EntryOf(dynamic_[static_cast<int>(DynamicActionKind::Point)].back(), target)) {
            menu.items.push_back(std::move(*entry));
        }
    };
    add(kPointIoTypes[0], inputType);
    add(kPointIoTypes[1], outputType);
    add(kPointIoTypes[2], virtualType);
    if (diagType != 0) {
        if (menu.items.size() > before) menu.items.push_back(TMenuItem::Separator());
        add(kPointIoTypes[3], diagType);
        if (!menu.items.empty() && menu.items.back().kind == TMenuItem::Kind::Separator) menu.items.pop_back();
    }
    return menu.items.size() > before;
}

bool TWorkbenchTreeModule::BuildEventMenu(TMenuItem& menu, std::int32_t eventType, const Target& target) {
    FreeDynamic(DynamicActionKind::Event);
    const std::size_t before = menu.items.size();
    for (const NamedValue& type : kEventTypes) {
        if (eventType != 0 && type.value != eventType) continue;
        TTreeAction& action =
            AddDynamic(DynamicActionKind::Event, "TNewEvent", type.name, "Создание нового события"_cp);
        action.EventType = type.value;
        if (auto entry = EntryOf(dynamic_[static_cast<int>(DynamicActionKind::Event)].back(), target)) {
            menu.items.push_back(std::move(*entry));
        }
    }
    return menu.items.size() > before;
}

bool TWorkbenchTreeModule::BuildConditionMenu(TMenuItem& menu, std::int32_t eventType, const Target& target) {
    FreeDynamic(DynamicActionKind::Condition);
    const auto found = std::ranges::find(kConditionMenus, eventType, &ConditionMenu::eventType);
    if (found == std::end(kConditionMenus)) {
        AppendInternalError(menu);
        return true;
    }
    const std::size_t before = menu.items.size();
    for (const NamedValue& kind : found->kinds) {
        TTreeAction& action =
            AddDynamic(DynamicActionKind::Condition, "TNewCondition", kind.name, "Создание нового условия события"_cp);
        action.EventType = eventType;
        action.ConditionType = kind.value;
        if (auto entry = EntryOf(dynamic_[static_cast<int>(DynamicActionKind::Condition)].back(), target)) {
            menu.items.push_back(std::move(*entry));
        }
    }
    return menu.items.size() > before;
}

TWorkbenchTreeModule& TreeModule() {
    static TWorkbenchTreeModule module;
    return module;
}

}  // namespace velmora
