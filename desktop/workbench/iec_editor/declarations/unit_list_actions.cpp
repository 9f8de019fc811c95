#include "desktop/workbench/iec_editor/declarations/unit_list_actions.h"

#include <QDockWidget>
#include <algorithm>

#include "desktop/common/dialogs/standard_commands.h"
#include "desktop/common/forms/menu_merge.h"
#include "desktop/designer/editor/component_editor.h"
#include "desktop/iec/model/types/type_lookup.h"
#include "desktop/iec/model/units/program.h"
#include "desktop/workbench/shell/shell_plugins.h"
#include "platform/base/format.h"
#include "platform/ui/menus.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

TdmUnitListActions*& Instance() {
    static TdmUnitListActions* instance = nullptr;
    return instance;
}

constexpr int kMergedGroup = 33;
constexpr int kProjectGroup = 30;
constexpr int kCommonGroup = 100;  // items of the shared pop-ups come after the specific ones
constexpr int kBookmarkCount = 10;

// Actions that no menu shows, though their keys work: a hidden Qt action could not run at all.
constexpr std::string_view kHiddenActions[] = {
    "IecProgramUnitShowInfoAction1", "IecCopyToFileAction1", "IecPasteFromFileAction1",  "IecItemCopyToFileAction1",
    "IecItemPasteFromFileAction1",   "IecNewConstAction2",   "VisualAlignToGridAction2",
};

// The images of unit templates by unit kind: standard, library or user, host library, other.
struct TemplateImages {
    int standard, library, host, other;
};
constexpr TemplateImages kFunctionImages{6, 8, 7, 20};
constexpr TemplateImages kBlockImages{10, 12, 11, 21};

// A panel toggle of the debugger's docks, found by name in the main window.
void TogglePanel(Action& action, std::string_view panelName) {
    action.setCheckable(true);
    const QString name = ToQt(panelName);
    action.OnUpdate = [name](Action& self) {
        QWidget* const main = MainForm();
        auto* const panel = main != nullptr ? main->findChild<QDockWidget*>(name) : nullptr;
        self.setEnabled(panel != nullptr);
        if (panel != nullptr) self.setChecked(panel->isVisible());
    };
    action.OnExecute = [name] {
        QWidget* const main = MainForm();
        auto* const panel = main != nullptr ? main->findChild<QDockWidget*>(name) : nullptr;
        if (panel == nullptr) return;
        const bool show = !panel->isVisible();
        panel->setVisible(show);
        panel->setProperty("Tag", show ? 1 : -1);
    };
}

}  // namespace

TdmUnitListActions* UnitListActions() {
    return Instance();
}

void SetUnitListActions(TdmUnitListActions* actions) {
    Instance() = actions;
}

template <class T, class... Args>
T& TdmUnitListActions::Add(std::vector<Action*>& list, std::string_view name, Args&&... args) {
    auto* const action = new T{this, std::forward<Args>(args)...};
    action->setObjectName(ToQt(name));
    byName_.emplace(std::string{name}, action);
    list.push_back(action);
    return *action;
}

TdmUnitListActions::TdmUnitListActions(QObject* parent) : QObject{parent} {
    setObjectName("dmUnitListActions");
    AddProgramUnitActions();
    AddCommonActions();
    AddTypeAndVarActions();
    AddBookmarkActions();
    AddVisualActions();
    AddExecActions();
    AddElementActions();
    BuildMenus();
}

TdmUnitListActions::~TdmUnitListActions() {
    if (Instance() == this) Instance() = nullptr;
}

Action* TdmUnitListActions::FindAction(std::string_view name) const {
    const auto found = byName_.find(name);
    return found != byName_.end() ? found->second : nullptr;
}

