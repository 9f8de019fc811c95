// The commands that the main window handles itself, and the standard editing commands of the desktop programs.
// A command that the project tree or an editor registers under the same name takes the place of the shell's.
#include <QActionGroup>
#include <QComboBox>
#include <QDockWidget>
#include <QMainWindow>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <filesystem>

#include "desktop/common/browse/project_tree.h"
#include "desktop/common/browse/startup_dialog.h"
#include "desktop/common/datatree/views/tree_view.h"
#include "desktop/common/dialogs/about_dialog.h"
#include "desktop/common/dialogs/standard_commands.h"
#include "desktop/common/forms/menu_merge.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/workbench/shell/main_form.h"
#include "desktop/workbench/shell/shell_plugins.h"
#include "platform/os/cp1251.h"
#include "platform/os/process.h"
#include "platform/ui/actions.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

struct CommonEntry {
    const char* name;
    TCommonActionType code;
    std::string_view caption;
    std::initializer_list<const char*> shortCuts;
    bool hidden = false;
};

const CommonEntry kCommonEntries[] = {
    {"FileSave1", TCommonActionType::Save, "&Сохранить"_cp, {"Ctrl+S"}},
    {"FileImport1", TCommonActionType::Import, "&Импорт..."_cp, {}},
    {"FileExport1", TCommonActionType::Export, "&Экспорт..."_cp, {}},
    {"FilePrint1", TCommonActionType::Print, "&Печать..."_cp, {"Ctrl+P"}},
    {"EditUndo1", TCommonActionType::Undo, "&Отменить"_cp, {"Ctrl+Z", "Alt+BkSp"}},
    {"EditCut1", TCommonActionType::Cut, "&Вырезать"_cp, {"Ctrl+X", "Shift+Del"}},
    {"EditCopy1", TCommonActionType::Copy, "&Копировать"_cp, {"Ctrl+C", "Ctrl+Ins"}},
    {"EditPaste1", TCommonActionType::Paste, "Вст&авить"_cp, {"Ctrl+V", "Shift+Ins"}},
    {"EditDelete1", TCommonActionType::Delete, "&Удалить"_cp, {"Del"}},
    {"EditDeleteAll1", TCommonActionType::DeleteAll, "Удалить вс&е"_cp, {}, true},
    {"EditRename1", TCommonActionType::Rename, "Пере&именовать"_cp, {"F2"}},
    {"EditDuplicate1", TCommonActionType::Duplicate, "&Дублировать"_cp, {"Ctrl+D", "Ctrl+Shift+D"}},
    {"EditProperties1", TCommonActionType::PropsDlg, "Сво&йства"_cp, {"Alt+Enter"}},
    {"EditFind1", TCommonActionType::Find, "&Найти..."_cp, {"Ctrl+F"}},
    {"EditFindNo1", TCommonActionType::FindNo, "Найти по но&меру..."_cp, {}},
    {"EditFindNext1", TCommonActionType::FindNext, "Найти &далее"_cp, {"F3"}},
    {"EditFindPrev1", TCommonActionType::FindPrev, "Найти &ранее"_cp, {"Shift+F3"}},
    {"EditReplace1", TCommonActionType::Replace, "&Заменить..."_cp, {"Ctrl+H"}},
    {"EditSelectAll1", TCommonActionType::SelectAll, "Выделить вс&е"_cp, {"Ctrl+A"}},
    {"ViewShowLink1", TCommonActionType::ShowLink, "Показать привязку в &ресурсах"_cp, {}, true},
    {"ViewGotoLink1", TCommonActionType::GotoLink, "Пе&рейти к привязке в ресурсах"_cp, {}, true},
};

struct PanelEntry {
    const char* name;
    const char* panel;
    std::string_view caption;
    const char* shortCut;
};

const PanelEntry kPanelEntries[] = {
    {"ViewProjectPanel1", "ProjectPanel1", "Навигатор &проекта"_cp, "Alt+1"},
    {"ViewProjectPanel2", "ProjectPanel2", "Навигатор проекта (&дополнительная панель)"_cp, "Alt+2"},
    {"ViewOutput1", "OutputPanel", "Сооб&щения среды разработки"_cp, "Alt+3"},
    {"ViewInspector1", "InspectorPanel", "Инспектор сво&йств"_cp, "Alt+P"},
    {"ViewToolbox1", "ToolboxPanel", "Па&литра элементов"_cp, "Alt+X"},
    {"ViewIecStruct1", "IecStructPanel", "&Функции и блоки программы"_cp, "Alt+S"},
    {"ViewIecVars1", "IecVarsPanel", "Пере&менные и константы программы"_cp, "Alt+V"},
    {"ViewSchemeVars1", "SchemeVarsPanel", "Переменные мнемос&хемы"_cp, "Alt+M"},
};

