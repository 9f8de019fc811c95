#include "desktop/workbench/tree/actions/tree_plugin.h"

#include <QActionGroup>
#include <QPointer>
#include <unordered_map>

#include "desktop/common/browse/browse_dialogs.h"
#include "desktop/common/browse/history.h"
#include "desktop/common/datatree/views/tree_view.h"
#include "desktop/workbench/dialogs/choosers.h"
#include "desktop/workbench/dialogs/session_dialogs.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/shell/editor_tab.h"
#include "desktop/workbench/shell/event_log_pane.h"
#include "desktop/workbench/shell/main_form.h"
#include "desktop/workbench/shell/navigator_source.h"
#include "desktop/workbench/shell/output_pane.h"
#include "desktop/workbench/shell/shell_plugins.h"
#include "desktop/workbench/tree/media/media_items.h"
#include "desktop/workbench/tree/registration.h"
#include "desktop/workbench/tree/source/project_item.h"
#include "desktop/workbench/tree/source/top_items.h"
#include "desktop/workbench/tree/source/tree_source.h"
#include "platform/base/exception.h"
#include "platform/controls/input.h"
#include "platform/os/cp1251.h"
#include "platform/ui/actions.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

// The shell's root types by the tree's.
constexpr std::pair<TRootType, TProjectTreeRootType> kRootTypes[] = {
    {TRootType::rtSimple, TProjectTreeRootType::rtSimple},
    {TRootType::rtExpert, TProjectTreeRootType::rtExpert},
    {TRootType::rtBrowseProject, TProjectTreeRootType::rtBrowseProject},
    {TRootType::rtBrowsePoint, TProjectTreeRootType::rtBrowsePoint},
    {TRootType::rtBrowseNode, TProjectTreeRootType::rtBrowseNode},
    {TRootType::rtBrowseProgram, TProjectTreeRootType::rtBrowseProgram},
    {TRootType::rtBrowseScheme, TProjectTreeRootType::rtBrowseScheme},
    {TRootType::rtBrowseSchemeTemplate, TProjectTreeRootType::rtBrowseSchemeTemplate},
    {TRootType::rtBrowseImage, TProjectTreeRootType::rtBrowseImage},
    {TRootType::rtBrowseSound, TProjectTreeRootType::rtBrowseSound},
    {TRootType::rtBrowseEvent, TProjectTreeRootType::rtBrowseEvent},
};

TProjectTreeRootType TreeRootType(TRootType type) {
    for (const auto& [shell, tree] : kRootTypes) {
        if (shell == type) return tree;
    }
    return TProjectTreeRootType::rtSimple;
}

TRootType ShellRootType(TProjectTreeRootType type) {
    for (const auto& [shell, tree] : kRootTypes) {
        if (tree == type) return shell;
    }
    return TRootType::rtSimple;
}

// The workbench's history and favourites as the source sees them.
class TProjectListAdapter : public IProjectList {
public:
    explicit TProjectListAdapter(TRecentProjectList& list) : list_{list} {
        list_.OnChange = [this] {
            if (OnChange) OnChange();
        };
        list_.OnSelectFile = [this](const std::string& entry) {
            if (!OnSelect) return;
            const TRecentProject project = ParseRecentProject(entry);
            OnSelect({.server = project.server, .guid = project.key, .name = project.name});
        };
    }
    ~TProjectListAdapter() override {
        list_.OnChange = nullptr;
        list_.OnSelectFile = nullptr;
    }

    int Count() const override { return list_.GetCount(); }
    ProjectEntry Entry(int index) const override {
        const TRecentProject project = ParseRecentProject(list_.GetFile(index));
        return {.server = project.server, .guid = project.key, .name = project.name};
    }
    void AddProject(const std::string& server, const std::string& guid, const std::string& name) override {
        list_.AddProject(server, guid, name);
    }
    void RemoveProject(const std::string& server, const std::string& guid) override {
        list_.RemoveProject(server, guid);
    }
    void Clear() override { list_.Clear(); }
    TRecentProjectList& List() { return list_; }

private:
    TRecentProjectList& list_;
};