void TdmUnitListActions::AddProgramUnitActions() {
    auto& units = programUnitActions_;
    Add<TIecProgramUnitAddFnSTAction>(units, "IecProgramUnitAddFnSTAction1", "Язык &ST"_cp);
    Add<TIecProgramUnitAddFnFBDAction>(units, "IecProgramUnitAddFnFBDAction1", "Язык &FBD"_cp);
    Add<TIecProgramUnitAddBlockSTAction>(units, "IecProgramUnitAddBlockSTAction1", "Язык &ST"_cp);
    Add<TIecProgramUnitAddBlockFBDAction>(units, "IecProgramUnitAddBlockFBDAction1", "Язык &FBD"_cp);
    Add<TIecProgramUnitShowInfoAction>(units, "IecProgramUnitShowInfoAction1", "&Описание"_cp, "");
    Add<TIecProgramUnitShowSourceAction>(units, "IecProgramUnitShowSourceAction1", "&Показать исходный код"_cp, "");
    Add<TIecProgramUnitShowVars>(units, "IecProgramUnitShowVars1", "&Перейти к параметрам"_cp, "");
    Add<TIecInsertUnitToEditorAction>(units, "IecInsertUnitToEditorAction1", "&Вставить в программу"_cp, "");
    Add<TIecShowUnitSourceAction>(units, "IecShowUnitSourceAction1", "&Исходный текст"_cp, "");
    const std::string_view upHint = "Вверх|Перемещение выделенной единицы исполнения вверх по списку"_cp;
    const std::string_view downHint = "Вниз|Перемещение выделенной единицы исполнения вниз по списку"_cp;
    for (const int tag : {1, 2}) {
        auto& up = Add<TIecMoveObjectUpAction>(units, Format("IecMoveObjectUpAction%d", tag), "В&верх"_cp,
                                               tag == 1 ? upHint : std::string_view{}, tag);
        up.SetShortCuts({TextToShortCut("Ctrl+Up")});
        auto& down = Add<TIecMoveObjectDownAction>(units, Format("IecMoveObjectDownAction%d", tag), "В&низ"_cp,
                                                   tag == 1 ? downHint : std::string_view{}, tag);
        down.SetShortCuts({TextToShortCut("Ctrl+Down")});
    }
    Add<TIecBreakPointInvertAction>(units, "IecBreakPointInvertAction1", "Установить/сбросить точку &останова"_cp,
                                    "Установить или сбросить точку останова в текущей позиции"_cp)
        .SetShortCuts({TextToShortCut("Ctrl+F8")});
    Add<TIecCopyToFileAction>(units, "IecCopyToFileAction1", "Копировать в файл..."_cp, "")
        .SetShortCuts({TextToShortCut("F12")});
    Add<TIecPasteFromFileAction>(units, "IecPasteFromFileAction1", "Вставить из файла..."_cp, "");
    Add<TIecItemCopyToFileAction>(units, "IecItemCopyToFileAction1", "Копировать в файл..."_cp, "");
    Add<TIecItemPasteFromFileAction>(units, "IecItemPasteFromFileAction1", "Вставить из файла..."_cp, "");
    Add<TIecProgramItemShowSourceAction>(units, "IecProgramItemShowSourceAction1", "&Редактировать программу"_cp);
}

void TdmUnitListActions::AddCommonActions() {
    struct Common {
        std::string_view name;
        TCommonActionType code;
        std::string_view caption;
        std::vector<std::string_view> keys;
    };
    const Common commons[] = {
        {"CommonUndo1", TCommonActionType::Undo, "&Отменить"_cp, {"Ctrl+Z", "Alt+BkSp"}},
        {"CommonCut1", TCommonActionType::Cut, "&Вырезать"_cp, {"Ctrl+X", "Shift+Del"}},
        {"CommonCopy1", TCommonActionType::Copy, "&Копировать"_cp, {"Ctrl+C", "Ctrl+Ins"}},
        {"CommonPaste1", TCommonActionType::Paste, "Вст&авить"_cp, {"Ctrl+V", "Shift+Ins"}},
        {"CommonDelete1", TCommonActionType::Delete, "&Удалить"_cp, {"Del"}},
        {"CommonDeleteAll1", TCommonActionType::DeleteAll, "У&далить все"_cp, {}},
        {"CommonRename1", TCommonActionType::Rename, "Пере&именовать"_cp, {}},
        {"CommonDuplicate1", TCommonActionType::Duplicate, "&Дублировать"_cp, {"Ctrl+D"}},
        {"CommonPropsDlg1", TCommonActionType::PropsDlg, "Сво&йства"_cp, {}},
        {"CommonHelp1", TCommonActionType::Help, "&Справка"_cp, {}},
        {"CommonSelectAll1", TCommonActionType::SelectAll, "Выделить вс&е"_cp, {"Ctrl+A"}},
    };
    for (const Common& common : commons) {
        auto& action = Add<TCustomCommonAction>(programUnitActions_, common.name, common.code);
        if (const TCommonActionLook* const look = FindCommonActionLook(common.code)) action.SetHint(look->hint);
        action.SetCaption(common.caption);
        std::vector<TShortCut> keys;
        for (const std::string_view key : common.keys) keys.push_back(TextToShortCut(key));
        action.SetShortCuts(std::move(keys));
    }
}