std::vector<TShortCut> Keys(std::initializer_list<const char*> texts) {
    std::vector<TShortCut> keys;
    for (const char* text : texts) keys.push_back(TextToShortCut(text));
    return keys;
}

}  // namespace

void TMainForm::BuildShellActions() {
    const auto own = [this](const char* name) { return FindAction(name) == nullptr; };
    for (const CommonEntry& entry : kCommonEntries) {
        if (!own(entry.name)) continue;
        auto* const action = new TCustomCommonAction{this, entry.code};
        SetStandardLook(*action);
        action->SetCaption(entry.caption);
        action->SetShortCuts(Keys(entry.shortCuts));
        action->setVisible(!entry.hidden);
        AddAction(entry.name, action);
    }
    const auto plain = [&](const char* name, std::string_view caption, std::function<void()> execute,
                           std::initializer_list<const char*> keys = {}) -> Action* {
        if (!own(name)) return nullptr;
        auto* const action = new Action{this, caption};
        action->OnExecute = std::move(execute);
        if (keys.size() > 0) action->SetShortCuts(Keys(keys));
        AddAction(name, action);
        return action;
    };

    // Kept in the creation menu for its place, as the redundant project is: hidden, with nothing to run.
    if (Action* const action = plain("FileNewCopy1", "&Копию проекта..."_cp, [] {})) action->setVisible(false);
    plain("FileExit1", "В&ыход"_cp, [this] { close(); });
    plain("FilePageSetup1", "Пара&метры страницы..."_cp, [this] { PageSetup(); });
    for (const PanelEntry& entry : kPanelEntries) {
        if (Action* const action = plain(entry.name, entry.caption, [this, panel = entry.panel] { TogglePanel(panel); },
                                         {entry.shortCut})) {
            action->setCheckable(true);
            action->OnUpdate = [this, panel = entry.panel](Action& self) {
                const QDockWidget* const dock = Panel(panel);
                self.setChecked(dock != nullptr && (!dock->isHidden() || PanelAutoHide(*dock)));
            };
        }
    }
    if (Action* const action = plain("ViewStatusbar1", "Строка состо&яния"_cp, [this] {
            QStatusBar* const bar = frame_->statusBar();
            bar->setVisible(bar->isHidden());
        })) {
        action->setCheckable(true);
        action->OnUpdate = [this](Action& self) { self.setChecked(!frame_->statusBar()->isHidden()); };
    }
    if (Action* const action = plain("ViewDescriptions1", "Показывать опис&ание элементов"_cp, [this] {
            const bool show = !trees_[0]->ShowDescriptions();
            for (TDataTreeView* tree : trees_) tree->SetShowDescriptions(show);
        })) {
        action->setCheckable(true);
        action->OnUpdate = [this](Action& self) { self.setChecked(trees_[0]->ShowDescriptions()); };
    }
    // Each pair is one choice of two: an exclusive group, which the menus draw as radio items.
    QActionGroup* group = nullptr;
    const auto radio = [&](const char* name, std::string_view caption, std::function<void()> execute,
                           std::function<bool()> checked) {
        if (Action* const action = plain(name, caption, std::move(execute))) {
            action->setCheckable(true);
            action->setActionGroup(group);
            action->OnUpdate = [checked = std::move(checked)](Action& self) { self.setChecked(checked()); };
        }
    };
    group = new QActionGroup{this};
    radio(
        "ViewExpertMode0", "Режим &одного проекта"_cp, [this] { navigator_->SetRootType(TRootType::rtSimple); },
        [this] { return navigator_->RootType() == TRootType::rtSimple; });
    radio(
        "ViewExpertMode1", "Режим &нескольких проектов"_cp, [this] { navigator_->SetRootType(TRootType::rtExpert); },
        [this] { return navigator_->RootType() == TRootType::rtExpert; });
    group = new QActionGroup{this};
    radio(
        "ViewGroupMode0", "По &папкам пользователя"_cp, [this] { navigator_->SetGroupMode(TGroupMode::gmAggrs); },
        [this] { return navigator_->GroupMode() == TGroupMode::gmAggrs; });
    radio(
        "ViewGroupMode1", "По &типу ресурса"_cp, [this] { navigator_->SetGroupMode(TGroupMode::gmTables); },
        [this] { return navigator_->GroupMode() == TGroupMode::gmTables; });
    group = new QActionGroup{this};
    radio(
        "ViewSortMode1", "По &имени"_cp, [this] { navigator_->Source().SetSortMode(TDataTreeSortMode::ByDisplayName); },
        [this] { return navigator_->Source().SortMode() == TDataTreeSortMode::ByDisplayName; });
    radio(
        "ViewSortMode2", "По &дате создания"_cp,
        [this] { navigator_->Source().SetSortMode(TDataTreeSortMode::ByItemId); },
        [this] { return navigator_->Source().SortMode() == TDataTreeSortMode::ByItemId; });
    plain("ViewRefresh1", "О&бновить"_cp, [this] { navigator_->Source().Refresh(false); }, {"F5"});
    if (Action* const action =
            plain("ViewRefreshAll1", "Обновить вс&е"_cp, [this] { navigator_->Source().Refresh(true); }, {"Ctrl+F5"})) {
        action->setVisible(false);
    }
    if (Action* const action = plain("ViewColumns1", "Выбрать столб&цы..."_cp, [this] {
            if (Plugins().showColumns) Plugins().showColumns(explorer_->currentWidget());
        })) {
        action->OnUpdate = [this](Action& self) {
            self.setEnabled(tabs_->currentIndex() == 0 && explorer_->currentIndex() != kExplorerListPage &&
                            Plugins().showColumns);
        };
    }
    plain("ProjectEventLog1", "&Журнал изменений..."_cp, [this] {
        if (TDataTreeItem* const item = CurrentTreeItem(ActiveView())) OpenEventLogOf(*item);
    });
    plain("ServiceStartup1", "Автоматический &запуск..."_cp, [this] { ShowStartupDialog(this); });

    if (Action* const action =
            plain("WindowCloseAction", "&Закрыть вкладку"_cp, [this] { CloseTab(tabs_->currentIndex()); })) {
        action->OnUpdate = [this](Action& self) { self.setEnabled(EditorTab(tabs_->currentIndex()) != nullptr); };
    }
    if (Action* const action =
            plain("WindowCloseOtherAction", "Закрыть &остальные вкладки"_cp, [this] { CloseOtherTabs(); })) {
        action->OnUpdate = [this](Action& self) {
            const int count = tabs_->count();
            const int active = tabs_->currentIndex();
            self.setEnabled(EditorTab(active) != nullptr ? active != 0 || count > 1 || count > 2 : count > 1);
        };
    }
    if (Action* const action = plain("WindowCloseAllAction", "Закрыть вс&е вкладки"_cp, [this] { CloseAllTabs(); })) {
        action->OnUpdate = [this](Action& self) { self.setEnabled(tabs_->count() > 1); };
    }

    if (Action* const action =
            plain("HelpSupport1", "&Техническая поддержка"_cp, [this] { OpenInDesktop(supportUrl_); })) {
        action->OnUpdate = [this](Action& self) { self.setEnabled(!supportUrl_.empty()); };
    }
    plain("HelpLicense1", "&Лицензионное соглашение"_cp, [this] {
        std::error_code error;
        if (!std::filesystem::exists(paths_.licenseFile, error)) {
            ShowErrorFmt("Файл \"%s\" не найден"_cp, FromUtf8(paths_.licenseFile.string()));
            return;
        }
        OpenInDesktop(paths_.licenseFile.string());
    });
    plain("HelpAbout1", "&О программе"_cp, [] {
        TAboutDialog about;
        about.Product = "Среда разработки Велмора-САУ"_cp;
        about.UseResource = true;
        about.Execute();
    });
}

// The enabling that the idle step sets; the cycle boxes follow the syntax check of the IEC editor.
void TMainForm::UpdateShellActions() {
    QAction* const syntaxCheck = FindAction("IecSyntaxCheck1");
    const bool cycles = syntaxCheck != nullptr && syntaxCheck->isVisible() && syntaxCheck->isEnabled();
    cycleLimit_->setEnabled(cycles);
    cycleSize_->setEnabled(cycles);
}

}  // namespace velmora