class TServerListAdapter : public IServerList {
public:
    explicit TServerListAdapter(TRecentServers& list) : list_{list} {}
    int Count() const override { return list_.GetCount(); }
    std::string Server(int index) const override { return list_.GetFile(index); }
    void AddServer(const std::string& name) override { list_.AddServer(name); }
    void Remove(const std::string& name) override { list_.Remove(name); }
    TRecentServers& List() { return list_; }

private:
    TRecentServers& list_;
};

// A tree view of the navigator, or while none is bound the main window's first one when this is its navigator.
class TViewBinding : public ITreeViewBinding {
public:
    explicit TViewBinding(IWorkbenchNavigator& navigator) : navigator_{navigator} {}

    void Bind(TDataTreeView* view) { view_ = view; }
    TDataTreeView* Tree() const {
        if (view_ != nullptr) return view_.data();
        TMainForm* const window = TMainForm::Instance();
        return window != nullptr && &window->Navigator() == &navigator_ ? &window->ProjectTreeView(0) : nullptr;
    }

    IDataTreeView* View() override { return Tree(); }
    TDataTreeItem* SelectedItem() override {
        TDataTreeView* const tree = Tree();
        return tree != nullptr ? tree->GetSelectedItem() : nullptr;
    }
    bool SelectItem(TDataTreeItem& item) override {
        TDataTreeView* const tree = Tree();
        return tree != nullptr && tree->SelectItem(&item);
    }
    bool IsExpanded(TDataTreeItem& item) override {
        TDataTreeView* const tree = Tree();
        TDataTreeNode* const node = tree != nullptr ? tree->NodeOf(&item) : nullptr;
        return node != nullptr && node->isExpanded();
    }
    void Expand(TDataTreeItem& item) override {
        TDataTreeView* const tree = Tree();
        if (tree == nullptr) return;
        if (TDataTreeNode* node = tree->NodeOf(&item); node != nullptr || tree->SelectItem(&item)) {
            node = tree->NodeOf(&item);
            if (node != nullptr) node->setExpanded(true);
        }
    }
    void SelectFirstAndExpandTop() override {
        if (TDataTreeView* const tree = Tree()) tree->ExpandFirstLevel(true);
    }

private:
    IWorkbenchNavigator& navigator_;
    QPointer<TDataTreeView> view_;
};

// An editor tab of the main window as the tree's items see it: one for each tab, gone with the tab.
class TTabWindow : public IEditorWindow {
public:
    static TTabWindow& Of(TVelTabSheet& tab) {
        auto [at, made] = Windows().try_emplace(&tab, nullptr);
        if (made) at->second = new TTabWindow{tab};
        return *at->second;
    }
    void Close() override {
        if (TVelTabSheet* const tab = tab_.data()) tab->deleteLater();
    }
    TVelTabSheet* Tab() const { return tab_.data(); }

private:
    explicit TTabWindow(TVelTabSheet& tab) : tab_{&tab} {
        QObject::connect(&tab, &QObject::destroyed, [this, key = &tab] { Gone(key); });
    }
    static std::unordered_map<const TVelTabSheet*, TTabWindow*>& Windows() {
        static std::unordered_map<const TVelTabSheet*, TTabWindow*> windows;
        return windows;
    }
    void Gone(const TVelTabSheet* key) {
        Windows().erase(key);
        if (auto closed = std::move(OnClosed)) closed();
        delete this;
    }

    QPointer<TVelTabSheet> tab_;
};