void TdmUnitListActions::AddTypeAndVarActions() {
    auto& list = programUnitActions_;
    Add<TIecNewArrayTypeAction>(list, "IecNewArrayTypeAction1", "ARRAY");
    Add<TIecNewEnumTypeAction>(list, "IecNewEnumTypeAction1", "ENUMERATION");
    Add<TIecNewSubrangeTypeAction>(list, "IecNewSubrangeTypeAction1", "SUBRANGE");
    Add<TIecNewDerivedTypeAction>(list, "IecNewDerivedTypeAction1", "Производный тип"_cp, "");
    Add<TIecProgramTypeCreateAction>(list, "IecProgramTypeCreateAction1", "&Использовать диалог создания"_cp);
    Add<TIecParentTypeControlAction>(list, "IecParentTypeUnlink", "&Отменить наследование"_cp, "");
    Add<TIecNewConstAction>(list, "IecNewConstAction1", "&Константа"_cp, "", TNewDataObjectType::ndoSimple);
    Add<TIecNewConstAction>(list, "IecNewConstAction2", "&Константа, связанная с &точкой"_cp, "",
                            TNewDataObjectType::ndoLinkedWithPoint);
    Add<TIecNewVarAction>(list, "IecNewVarAction1", "&Переменная"_cp, "", TNewDataObjectType::ndoSimple);
    Add<TIecNewVarAction>(list, "IecNewVarAction2", "Переменная, связанная с &точкой"_cp, "",
                          TNewDataObjectType::ndoLinkedWithPoint);
    TogglePanel(Add<Action>(list, "ViewDebugVarsPanel1", "&Значения переменных"_cp), "DebugVarsPanel");
    TogglePanel(Add<Action>(list, "ViewDebugServicePanel1", "&Виртуальная машина"_cp), "DebugServicePanel");
}

void TdmUnitListActions::AddBookmarkActions() {
    for (int number = 1; number <= kBookmarkCount; ++number) {
        const std::string caption =
            number < kBookmarkCount ? Format("Закладка &%d"_cp, number) : std::string{"Закладка 1&0"_cp};
        Add<TIecToggleBookmarkAction>(programUnitActions_, Format("IecToggleBookmarkAction%d", number), caption, "",
                                      number);
        Add<TIecGotoBookmarkAction>(programUnitActions_, Format("IecGotoBookmarkAction%d", number), caption, "",
                                    number);
    }
}

void TdmUnitListActions::AddVisualActions() {
    struct Visual {
        std::string_view name;
        TVisualCommand command;
        std::string_view caption;
    };
    const Visual visuals[] = {
        {"VisualAlignLeftAction1", TVisualCommand::AlignLeft, "Выровнять по &левому краю"_cp},
        {"VisualAlignRightAction1", TVisualCommand::AlignRight, "Выровнять по &правому краю"_cp},
        {"VisualAlignHorzCenterAction1", TVisualCommand::AlignHorzCenter, "Выровнять по &середине"_cp},
        {"VisualAlignTopAction1", TVisualCommand::AlignTop, "Выровнять по верхнему краю"_cp},
        {"VisualAlignBottomAction1", TVisualCommand::AlignBottom, "Выровнять по нижнему краю"_cp},
        {"VisualAlignVertCenterAction1", TVisualCommand::AlignVertCenter, "Выровнять по вертикальному центру"_cp},
        {"VisualSameHeightAction1", TVisualCommand::SameHeight, "Сделать одной &высоты"_cp},
        {"VisualSameWidthAction1", TVisualCommand::SameWidth, "Сделать одной &ширины"_cp},
        {"VisualSameSizeAction1", TVisualCommand::SameSize, "Сделать одного &размера"_cp},
        {"VisualSizeToGridAction1", TVisualCommand::SizeToGrid, "Выровнять &размер по сетке"_cp},
        {"VisualAlignToGridAction1", TVisualCommand::AlignToGrid, "Выровнять &положение по сетке"_cp},
        {"VisualAlignToGridAction2", TVisualCommand::AlignToGrid, "&Выровнять по сетке"_cp},
        {"VisualSnapToGridAction1", TVisualCommand::SnapToGrid, "Перемещать и изменять размер по &сетке"_cp},
        {"VisualBringToFrontAction1", TVisualCommand::BringToFront, "На &передний план"_cp},
        {"VisualSendToBackAction1", TVisualCommand::SendToBack, "На &задний план"_cp},
        {"VisualSpacingHorzAction1", TVisualCommand::SpacingHorz, "Распределить по &горизонтали"_cp},
        {"VisualSpacingVertAction1", TVisualCommand::SpacingVert, "Распределить по &вертикали"_cp},
    };
    for (const Visual& visual : visuals) {
        Add<TVisualToolAction>(programUnitActions_, visual.name, visual.command, visual.caption);
    }
    Get<TVisualToolAction>("VisualAlignToGridAction2").Tag = 1;
}

