#include "desktop/workbench/mimic_designer/windows/scheme_menus.h"

#include <QApplication>
#include <QPixmap>
#include <memory>

#include "desktop/common/dialogs/standard_commands.h"
#include "desktop/common/forms/menu_merge.h"
#include "desktop/designer/base/design_classes.h"
#include "desktop/mimic/actions/action_item.h"
#include "desktop/workbench/iec_editor/window/editor_actions.h"
#include "desktop/workbench/mimic_designer/model/scheme_editor_model.h"
#include "desktop/workbench/mimic_designer/windows/target_interfaces.h"
#include "desktop/workbench/shell/shell_plugins.h"
#include "platform/os/cp1251.h"
#include "platform/os/embedded_file.h"
#include "platform/ui/qt_values.h"

namespace velmora {

std::span<const EmbeddedFile> SchemeDesignerIcons();

namespace {

struct CommonRow {
    const char* name;
    TCommonActionType code;
    std::string_view caption;
    std::string_view hint;
    std::initializer_list<const char*> keys;
};

const CommonRow kCommonRows[] = {
    {"CommonUndo1",
     TCommonActionType::Undo,
     "&Отменить"_cp,
     "Отменить|Отмена последнего действия"_cp,
     {"Ctrl+Z", "Alt+BkSp"}},
    {"CommonCut1",
     TCommonActionType::Cut,
     "&Вырезать"_cp,
     "Вырезать|Удаление выделенного элемента в буфер обмена"_cp,
     {"Ctrl+X", "Shift+Del"}},
    {"CommonCopy1",
     TCommonActionType::Copy,
     "&Копировать"_cp,
     "Копировать|Копирование выделенного элемента в буфер обмена"_cp,
     {"Ctrl+C", "Ctrl+Ins"}},
    {"CommonPaste1",
     TCommonActionType::Paste,
     "Вст&авить"_cp,
     "Вставить|Вставка содержимого буфера обмена"_cp,
     {"Ctrl+V", "Shift+Ins"}},
    {"CommonDelete1", TCommonActionType::Delete, "&Удалить"_cp, "Удалить|Удаление выделенного элемента"_cp, {"Del"}},
    {"CommonRename1",
     TCommonActionType::Rename,
     "Пере&именовать"_cp,
     "Переименовать|Переименование выделенного элемента"_cp,
     {}},
    {"CommonDuplicate1",
     TCommonActionType::Duplicate,
     "&Дублировать"_cp,
     "Дублировать|Создание копии выделенного элемента"_cp,
     {"Ctrl+D"}},
    {"CommonPropsDlg1",
     TCommonActionType::PropsDlg,
     "Сво&йства"_cp,
     "Свойства|Открытие диалогового окна свойств выделенного элемента"_cp,
     {}},
    {"CommonHelp1", TCommonActionType::Help, "&Справка"_cp, "Вызов справки для выделенного элемента"_cp, {}},
    {"CommonSelectAll1",
     TCommonActionType::SelectAll,
     "Выделить вс&е"_cp,
     "Выделить все|Выделение всех элементов"_cp,
     {"Ctrl+A"}},
    {"CommonDeleteAll1", TCommonActionType::DeleteAll, "У&далить все"_cp, "Удалить все|Удаление всех элементов"_cp, {}},
};

struct VisualRow {
    const char* name;
    TVisualCommand tool;
    std::string_view caption;
    std::string_view hint;
};

const VisualRow kVisualRows[] = {
    {"VisualAlignLeftAction1", TVisualCommand::AlignLeft, "Выровнять по &левому краю"_cp,
     "Выровнять по левому краю|Выравнивание выделенных элементов по левому краю"_cp},
    {"VisualAlignRightAction1", TVisualCommand::AlignRight, "Выровнять по &правому краю"_cp,
     "Выровнять по правому краю|Выравнивание выделенных элементов по правому краю"_cp},
    {"VisualAlignHorzCenterAction1", TVisualCommand::AlignHorzCenter, "Выровнять по &центру"_cp,
     "Выровнять по центру|Выравнивание центров выделенных элементов по горизонтали"_cp},
    {"VisualAlignTopAction1", TVisualCommand::AlignTop, "Выровнять по &верхнему краю"_cp,
     "Выровнять по верхнему краю|Выравнивание выделенных элементов по верхнему краю"_cp},
    {"VisualAlignBottomAction1", TVisualCommand::AlignBottom, "Выровнять по &нижнему краю"_cp,
     "Выровнять по нижнему краю|Выравнивание выделенных элементов по нижнему краю"_cp},
    {"VisualAlignVertCenterAction1", TVisualCommand::AlignVertCenter, "Выровнять по &середине"_cp,
     "Выровнять по середине|Выравнивание центров выделенных элементов по вертикали"_cp},
    {"VisualSameHeightAction1", TVisualCommand::SameHeight, "Сделать одной &высоты"_cp,
     "Сделать одной высоты|Выравнивание высоты выделенных элементов"_cp},
    {"VisualSameWidthAction1", TVisualCommand::SameWidth, "Сделать одной &ширины"_cp,
     "Сделать одной ширины|Выравнивание ширины выделенных элементов"_cp},
    {"VisualSameSizeAction1", TVisualCommand::SameSize, "Сделать одного &размера"_cp,
     "Сделать одного размера|Выравнивание размера выделенных элементов"_cp},
    {"VisualSizeToGridAction1", TVisualCommand::SizeToGrid, "Выровнять &размер по сетке"_cp,
     "Выровнять размер по сетке|Выравнивание размера по сетке"_cp},
    {"VisualAlignToGridAction1", TVisualCommand::AlignToGrid, "Выровнять &положение по сетке"_cp,
     "Выровнять положение по сетке|Выравнивание положения по сетке"_cp},
    {"VisualSnapToGridAction1", TVisualCommand::SnapToGrid, "Перемещать и изменять размер по &сетке"_cp,
     "Перемещать и изменять размер по сетке|Перемещение и изменение размера по сетке"_cp},
    {"VisualBringToFrontAction1", TVisualCommand::BringToFront, "На &передний план"_cp,
     "На передний план|Размещение выделенного элемента впереди остальных элементов"_cp},
    {"VisualSendToBackAction1", TVisualCommand::SendToBack, "На &задний план"_cp,
     "На задний план|Размещение выделенного элемента позади всех остальных элементов"_cp},
};

struct AddActionRow {
    const char* name;
    TActionType type;
    std::string_view hint;
};

const AddActionRow kAddActionRows[] = {
    {"SchemeAddAction_SendValue", TActionType::atSendValue, "SendValue|Добавление действия \"Установить значение\""_cp},
    {"SchemeAddAction_SendPosition", TActionType::atSendPosition,
     "SendPosition|Добавление действия \"Установить значение по позиции\""_cp},
    {"SchemeAddAction_SendCheckValue", TActionType::atSendCheckValue,
     "SendCheckValue|Добавление действия \"Установить значение по CheckValue\""_cp},
    {"SchemeAddAction_SendUncheckValue", TActionType::atSendUncheckValue,
     "SendUncheckValue|Добавление действия \"Установить значение по UncheckValue\""_cp},
    {"SchemeAddAction_SendStatus", TActionType::atSendStatus,
     "SendStatus|Добавление действия \"Установить статус\""_cp},
    {"SchemeAddAction_GotoScheme", TActionType::atGotoScheme,
     "GotoScheme|Добавление действия \"Перейти на мнемосхему\""_cp},
    {"SchemeAddAction_ShowPopupScheme", TActionType::atShowSchemePopup,
     "ShowPopupScheme|Добавление действия \"Показать мнемосхему во всплывающем окне\""_cp},
    {"SchemeAddAction_ShowModalScheme", TActionType::atShowSchemeModal,
     "ShowModalScheme|Добавление действия \"Показать мнемосхему в диалоговом окне\""_cp},
    {"SchemeAddAction_CloseScheme", TActionType::atCloseScheme,
     "CloseScheme|Добавление действия \"Закрыть мнемосхему\""_cp},
    {"SchemeAddAction_GetPassword", TActionType::atPassword,
     "GetPassword|Добавление действия \"Подтверждение прав пользователя\""_cp},
    {"SchemeAddAction_Confirmation", TActionType::atConfirmation,
     "Confirmation|Добавление действия \"Подтверждение\""_cp},
    {"SchemeAddAction_GetDisabled", TActionType::atGetEnabled,
     "GetDisabled|Добавление действия \"Параметры доступности элемента\""_cp},
    {"SchemeAddAction_GetDown", TActionType::atGetDown,
     "GetDown|Добавление действия \"Параметры получения нажатого состояния элемента\""_cp},
    {"SchemeAddAction_GetChecked", TActionType::atGetChecked,
     "GetChecked|Добавление действия \"Параметры получения состояния \"Отмечено\""_cp},
    {"SchemeAddAction_GetPosition", TActionType::atGetPosition,
     "PositionConditions|Добавление действия \"Параметры получения текущего значения (положения)\""_cp},
    {"SchemeAddAction_PrintScheme", TActionType::atPrintScheme, "Печать мнемосхемы"_cp},
    {"SchemeAddAction_Exit", TActionType::atExit, "Выход из программы"_cp},
};

// The project commands that the scheme menu shows, when the project tree has registered them.
const char* const kProjectActions[] = {"ConfigCheck1", "ConfigApply1", nullptr,           "ProtectProject1",
                                       nullptr,        "ProjectInfo1", "ProjectEventLog1"};

// Where the scheme menu's copy of a project command reads otherwise than the project tree's.
struct ProjectWording {
    const char* name;
    std::string_view caption;  // empty: the tree's
    std::string_view hint;
};
const ProjectWording kProjectWordings[] = {
    {"ProtectProject1", "&Включить защиту паролем"_cp, {}},
    {"ProjectEventLog1", {}, "Просмотр журнала изменений выбранного проекта"_cp},
};

// Group indexes of the merged menus: the project menu replaces the main window's, the others go beside it.
constexpr int kProjectMenuGroup = 30;
constexpr int kSchemeMenuGroup = 31;
constexpr int kFormatMenuGroup = 33;

// The palette's pictures by the index its entries name (4 and 5 a page closed and open).
constexpr std::pair<int, std::string_view> kElementImages[] = {
    {4, "page_closed"},
    {5, "page_open"},
    {6, "button"},
    {7, "check_button"},
    {8, "radio_button"},
    {9, "check_box"},
    {10, "up_down"},
    {11, "track_bar"},
    {12, "edit"},
    {13, "bevel"},
    {14, "image"},
    {15, "text"},
    {16, "group_box"},
    {17, "panel"},
    {18, "tab_control"},
    {19, "context_menu"},
    {20, "rectangle"},
    {21, "ellipse"},
    {22, "arc"},
    {23, "sector"},
    {24, "regular_polygon"},
    {25, "line"},
    {26, "polygon"},
    {27, "line_trend"},
    {28, "hist_trend"},
    {29, "view_value"},
    {30, "animation"},
    {31, "sound"},
    {32, "horz_line_indicator"},
    {33, "vert_line_indicator"},
    {34, "arrow_circle_indicator"},
    {35, "arrow_rect_indicator"},
    {36, "arrow_corner_indicator"},
    {37, "tube_cross_t"},
    {38, "tube_cross_x"},
    {39, "tube"},
    {40, "hot_spot"},
    {41, "event_grid"},
    {42, "hist_event_grid"},
    {43, "action"},
};

// The variable list's pictures are kept beside the palette's, above its indexes.
constexpr int kVarImageBase = 1000;

QIcon IconFile(std::string_view name) {
    const std::string file = "icons/" + std::string{name} + ".svg";
    for (const EmbeddedFile& icon : SchemeDesignerIcons()) {
        if (icon.name != file) continue;
        QPixmap picture;
        picture.loadFromData(reinterpret_cast<const uchar*>(icon.contents.data()),
                             static_cast<uint>(icon.contents.size()), "SVG");
        return QIcon{picture};
    }
    return {};
}

std::vector<TShortCut> Keys(std::initializer_list<const char*> texts) {
    std::vector<TShortCut> keys;
    for (const char* const text : texts) keys.push_back(TextToShortCut(text));
    return keys;
}

class TSchemeObjectAction : public Action {
public:
    TSchemeObjectAction(QObject* parent, std::string_view caption, std::string_view hint, std::int32_t kind,
                        std::optional<bool> moveDown)
        : Action{parent, caption, hint}, kind_{kind}, moveDown_{moveDown} {}

protected:
    bool HandlesTarget(const ActionTarget& target) override { return target.As<ISchemeObjectTarget>() != nullptr; }
    void UpdateTarget(const ActionTarget& target) override {
        ISchemeObjectTarget& objects = *target.As<ISchemeObjectTarget>();
        setEnabled(moveDown_ ? objects.CanMoveObject(0, *moveDown_) : objects.CanAddObject(kind_));
    }
    void ExecuteTarget(const ActionTarget& target) override {
        ISchemeObjectTarget& objects = *target.As<ISchemeObjectTarget>();
        if (moveDown_) {
            objects.MoveObject(0, *moveDown_);
        } else {
            objects.AddObject(kind_);
        }
    }

private:
    std::int32_t kind_;
    std::optional<bool> moveDown_;
};

}  // namespace

TdmSchemeMenuActions::TdmSchemeMenuActions() : QObject{qApp} {
    BuildActions();
    BuildMenus();
}

TdmSchemeMenuActions::~TdmSchemeMenuActions() {
    delete mainMenu_;
    delete varsPopup_;
    delete elementsPopup_;
}

Action* TdmSchemeMenuActions::FindAction(std::string_view name) const {
    const auto found = actions_.find(std::string{name});
    return found == actions_.end() ? nullptr : found->second;
}

Action& TdmSchemeMenuActions::Add(std::string name, Action* action) {
    action->setObjectName(QString::fromStdString(name));
    actions_[std::move(name)] = action;
    return *action;
}

void TdmSchemeMenuActions::BuildActions() {
    for (const CommonRow& row : kCommonRows) {
        auto* const action = new TCustomCommonAction{this, row.code};
        SetStandardLook(*action);
        action->SetCaption(row.caption);
        action->SetHint(row.hint);
        action->SetShortCuts(Keys(row.keys));
        Add(row.name, action);
    }
    for (const VisualRow& row : kVisualRows)
        Add(row.name, new TVisualToolAction{this, row.tool, row.caption, row.hint});
    const struct {
        const char* name;
        std::string_view caption;
        TRotateType rotate;
        TFlipType flip;
    } kTurns[] = {
        {"RotateClockWise", "Повернуть &вправо на 90°"_cp, TRotateType::rClockWise, TFlipType::fNone},
        {"RotateCounterClockWise", "Повернуть в&лево на 90°"_cp, TRotateType::rCounterClockWise, TFlipType::fNone},
        {"FlipHorz", "Отразить сл&ева направо"_cp, TRotateType::rNone, TFlipType::fHorz},
        {"FlipVert", "Отразить свер&ху вниз"_cp, TRotateType::rNone, TFlipType::fVert},
    };
    for (const auto& turn : kTurns) {
        const TRotateType rotate = turn.rotate;
        const TFlipType flip = turn.flip;
        std::string hint{turn.caption};
        std::erase(hint, '&');
        Add(turn.name, new InterfaceAction<IVelFlipTool>(
                           this, turn.caption, hint,
                           [=](IVelFlipTool& tool) {
                               if (flip != TFlipType::fNone) {
                                   tool.Flip(flip);
                               } else {
                                   tool.Rotate(rotate);
                               }
                           },
                           [=](IVelFlipTool& tool) {
                               return flip != TFlipType::fNone ? tool.CanFlip(flip) : tool.CanRotate(rotate);
                           }));
    }
    Add("SchemeItemEdit1",
        new InterfaceAction<ISchemeItemEditTarget>(
            this, "Редактировать мнемосхему"_cp, {}, [](ISchemeItemEditTarget& item) { item.Edit(); },
            [](ISchemeItemEditTarget& item) { return item.CanEdit(); }));
    Add("SchemeInsertElement1",
        new InterfaceAction<IElementInsertTarget>(
            this, "Вставить в мнемосхему"_cp, "Вставить в мнемосхему|Добавление текущего элемента в мнемосхему"_cp,
            [](IElementInsertTarget& palette) { palette.Insert(); },
            [](IElementInsertTarget& palette) { return palette.CanInsert(); }));
    Add("SchemeAddVar_In",
        new TSchemeObjectAction{this, "В&ходная переменная"_cp,
                                "Добавить входную переменную|Добавление входной переменной мнемосхемы"_cp,
                                static_cast<std::int32_t>(TSchemeVarPlacement::vpIn), std::nullopt});
    Add("SchemeAddVar_Local",
        new TSchemeObjectAction{this, "&Локальная переменная"_cp,
                                "Добавить локальную переменную|Добавление локальное переменной мнемосхемы"_cp,
                                static_cast<std::int32_t>(TSchemeVarPlacement::vpLocal), std::nullopt});
    Add("SchemeMoveObject_Up", new TSchemeObjectAction{this, "В&верх"_cp, {}, 0, false});
    Add("SchemeMoveObject_Down", new TSchemeObjectAction{this, "Вни&з"_cp, {}, 0, true});
    for (const AddActionRow& row : kAddActionRows) {
        Add(row.name, new TSchemeObjectAction{this, ActionTypeToText(static_cast<int>(row.type)), row.hint,
                                              kAddActionKindBase + static_cast<std::int32_t>(row.type), std::nullopt});
    }
}

void TdmSchemeMenuActions::BuildMenus() {
    const auto add = [this](QMenu& menu, const char* name) {
        if (QAction* const action = FindAction(name)) menu.addAction(action);
    };
    const auto entries = [&](QMenu& menu, std::initializer_list<const char*> names) {
        for (const char* const name : names) {
            if (name == nullptr) {
                menu.addSeparator();
            } else {
                add(menu, name);
            }
        }
    };

    // The main window merges the three menus of the holder into its menu bar by their group indexes.
    mainMenu_ = new QMenu;
    mainMenu_->setObjectName("SchemeMainMenu");
    const auto top = [this](std::string_view caption, int group) {
        QMenu* const menu = mainMenu_->addMenu(ToQt(caption));
        SetGroupIndex(*menu->menuAction(), group);
        return menu;
    };
    QMenu* const project = top("&Проект"_cp, kProjectMenuGroup);
    // The project tree's scheme item puts the project's templates after the separator when the menu is rebuilt.
    QMenu* const newScheme = project->addMenu(ToQt("Создать &мнемосхему"_cp));
    newSchemeMenu_ = newScheme;
    newScheme->menuAction()->setStatusTip(ToQt("Создание новой мнемосхемы"_cp));
    if (const auto& factory = Plugins().actions["NewScheme1"]) newScheme->addAction(factory(this));
    newScheme->addSeparator();
    newScheme->addAction(ToQt("(Нет шаблонов мнемосхем)"_cp))->setEnabled(false);
    project->addSeparator();
    for (const char* const name : kProjectActions) {
        if (name == nullptr) {
            project->addSeparator();
            continue;
        }
        const auto& factory = Plugins().actions[name];
        if (!factory) continue;
        QAction* const action = factory(this);
        for (const ProjectWording& wording : kProjectWordings) {
            auto* const own = dynamic_cast<Action*>(action);
            if (own == nullptr || std::string_view{wording.name} != name) continue;
            if (!wording.caption.empty()) own->SetCaption(wording.caption);
            if (!wording.hint.empty()) own->SetHint(wording.hint);
        }
        project->addAction(action);
    }
    QMenu* const scheme = top("Мнемос&хема"_cp, kSchemeMenuGroup);
    QMenu* const addVar = scheme->addMenu(ToQt("Добавить &переменную"_cp));
    entries(*addVar, {"SchemeAddVar_In", "SchemeAddVar_Local"});
    QMenu* const format = top("Форм&ат"_cp, kFormatMenuGroup);
    entries(*format->addMenu(ToQt("П&оложение"_cp)),
            {"VisualAlignToGridAction1", nullptr, "VisualAlignLeftAction1", "VisualAlignHorzCenterAction1",
             "VisualAlignRightAction1", nullptr, "VisualAlignTopAction1", "VisualAlignVertCenterAction1",
             "VisualAlignBottomAction1"});
    entries(*format->addMenu(ToQt("Р&азмер"_cp)), {"VisualSizeToGridAction1", nullptr, "VisualSameHeightAction1",
                                                   "VisualSameWidthAction1", "VisualSameSizeAction1"});
    entries(*format->addMenu(ToQt("По&рядок"_cp)), {"VisualBringToFrontAction1", "VisualSendToBackAction1"});
    entries(*format->addMenu(ToQt("По&ворот и отражение"_cp)),
            {"RotateClockWise", "RotateCounterClockWise", "FlipHorz", "FlipVert"});
    format->addSeparator();
    add(*format, "VisualSnapToGridAction1");
    mainMenus_ = {project, scheme, format};

    varsPopup_ = new QMenu;
    QMenu* const addVarPopup = varsPopup_->addMenu(ToQt("Добавить переменную"_cp));
    entries(*addVarPopup, {"SchemeAddVar_In", "SchemeAddVar_Local"});
    entries(*varsPopup_,
            {nullptr, "CommonCut1", "CommonCopy1", "CommonPaste1", nullptr, "CommonDelete1", "CommonDeleteAll1",
             "CommonDuplicate1", nullptr, "SchemeMoveObject_Up", "SchemeMoveObject_Down", nullptr, "CommonPropsDlg1"});
    elementsPopup_ = new QMenu;
    add(*elementsPopup_, "SchemeInsertElement1");
}

QMenu& TdmSchemeMenuActions::SchemeMainMenu(bool rebuild, ISchemeTreeItem* item) {
    if (rebuild && item != nullptr && FillTemplates) FillTemplates(*item, *newSchemeMenu_);
    return *mainMenu_;
}

TdmSchemeMenuActions& SchemeMenus() {
    static QPointer<TdmSchemeMenuActions> menus;
    if (!menus) menus = new TdmSchemeMenuActions;
    return *menus;
}

QIcon TdmSchemeMenuActions::Picture(int key, std::string_view file) {
    if (const auto known = pictures_.find(key); known != pictures_.end()) return known->second;
    return pictures_.emplace(key, IconFile(file)).first->second;
}

QIcon ElementImage(int index) {
    for (const auto& [number, name] : kElementImages) {
        if (number == index) return SchemeMenus().Picture(index, name);
    }
    return {};
}

QIcon VarImage(TVarImage image) {
    constexpr std::string_view kFiles[] = {"var_group_closed", "var_group_open", "variable"};
    const int index = static_cast<int>(image);
    return SchemeMenus().Picture(kVarImageBase + index, kFiles[index]);
}

TMenuItems BuildDesignerPopup(TSchemeEditorModel& model, TVelComponentEditor* editor,
                              const std::function<void(int)>& onVerb) {
    const auto command = [&model](std::string_view caption, TCommonActionType code) {
        TMenuItem item{.caption = std::string{caption}, .onClick = [&model, code] { model.ExecuteCommand(code); }};
        item.enabled = model.CanExecuteCommand(code);
        return item;
    };
    const TMenuItem separator{.kind = TMenuItem::Kind::Separator};
    const TMenuItem properties = command("Сво&йства"_cp, TCommonActionType::PropsDlg);
    TMenuItems menu;
    if (editor != nullptr && editor->GetVerbCount() > 0) {
        menu = editor->MakeMenuItems(onVerb);
        menu.push_back(separator);
        menu.push_back(properties);
        return menu;
    }
    const auto tool = [&model](std::string_view caption, TVisualCommand code) {
        const int number = static_cast<int>(code);
        TMenuItem item{.caption = std::string{caption},
                       .onClick = [&model, number] { model.ExecuteVisualTool(number); }};
        item.enabled = model.CanExecuteVisualTool(number);
        return item;
    };
    menu = {tool("Выровнять &положение по сетке"_cp, TVisualCommand::AlignToGrid),
            tool("Выровнять &размер по сетке"_cp, TVisualCommand::SizeToGrid),
            separator,
            tool("На &передний план"_cp, TVisualCommand::BringToFront),
            tool("На &задний план"_cp, TVisualCommand::SendToBack),
            separator,
            command("&Вырезать"_cp, TCommonActionType::Cut),
            command("&Копировать"_cp, TCommonActionType::Copy),
            command("Вст&авить"_cp, TCommonActionType::Paste),
            separator,
            command("&Удалить"_cp, TCommonActionType::Delete),
            command("&Дублировать"_cp, TCommonActionType::Duplicate),
            separator,
            properties};
    return menu;
}

}  // namespace velmora