class TTreeNavigator : public IWorkbenchNavigator {
public:
    explicit TTreeNavigator(TRootType rootType)
        : source_{NewOwned<TWorkbenchTreeSource>()},
          history_{RecentProjects},
          favorites_{Favorites},
          servers_{RecentServers},
          binding_{*this} {
        source_->SetRootType(TreeRootType(rootType));
        source_->SetHistory(&history_);
        source_->SetFavorites(&favorites_);
        source_->SetServers(&servers_);
        source_->SetDataTree(&binding_);
        source_->OnChangeProject = [this](TObject&) {
            if (OnChangeProject) OnChangeProject();
        };
        source_->OnAfterChangeRootType = [this](TObject&) {
            if (OnAfterChangeRootType) OnAfterChangeRootType();
        };
        const auto editor = [this](bool create) {
            return [this, create](TWorkbenchTreeSource&, std::int32_t editorType, const std::string& server,
                                  const std::string& guid, const std::string& caption) -> IEditorWindow* {
                const EditorTabKey key{
                    .editorType = editorType, .serverName = server, .projectGuid = guid, .caption = caption};
                const auto& handler = create ? OnCreateEditorWindow : OnFindEditorWindow;
                TVelTabSheet* const tab = handler ? handler(key) : nullptr;
                return tab != nullptr ? &TTabWindow::Of(*tab) : nullptr;
            };
        };
        source_->OnCreateEditorWindow = editor(true);
        source_->OnFindEditorWindow = editor(false);
    }
    ~TTreeNavigator() override {
        source_->SetDataTree(nullptr);
        source_->SetHistory(nullptr);
        source_->SetFavorites(nullptr);
        source_->SetServers(nullptr);
    }

    TDataTreeSource& Source() override { return *source_; }
    TWorkbenchTreeSource& TreeSource() { return *source_; }
    void Bind(TDataTreeView* view) { binding_.Bind(view); }
    void BindView(TDataTreeView* view) override { binding_.Bind(view); }

    void OpenProject(const std::string& server, const std::string& projectGuid, bool select,
                     const std::string& projectName) override {
        try {
            source_->OpenProject(server, projectGuid, select, projectName.empty() ? projectGuid : projectName);
        } catch (const EAbort&) {
        }
    }
    bool CloseQuery() override { return source_->CanRefresh(); }
    TRootType RootType() const override { return ShellRootType(source_->RootType()); }
    void SetRootType(TRootType type) override { source_->SetRootType(TreeRootType(type)); }
    TGroupMode GroupMode() const override {
        return source_->GroupMode() == TProjectTreeGroupMode::gmTables ? TGroupMode::gmTables : TGroupMode::gmAggrs;
    }
    void SetGroupMode(TGroupMode mode) override {
        source_->SetGroupMode(mode == TGroupMode::gmTables ? TProjectTreeGroupMode::gmTables
                                                           : TProjectTreeGroupMode::gmAggrs);
    }
    std::optional<TRecentProject> ShownProject() const override {
        TDataTreeItem* const root = source_->RootItem();
        if (root == nullptr) return std::nullopt;
        TProjectItem* project = nullptr;
        if (source_->RootType() != TProjectTreeRootType::rtExpert) {
            project = root->GetItemCount() > 0 ? dynamic_cast<TProjectItem*>(root->GetItem(0)) : nullptr;
        } else if (auto* const selected = dynamic_cast<TWorkbenchTreeItem*>(binding_.SelectedItem())) {
            project = selected->GetProjectItem();
        }
        if (project == nullptr) return std::nullopt;
        return TRecentProject{
            .server = project->GetServerName(), .key = project->ProjectGUID, .name = project->ItemName()};
    }
    std::optional<TRecentProject> ProjectOfItem(TDataTreeItem& item) const override {
        auto* const tree = dynamic_cast<TWorkbenchTreeItem*>(&item);
        if (tree == nullptr || tree->GetProjectGUID().empty()) return std::nullopt;
        return TRecentProject{
            .server = tree->GetServerName(), .key = tree->GetProjectGUID(), .name = tree->GetProjectName()};
    }
    std::optional<TRecentProject> ProjectOf(const TDataTreeItem& item) const override {
        const auto* const project = dynamic_cast<const TProjectItem*>(&item);
        if (project == nullptr) return std::nullopt;
        return TRecentProject{
            .server = project->GetServerName(), .key = project->ProjectGUID, .name = project->ItemName()};
    }
    TDataTreeItem* AddServer(const std::string& name) override { return source_->AddServer(name, false); }
    void OpenDatabaseFile(const std::filesystem::path& file) override {
        try {
            source_->OpenProjectFile(file.string());
        } catch (const EAbort&) {
        }
    }
    bool ImportMedia(TDataTreeItem& target, const std::filesystem::path& file) override {
        auto* const list = dynamic_cast<TMediaListItem*>(&target);
        if (list == nullptr) return false;
        list->AddDroppedFile(file);
        return true;
    }

private:
    Owned<TWorkbenchTreeSource> source_;
    TProjectListAdapter history_;
    TProjectListAdapter favorites_;
    TServerListAdapter servers_;
    mutable TViewBinding binding_;
};