void TdmUnitListActions::AddExecActions() {
    auto& exec = execActions_;
    Add<TIecCheckSyntaxAction>(exec, "IecCheckSyntaxAction1", "Проверить &синтаксис"_cp,
                               "Проверить синтаксис|Проверка синтаксиса текущей программы"_cp)
        .SetShortCuts({TextToShortCut("Ctrl+F9")});
    Add<TIecCompileAction>(exec, "IecCompileAction1", "&Компилировать"_cp,
                           "Компилировать|Построение исполняемого кода программы"_cp);
    Add<TIecLinesRunAction>(exec, "IecLinesRunAction1", "&Начать отладку"_cp,
                            "Начать отладку|Запуск программы на локальном имитаторе в режиме отладки"_cp)
        .SetShortCuts({TextToShortCut("F9")});
    Add<TIecLinesStopAction>(exec, "IecLinesStopAction1", "&Пауза"_cp,
                             "Пауза|Приостановка исполнения программы по окончании очередного цикла"_cp);
    Add<TIecLineDebugAction>(exec, "IecLineDebugAction2", "&Остановить отладку"_cp,
                             "Остановить отладку|Остановка исполнения программы и выход из режима отладки"_cp)
        .SetShortCuts({TextToShortCut("Shift+F9")});
    Add<TIecLinesStepInAction>(exec, "IecLinesStepInAction1", "Один шаг (с &заходом)"_cp,
                               "Один шаг (с заходом)|Выполнить одну команду программы с заходом внутрь функции или "
                               "блока"_cp)
        .SetShortCuts({TextToShortCut("F7")});
    Add<TIecLinesStepOverAction>(exec, "IecLinesStepOverAction1", "Один &шаг"_cp,
                                 "Один шаг|Выполнить одну команду программы без захода в функцию или блок"_cp)
        .SetShortCuts({TextToShortCut("F8")});
    Add<TIecBreakPointDeleteAction>(exec, "IecBreakPointDeleteAction1", "&Удалить"_cp,
                                    "Удалить|Удаление выделенной точки останова"_cp);
    Add<TIecBreakPointDeleteAllAction>(exec, "IecBreakPointDeleteAllAction1", "Удалить вс&е"_cp,
                                       "Удалить все|Удаление всех точек останова"_cp);
    Add<TIecBreakPointSourceAction>(exec, "IecBreakPointSourceAction1", "&Перейти к исходному тексту"_cp,
                                    "Перейти к исходному тексту|Переход к исходному тексту точки останова"_cp);
    Add<TIecCallStackSourceAction>(exec, "IecCallStackSourceAction1", "&Перейти к исходному тексту"_cp,
                                   "Перейти к исходному тексту|Переход к исходному тексту вызова"_cp);
    Add<TIecCopyMachineStateAction>(exec, "IecCopyMachineStateAction1", "&Копировать состояние виртуальной машины"_cp,
                                    "Копирование сведений о текущем состоянии виртуальной машины в буфер обмена"_cp);
    Add<TIecProgramItemsCompileAllAction>(exec, "IecProgramItemsCompileAllAction1",
                                          "К&омпилировать все программы..."_cp);
    Get<TIecLinesRunAction>("IecLinesRunAction1").OnUpdate = [this](Action&) { UpdateRunAction(); };
}

void TdmUnitListActions::UpdateRunAction() {
    auto& run = Get<TIecLinesRunAction>("IecLinesRunAction1");
    if (run.Debugging) {
        run.SetCaption("&Продолжить"_cp);
        run.SetHint("Продолжить|Продолжение исполнения программы"_cp);
    } else {
        run.SetCaption("&Начать отладку"_cp);
        run.SetHint("Начать отладку|Запуск программы на локальном имитаторе в режиме отладки"_cp);
    }
}

void TdmUnitListActions::AddElementActions() {
    struct Element {
        std::string_view name;
        std::string_view caption;
        int element;
    };
    const Element elements[] = {
        {"IecSelectElementAction", "Выделение"_cp, 0},
        {"IecLineElementAction", "Линия соединения"_cp, 10},
        {"IecCrossElementAction", "Пересечение линий"_cp, 12},
        {"IecTextElementAction", "Текст"_cp, 13},
        {"IecFunctionElementAction", "Функция"_cp, 24},
        {"IecBlockElementAction", "Блок"_cp, 25},
        {"IecVarElementAction", "Переменная"_cp, 16},
        {"IecNamedConstElementAction", "Именованная константа"_cp, 18},
        {"IecLabelElementAction", "Метка"_cp, 14},
        {"IecGotoElementAction", "Переход на метку"_cp, 21},
        {"IecReturnElementAction", "Выход из подпрограммы"_cp, 22},
    };
    for (const Element& element : elements) {
        Add<TIecElementAction>(elementActions_, element.name, element.caption, element.element);
    }
}