// What a command sees of the control the action framework offers: a view of the tree, or nothing.
class TNoTarget : public ITreeCommandTarget {
public:
    TWorkbenchTreeItem* CurrentItem(int /*flags*/) override { return nullptr; }
    IDataTreeView* View() override { return nullptr; }
    bool SelectItem(TWorkbenchTreeItem& /*item*/) override { return false; }
};

IDataTreeView* ViewOf(const ActionTarget& target) {
    IDataTreeView* view = target.As<IDataTreeView>();
    for (QWidget* widget = view == nullptr ? target.widget : nullptr; widget != nullptr && view == nullptr;
         widget = widget->parentWidget()) {
        view = dynamic_cast<IDataTreeView*>(widget);
    }
    return view;
}

// The editor that a panel of the main window works for answers as though it had the keyboard itself.
class TServedEditorTarget : public ITreeCommandTarget {
public:
    explicit TServedEditorTarget(IDataTreeView& view) : view_{view} {}
    TWorkbenchTreeItem* CurrentItem(int flags) override {
        return dynamic_cast<TWorkbenchTreeItem*>(view_.GetSelectedItem(flags & ~IDataTreeView::kFocusedOnly));
    }
    IDataTreeView* View() override { return &view_; }
    bool SelectItem(TWorkbenchTreeItem& item) override { return view_.SelectItem(&item); }

private:
    IDataTreeView& view_;
};

std::shared_ptr<ITreeCommandTarget> TargetOf(const ActionTarget& target) {
    if (IDataTreeView* const view = ViewOf(target)) return ViewTarget(*view);
    if (auto* const window = dynamic_cast<TMainForm*>(target.widget)) {
        if (auto* const editor = dynamic_cast<IDataTreeView*>(window->EditorServedByPanels())) {
            return std::make_shared<TServedEditorTarget>(*editor);
        }
    }
    return std::make_shared<TNoTarget>();
}

// A command of the tree as an action of the window's menus and tool bars. A command of the main window's File menu
// works on the tree that has the focus, and otherwise on the navigator's tree, wherever the focus is.
class TTreeQtAction : public Action {
public:
    TTreeQtAction(QObject* parent, std::shared_ptr<TTreeAction> action, bool fileCommand = false)
        : Action{parent, action->Caption, action->Hint}, action_{std::move(action)}, fileCommand_{fileCommand} {
        setObjectName(ToQt(action_->Name));
        if (action_->ShortCut.key != TKey::None) SetShortCuts({action_->ShortCut});
        setCheckable(action_->Checkable);
        setVisible(action_->Visible);
    }

protected:
    bool HandlesTarget(const ActionTarget& target) override {
        if (!action_->HasClass) return false;
        const std::shared_ptr<ITreeCommandTarget> tree = TreeTarget(target);
        return tree != nullptr && action_->HandlesTarget(*tree);
    }
    void UpdateTarget(const ActionTarget& target) override {
        action_->UpdateTarget(*TreeTarget(target));
        setEnabled(action_->Enabled);
        setVisible(action_->Visible);
        setChecked(action_->Checked);
    }
    void ExecuteTarget(const ActionTarget& target) override {
        try {
            action_->ExecuteTarget(*TreeTarget(target));
        } catch (const EAbort&) {
        }
    }

private:
    // Null when a File command has no tree there: the targets that follow are tried.
    std::shared_ptr<ITreeCommandTarget> TreeTarget(const ActionTarget& target) const {
        if (!fileCommand_) return TargetOf(target);
        if (IDataTreeView* const view = ViewOf(target)) return ViewTarget(*view);
        if (auto* const window = dynamic_cast<TMainForm*>(target.widget)) return ViewTarget(window->ProjectTreeView(0));
        return nullptr;
    }