// The program and project actions belong to the project tree and the shell, which register them by name.
QAction* TdmUnitListActions::Shared(std::string_view name) {
    if (Action* const own = FindAction(name)) return own;
    if (const auto found = shared_.find(name); found != shared_.end()) return found->second;
    const auto& factories = Plugins().actions;
    const auto factory = factories.find(std::string{name});
    QAction* const action = factory != factories.end() && factory->second ? factory->second(this) : nullptr;
    shared_.emplace(std::string{name}, action);
    return action;
}

void TdmUnitListActions::AddItems(QMenu& menu, std::initializer_list<std::string_view> names) {
    for (const std::string_view name : names) {
        if (name == "-") {
            menu.addSeparator();
        } else if (std::ranges::find(kHiddenActions, name) != std::end(kHiddenActions)) {
            continue;
        } else if (QAction* const action = Shared(name)) {
            menu.addAction(action);
        }
    }
}

void TdmUnitListActions::BuildMenus() {
    programMenu_ = new QMenu;
    programMenu_->setObjectName("ProgramMenu");
    const auto submenu = [&](QMenu& parent, std::string_view caption) {
        QMenu* const menu = parent.addMenu(ToQt(caption));
        return menu;
    };

    QMenu* const project = submenu(*programMenu_, "&Проект"_cp);
    SetGroupIndex(*project->menuAction(), kProjectGroup);
    QMenu* const newProgram = submenu(*project, "Создать &программу"_cp);
    AddItems(*newProgram, {"NewProgram1", "NewProgram2"});
    AddItems(*project, {"IecProgramItemsCompileAllAction1", "-", "ConfigCheck1", "ConfigApply1", "-", "ProtectProject1",
                        "ProtectProject2", "ChangeUser1", "ProjectInfo1", "ProjectEventLog1"});

    QMenu* const program = submenu(*programMenu_, "Про&грамма"_cp);
    SetGroupIndex(*program->menuAction(), kMergedGroup);
    AddItems(*submenu(*program, "Добавить &функцию"_cp),
             {"IecProgramUnitAddFnSTAction1", "IecProgramUnitAddFnFBDAction1"});
    AddItems(*submenu(*program, "Добавить &блок"_cp),
             {"IecProgramUnitAddBlockSTAction1", "IecProgramUnitAddBlockFBDAction1"});
    AddItems(*submenu(*program, "Добавить &тип данных"_cp),
             {"IecNewArrayTypeAction1", "IecNewEnumTypeAction1", "IecNewSubrangeTypeAction1",
              "IecNewDerivedTypeAction1", "-", "IecProgramTypeCreateAction1"});
    AddItems(*submenu(*program, "Добавить п&еременную"_cp), {"IecNewVarAction1", "IecNewVarAction2"});
    AddItems(*submenu(*program, "Добавить конс&танту"_cp), {"IecNewConstAction1", "IecNewConstAction2"});
    // The move actions and the cancelling of inheritance are hidden in this menu; their keys work.
    AddItems(*program, {"-", "IecCheckSyntaxAction1", "IecCompileAction1", "-", "IecProgramUnitShowSourceAction1",
                        "IecProgramUnitShowVars1", "IecProgramUnitShowInfoAction1", "-"});
    mainParentTypesMenu_ = submenu(*program, "&Установить родительский тип"_cp);
    mainParentTypesMenu_->setObjectName("miMainParentTypes");
    mainParentTypesMenu_->menuAction()->setEnabled(false);
    QMenu* const toggles = submenu(*program, "Управление &закладками"_cp);
    QMenu* const gotos = submenu(*program, "Пере&ход на закладку"_cp);
    for (int number = 1; number <= kBookmarkCount; ++number) {
        toggles->addAction(FindAction(Format("IecToggleBookmarkAction%d", number)));
        gotos->addAction(FindAction(Format("IecGotoBookmarkAction%d", number)));
    }

    QMenu* const debug = submenu(*programMenu_, "&Отладка"_cp);
    SetGroupIndex(*debug->menuAction(), kMergedGroup);
    AddItems(*submenu(*debug, "П&анели отладчика"_cp), {"ViewDebugVarsPanel1", "ViewDebugServicePanel1"});
    AddItems(*debug, {"-", "IecLinesRunAction1", "IecLinesStopAction1", "IecLineDebugAction2", "-",
                      "IecLinesStepInAction1", "IecLinesStepOverAction1", "-"});
    AddItems(*submenu(*debug, "&Точки останова"_cp), {"IecBreakPointInvertAction1", "IecBreakPointDeleteAction1",
                                                      "IecBreakPointDeleteAllAction1", "IecBreakPointSourceAction1"});
    AddItems(*submenu(*debug, "&Стек вызовов"_cp), {"IecCallStackSourceAction1"});

    QMenu* const format = submenu(*programMenu_, "Форм&ат"_cp);
    SetGroupIndex(*format->menuAction(), kMergedGroup);
    AddItems(*format, {"VisualAlignToGridAction2"});
    AddItems(*submenu(*format, "&Положение"_cp),
             {"VisualAlignLeftAction1", "VisualAlignHorzCenterAction1", "VisualAlignRightAction1", "-",
              "VisualAlignTopAction1", "VisualAlignVertCenterAction1", "VisualAlignBottomAction1", "-",
              "VisualSpacingHorzAction1", "VisualSpacingVertAction1", "-", "VisualAlignToGridAction1"});
    AddItems(*submenu(*format, "&Размер"_cp), {"VisualSameHeightAction1", "VisualSameWidthAction1",
                                               "VisualSameSizeAction1", "-", "VisualSizeToGridAction1"});
    AddItems(*submenu(*format, "Пор&ядок"_cp), {"VisualBringToFrontAction1", "VisualSendToBackAction1"});
    AddItems(*submenu(*format, "Поворот и &отражение"_cp),
             {"RotateClockWise", "RotateCounterClockWise", "FlipHorz", "FlipVert"});
    AddItems(*format, {"-", "VisualSnapToGridAction1"});

    memoPopup_ = new QMenu;
    memoPopup_->setObjectName("MemoPopup");
    AddItems(*memoPopup_, {"CommonUndo1", "-", "CommonCut1", "CommonCopy1", "CommonPaste1", "CommonDelete1", "-",
                           "CommonSelectAll1", "-"});
    memoPopup_->addAction(toggles->menuAction());
    memoPopup_->addAction(gotos->menuAction());

    fnBlockList_ = new QMenu;
    fnBlockList_->setObjectName("Popup_FnBlockList");
    AddItems(*fnBlockList_,
             {"IecProgramUnitShowSourceAction1", "IecProgramUnitShowVars1", "IecProgramUnitShowInfoAction1", "-",
              "IecMoveObjectUpAction1", "IecMoveObjectDownAction1", "-", "CommonCut1", "CommonCopy1", "CommonPaste1",
              "-", "CommonDelete1", "CommonDeleteAll1", "CommonDuplicate1", "-", "IecCopyToFileAction1",
              "IecPasteFromFileAction1", "-", "CommonPropsDlg1"});
    fnBlockListFns_ = new QMenu;
    fnBlockListFns_->setObjectName("Popup_FnBlockList_Fns");
    fnBlockListFns_->addAction(ToQt("Добавить функцию на языке &ST"_cp), this,
                               [this] { FindAction("IecProgramUnitAddFnSTAction1")->Execute(); });
    fnBlockListFns_->addAction(ToQt("Добавить функцию на языке &FBD"_cp), this,
                               [this] { FindAction("IecProgramUnitAddFnFBDAction1")->Execute(); });
    fnBlockListBlocks_ = new QMenu;
    fnBlockListBlocks_->setObjectName("Popup_FnBlockList_Blocks");
    fnBlockListBlocks_->addAction(ToQt("Добавить блок на языке &ST"_cp), this,
                                  [this] { FindAction("IecProgramUnitAddBlockSTAction1")->Execute(); });
    fnBlockListBlocks_->addAction(ToQt("Добавить блок на языке &FBD"_cp), this,
                                  [this] { FindAction("IecProgramUnitAddBlockFBDAction1")->Execute(); });
    fnBlockListPopup_ = new QMenu;
    fnBlockListPopup_->setObjectName("TBXFnBlockListPopup");

    varList_ = new QMenu;
    varList_->setObjectName("Popup_VarList");
    AddItems(*varList_, {"IecMoveObjectUpAction2", "IecMoveObjectDownAction2", "-", "CommonCut1", "CommonCopy1",
                         "CommonPaste1", "-", "CommonDelete1", "CommonDeleteAll1", "CommonDuplicate1", "-",
                         "IecCopyToFileAction1", "IecPasteFromFileAction1", "-", "CommonPropsDlg1"});
    varListVars_ = new QMenu;
    varListVars_->setObjectName("Popup_VarList_Vars");
    varListVars_->addAction(ToQt("Добавить &переменную"_cp), this,
                            [this] { FindAction("IecNewVarAction1")->Execute(); });
    varListVars_->addAction(ToQt("Добавить переменную и связать с &точкой"_cp), this,
                            [this] { FindAction("IecNewVarAction2")->Execute(); });
    varListConsts_ = new QMenu;
    varListConsts_->setObjectName("Popup_VarList_Consts");
    varListConsts_->addAction(ToQt("Добавить &константу"_cp), this,
                              [this] { FindAction("IecNewConstAction1")->Execute(); });
    varListConsts_->addAction(ToQt("Добавить константу и связать с &точкой"_cp), this,
                              [this] { FindAction("IecNewConstAction2")->Execute(); });
    varListPopup_ = new QMenu;
    varListPopup_->setObjectName("TBXVarListPopup");

    designer_ = new QMenu;
    designer_->setObjectName("DesignerPopup");
    AddItems(*designer_, {"VisualAlignToGridAction1", "VisualSizeToGridAction1", "-", "VisualBringToFrontAction1",
                          "VisualSendToBackAction1", "-", "CommonCut1", "CommonCopy1", "CommonPaste1", "CommonDelete1",
                          "CommonDuplicate1", "-"});
    // The layout submenus are kept out of sight here: the format menu offers them.
    const auto hiddenSubmenu = [&](std::string_view caption, std::initializer_list<std::string_view> names) {
        QMenu* const menu = submenu(*designer_, caption);
        AddItems(*menu, names);
        menu->menuAction()->setVisible(false);
    };
    hiddenSubmenu("П&оложение"_cp,
                  {"VisualAlignLeftAction1", "VisualAlignHorzCenterAction1", "VisualAlignRightAction1", "-",
                   "VisualAlignTopAction1", "VisualAlignVertCenterAction1", "VisualAlignBottomAction1", "-",
                   "VisualSpacingHorzAction1", "VisualSpacingVertAction1"});
    hiddenSubmenu("Р&азмер"_cp, {"VisualSameHeightAction1", "VisualSameWidthAction1", "VisualSameSizeAction1"});
    hiddenSubmenu("По&рядок"_cp, {"VisualBringToFrontAction1", "VisualSendToBackAction1"});
    AddItems(*designer_, {"CommonPropsDlg1"});

    typesPopup_ = new QMenu;
    typesPopup_->setObjectName("TypesPopup");
    AddItems(*submenu(*typesPopup_, "Добавить &тип данных"_cp),
             {"IecNewArrayTypeAction1", "IecNewEnumTypeAction1", "IecNewSubrangeTypeAction1",
              "IecNewDerivedTypeAction1", "-", "IecProgramTypeCreateAction1"});
    popupParentTypesMenu_ = submenu(*typesPopup_, "Установить родительский тип"_cp);
    popupParentTypesMenu_->setObjectName("miPopupParentTypes");
    popupParentTypesMenu_->menuAction()->setEnabled(false);
    AddItems(*typesPopup_, {"IecParentTypeUnlink", "-", "CommonCut1", "CommonCopy1", "CommonPaste1", "-",
                            "CommonDelete1", "CommonDeleteAll1", "CommonDuplicate1", "-", "IecCopyToFileAction1",
                            "IecPasteFromFileAction1", "-", "CommonPropsDlg1"});

    unitPalettePopup_ = new QMenu;
    unitPalettePopup_->setObjectName("Popup_UnitPalette");
    AddItems(*unitPalettePopup_, {"IecInsertUnitToEditorAction1", "IecShowUnitSourceAction1"});

    for (QMenu* const common : {fnBlockList_, varList_, designer_}) {
        for (QAction* const item : common->actions()) SetGroupIndex(*item, kCommonGroup);
    }
    for (QMenu* const menu :
         {programMenu_, memoPopup_, fnBlockList_, fnBlockListFns_, fnBlockListBlocks_, fnBlockListPopup_, varList_,
          varListVars_, varListConsts_, varListPopup_, designer_, typesPopup_, unitPalettePopup_}) {
        connect(this, &QObject::destroyed, menu, [menu] { delete menu; });
    }
}

// Specific items (lower group index) first; for equal indexes the second menu's items.
void TdmUnitListActions::Rebuild(QMenu& popup, std::initializer_list<const QMenu*> menus) {
    popup.clear();
    int order = 0;
    std::vector<std::tuple<int, int, QAction*>> sorted;
    for (const QMenu* const menu : menus) {
        for (QAction* const item : menu->actions()) sorted.emplace_back(GroupIndex(*item), order++, item);
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
    for (const auto& entry : sorted) popup.addAction(std::get<2>(entry));
}

QMenu& TdmUnitListActions::UnitTreePopup(int nodeKind) {
    switch (nodeKind) {
        case 1:
        case 2: Rebuild(*fnBlockListPopup_, {fnBlockListFns_, fnBlockList_}); break;
        case 3:
        case 4: Rebuild(*fnBlockListPopup_, {fnBlockListBlocks_, fnBlockList_}); break;
        default: Rebuild(*fnBlockListPopup_, {fnBlockList_}); break;
    }
    return *fnBlockListPopup_;
}

QMenu& TdmUnitListActions::VarListPopup(VarListPart part) {
    switch (part) {
        case VarListPart::Vars: Rebuild(*varListPopup_, {varList_, varListVars_}); break;
        case VarListPart::Consts: Rebuild(*varListPopup_, {varList_, varListConsts_}); break;
        case VarListPart::Whole: Rebuild(*varListPopup_, {varList_}); break;
    }
    return *varListPopup_;
}

// The verbs are the specific items, which come before the shared ones.
TMenuItems TdmUnitListActions::DesignerPopup(TVelComponentEditor* editor, const std::function<void(int)>& onVerb) {
    TMenuItems items;
    if (editor != nullptr && editor->GetVerbCount() > 0) {
        items = editor->MakeMenuItems(onVerb);
        items.push_back(TMenuItem::Separator());
    }
    for (TMenuItem& item : MenuItemsOf(*designer_)) items.push_back(std::move(item));
    return items;
}

void TdmUnitListActions::FillParentTypeMenus(const std::vector<TDataType*>& types) {
    mainParentTypesMenu_->clear();
    popupParentTypesMenu_->clear();
    mainParentTypes_.clear();
    popupParentTypes_.clear();
    for (TDataType* const type : types) {
        mainParentTypes_.push_back(std::make_unique<TIecParentTypeControlAction>(*type));
        mainParentTypesMenu_->addAction(mainParentTypes_.back().get());
        popupParentTypes_.push_back(std::make_unique<TIecParentTypeControlAction>(*type));
        popupParentTypesMenu_->addAction(popupParentTypes_.back().get());
    }
    mainParentTypesMenu_->menuAction()->setEnabled(!types.empty());
    popupParentTypesMenu_->menuAction()->setEnabled(!types.empty());
}

void TdmUnitListActions::SetParentTypeVisibility(const TDataType* type) {
    for (const auto& action : mainParentTypes_) {
        action->setVisible(type == nullptr || action->ParentTypeNo != type->TypeNo());
    }
}

QMenu* TdmUnitListActions::ProgramMenuFor(TProgram& program, bool rebuild) {
    const std::string& mark = program.Template()->UnitMark();
    const std::int64_t changes = program.Types().ChangeCount();
    if (rebuild || mark != builtForMark_ || changes != builtForChangeCount_) {
        FillParentTypeMenus(CollectTypes(&program));
        builtForMark_ = mark;
        builtForChangeCount_ = changes;
    }
    return programMenu_;
}

int TdmUnitListActions::UnitTemplateImageIndex(const TObject* object, int fallback) {
    const auto* const unit = dynamic_cast<const TCustomUnitTemplate*>(object);
    if (unit == nullptr) return fallback;
    const TemplateImages* images = nullptr;
    if (dynamic_cast<const TFunctionTemplate*>(unit) != nullptr) images = &kFunctionImages;
    if (dynamic_cast<const TBlockTemplate*>(unit) != nullptr) images = &kBlockImages;
    if (images == nullptr) return fallback;
    switch (unit->UnitKind()) {
        case ukStd: return images->standard;
        case ukLib:
        case ukUser: return images->library;
        case ukVelLib: return images->host;
        default: return images->other;
    }
}

bool IsDeclarationListCommand(TCommonActionType command) {
    switch (command) {
        case TCommonActionType::Cut:
        case TCommonActionType::Copy:
        case TCommonActionType::Paste:
        case TCommonActionType::Delete:
        case TCommonActionType::Duplicate:
        case TCommonActionType::Save:
        case TCommonActionType::Import:
        case TCommonActionType::Export:
        case TCommonActionType::Print:
        case TCommonActionType::PropsDlg:
        case TCommonActionType::Help:
        case TCommonActionType::Find:
        case TCommonActionType::FindNext:
        case TCommonActionType::FindPrev:
        case TCommonActionType::Replace:
        case TCommonActionType::DeleteAll: return true;
        default: return false;
    }
}

}  // namespace velmora