    std::shared_ptr<TTreeAction> action_;
    bool fileCommand_;
};

// The main window's File and Service commands that are commands of the project tree. A Service command works on the
// project or archive of the focused view, as the same command of that item's own menu does.
struct FileCommand {
    std::string_view name, className, caption, shortCut;
    bool visible = true;
    std::string_view filter{};
    std::string_view category = "File";
};
const FileCommand kFileCommands[] = {
    {"FileNewEmpty1", "TNewEmptyProject", "Новый &проект..."_cp, "Ctrl+N"},
    {"FileExtractProject1", "TNewBackupProject", "Новый проект из резервной &копии..."_cp, "Ctrl+Shift+N"},
    {"FileNewRedundant1", "TNewRedundantProject", "&Резервный проект..."_cp, {}, false},
    {"FileOpen1", "TProjectOpen", "&Проект..."_cp, "Ctrl+O"},
    {"FileAddProject1",
     "TAddProject",
     "&Файл проекта..."_cp,
     {},
     true,
     "Все базы данных (*.fdb;*.ib;*.gdb)|*.fdb;*.ib;*.gdb|Все файлы (*.*)|*.*"_cp},
    {"FileClose1", "TProjectClose", "&Закрыть"_cp, {}},
    {"FileCloseAll1", "TProjectCloseAll", "Закрыть вс&е"_cp, {}},
    {"FileSaveAll1", "TProjectSaveAll", "Со&хранить все"_cp, "Ctrl+Shift+S"},
    {"ServiceBackup1", "TServiceBackup", "Создать резервную &копию..."_cp, {}, true, {}, "Service"},
    {"ServiceRestore1", "TServiceRestore", "&Восстановить из резервной копии..."_cp, {}, true, {}, "Service"},
    {"ServiceUpdate1", "TServiceUpdate", "Обновить &версию..."_cp, {}, true, {}, "Service"},
    {"ServiceEventLog1", "TServiceEventLog", "&Журнал изменений..."_cp, {}, false, {}, "Service"},
};

QAction* MakeFileCommand(const FileCommand& command, QObject* parent) {
    std::shared_ptr<TTreeAction> action = CreateTreeAction(command.className);
    action->Name = std::string{command.name};
    action->Category = std::string{command.category};
    action->Caption = std::string{command.caption};
    if (!command.shortCut.empty()) action->ShortCut = TextToShortCut(command.shortCut);
    action->Visible = command.visible;
    action->Dialog.filter = std::string{command.filter};
    return new TTreeQtAction{parent, std::move(action), command.category == "File"};
}

// An entry of the main window's command of that name, for the tree's menus that name one, such as the grouping of
// the resources in a folder's menu; none while the window lacks it or hides it.
std::optional<TMenuItem> MainWindowEntry(std::string_view name) {
    TMainForm* const window = TMainForm::Instance();
    QAction* const action = window != nullptr ? window->FindAction(name) : nullptr;
    if (action == nullptr) return std::nullopt;
    if (auto* const own = dynamic_cast<Action*>(action)) own->Update();
    if (!action->isVisible()) return std::nullopt;
    using enum TMenuItem::Kind;
    const bool radio = action->actionGroup() != nullptr && action->actionGroup()->isExclusive();
    return TMenuItem{.caption = FromQt(action->text()),
                     .onClick =
                         [alive = QPointer<QAction>{action}] {
                             if (alive != nullptr) alive->trigger();
                         },
                     .kind = action->isCheckable() ? (radio ? Radio : Check) : Command,
                     .checked = action->isChecked(),
                     .enabled = action->isEnabled(),
                     .hint = FromQt(action->statusTip())};
}

void InstallServices() {
    TreeModule().WindowEntry = MainWindowEntry;
    ProjectTreeServices& services = TreeServices();
    services.prepareModule = [](TVelServerModule& module) {
        WorkbenchModule(module.ServerName(), module.ProjectGUID());
    };
    services.outputClear = [] { OutputClear(); };
    services.outputShow = [] { OutputShow(false); };
    services.outputAdd = [](const std::string& line) { OutputAdd(line); };
    services.serverProperties = [](TServerItem& item) {
        TVelServerModule& module = WorkbenchModule(item.GetServerName(), {});
        return ShowServerProperties(module, item.GetDisplayName(), MainForm());
    };
    services.changePassword = [](const std::string& userName, std::string& password) {
        return ChangePassword(userName, password, false, MainForm());
    };
    services.browseServer = [](std::string& name) { return BrowseNetworkServer(name, MainForm()); };
    services.organizeFavorites = [](IProjectList& favorites) {
        if (auto* const adapter = dynamic_cast<TProjectListAdapter*>(&favorites)) {
            if (auto* const list = dynamic_cast<TFavoritesProjects*>(&adapter->List())) list->Organize(MainForm());
        }
    };
    services.chooseProject = [](TWorkbenchTreeSource& source, ProjectChoice& choice) {
        auto* const history = dynamic_cast<TProjectListAdapter*>(source.History());
        auto* const servers = dynamic_cast<TServerListAdapter*>(source.Servers());
        auto* const recent = history != nullptr ? dynamic_cast<TRecentProjects*>(&history->List()) : nullptr;
        TRecentProjects noProjects;
        TRecentServers noServers;
        TChosenProject chosen;
        if (!ChooseProject(recent != nullptr ? *recent : noProjects, servers != nullptr ? servers->List() : noServers,
                           chosen, MainForm())) {
            return false;
        }
        if (chosen.project) {
            choice = {.serverName = chosen.project->server,
                      .projectGuid = chosen.project->key,
                      .projectName = chosen.project->name};
        } else {
            choice.fileName = chosen.typedText;
        }
        return true;
    };
    services.showEventLog = [](TProjectItem& item, IEditorWindow& window) {
        auto* const tab = dynamic_cast<TTabWindow&>(window).Tab();
        if (tab == nullptr) return;
        TVelServerModule& module = item.ServerModule();
        TClientDataSet2& log = module.DataSet("SYS_EVENT_LOG");
        if (tab->GetEditor() == nullptr) tab->SetEditor(new TEventLogFrame{log, item.GetCaption()});
        if (TMainForm* const main = TMainForm::Instance()) main->PageControl().setCurrentWidget(tab);
    };
}

}  // namespace

std::unique_ptr<IWorkbenchNavigator> MakeProjectTreeNavigator(TRootType rootType) {
    return std::make_unique<TTreeNavigator>(rootType);
}

TVelTabSheet* EditorTabOf(IEditorWindow& window) {
    auto* const tab = dynamic_cast<TTabWindow*>(&window);
    return tab != nullptr ? tab->Tab() : nullptr;
}

TWorkbenchTreeSource* ProjectTreeSourceOf(IWorkbenchNavigator& navigator) {
    auto* const tree = dynamic_cast<TTreeNavigator*>(&navigator);
    return tree != nullptr ? &tree->TreeSource() : nullptr;
}

void BindProjectTreeView(IWorkbenchNavigator& navigator, TDataTreeView* view) {
    if (auto* const tree = dynamic_cast<TTreeNavigator*>(&navigator)) tree->Bind(view);
}

void RegisterProjectTree() {
    RegisterProjectTreeClasses();
    InstallServices();
    InstallProgramWindows();
    InstallBranchWindows();
    InstallDevicesFrames();
    InstallEditorWindows();
    ShellPlugins& plugins = Plugins();
    plugins.navigator = [](TRootType rootType) { return MakeProjectTreeNavigator(rootType); };
    for (const std::shared_ptr<TTreeAction>& action : TreeModule().Actions()) {
        if (!action->HasClass) continue;
        plugins.actions[action->Name] = [action](QObject* parent) { return new TTreeQtAction{parent, action}; };
    }
    for (const FileCommand& command : kFileCommands) {
        plugins.actions[std::string{command.name}] = [&command](QObject* parent) {
            return MakeFileCommand(command, parent);
        };
    }
}

}  // namespace velmora
