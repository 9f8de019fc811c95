// What the project tree shows around its items: every command of the tree as a named action, the popup menu and the
// main-menu part of each kind of item, and the builders of the "create" submenus whose entries come from the
// project's catalogues. Menus are plain data, built when asked; an entry whose action has no registered class is
// left out. The program keeps one module for its life (TreeModule()); the items and the windows share it.
//
// A branch adds behaviour by registering the class of an action (RegisterTreeActionClass("TNewNode", ...)); the
// instances, their texts and their menus are the module's own.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/controls/input.h"
#include "platform/controls/popup_menu.h"
#include "platform/controls/services/desktop_services.h"

namespace velmora {

class IDataTreeView;
class TVelServerModule;
class TWorkbenchTreeItem;
class TWorkbenchTreeSource;

// What a command acts on: the current item of a view (a tree, list or grid of the tree), or the item whose menu was
// opened.
class ITreeCommandTarget {
public:
    virtual ~ITreeCommandTarget() = default;

    // Flags of the current item.
    static constexpr int kFocusedOnly = 1;    // only a focused view answers, none while a name is edited
    static constexpr int kShownFallback = 2;  // a list or grid without one selected row answers with its tree's item
    static constexpr int kAskParents = 4;     // the parent controls are asked in turn

    virtual TWorkbenchTreeItem* CurrentItem(int flags) = 0;
    // The view, when the target is one.
    virtual IDataTreeView* View() = 0;
    // Shows and selects a new object in the view; false when the view cannot show it.
    virtual bool SelectItem(TWorkbenchTreeItem& item) = 0;
};

// One command of the tree. A class decides from the target's current item whether it applies (HandlesTarget), how it
// shows (UpdateTarget sets Enabled, Visible, Checked) and what it does (ExecuteTarget); it keeps no item.
class TTreeAction {
public:
    virtual ~TTreeAction() = default;

    std::string Name, ClassName, Category, Caption, Hint;
    std::int64_t Tag = 0;
    std::int32_t ImageIndex = -1;
    TShortCut ShortCut{};
    bool Enabled = true;
    bool Visible = true;
    bool Checked = false;
    // Shows a check mark in menus.
    bool Checkable = false;
    // Without a target the action is disabled, unless it has an OnExecute of its own.
    bool DisableIfNoHandler = true;

    // The values of the create, link and point actions, as their instances or the menu builders set them.
    std::int32_t MainLang = 0, TemplateId = 0, SchemeType = 0, DAType = 0, IOType = 0;
    std::int32_t NodeType = 0, NodeOS = 0, TaskId = 0, AddrId = 0, EventType = 0, ConditionType = 0;
    // The file dialog of a file action.
    TFileDialog Dialog{};
    bool DialogMultiSelect = false;

    // A plain action's own handler.
    std::function<void(TTreeAction& action)> OnExecute;

    // Updates the state from the target, and runs the action when that leaves it enabled. True when it ran.
    void Update(ITreeCommandTarget* target);
    bool Execute(ITreeCommandTarget* target);
    // A registered class made the instance.
    bool HasClass = false;
    // Whether the instance has behaviour; a menu leaves out an entry without it.
    bool Available() const { return HasClass || static_cast<bool>(OnExecute) || !DisableIfNoHandler; }

    virtual bool HandlesTarget(ITreeCommandTarget& /*target*/) { return false; }
    virtual void UpdateTarget(ITreeCommandTarget& /*target*/) { Enabled = true; }
    virtual void ExecuteTarget(ITreeCommandTarget& /*target*/) {}
};

// The classes of actions, by their names (such as "TConfigApply"); a class not registered leaves its instances
// without behaviour.
using TreeActionClass = std::function<std::unique_ptr<TTreeAction>()>;
void RegisterTreeActionClass(std::string_view className, TreeActionClass make);
// A new instance of the class, or a plain action when nobody registered it.
std::unique_ptr<TTreeAction> CreateTreeAction(std::string_view className);

// The owners of the actions that a menu builder makes; a new build of a kind frees the actions of the previous one.
enum class DynamicActionKind { Device, Node, Point, Task, Scheme, Event, Condition };
inline constexpr int kDynamicActionKindCount = 7;

class TWorkbenchTreeModule {
public:
    TWorkbenchTreeModule();
    TWorkbenchTreeModule(const TWorkbenchTreeModule&) = delete;
    TWorkbenchTreeModule& operator=(const TWorkbenchTreeModule&) = delete;
    ~TWorkbenchTreeModule();

    // The instances of the action list, in its order.
    const std::vector<std::shared_ptr<TTreeAction>>& Actions() const { return actions_; }
    TTreeAction* Action(std::string_view name) const;
    // Makes the instances again, for classes registered after the module was made.
    void CreateActions();

    // Appends the entries of a "create" submenu from the project's catalogue; false when it appended none, and the
    // submenu's placeholder shows instead. A submenu whose head has no filler and no entry of its own is left out.
    using SubmenuFiller = std::function<bool(TMenuItem& head)>;
    using SubmenuFillers = std::unordered_map<std::string_view, SubmenuFiller>;

    // A menu for the item whose menu is opened, or for a view's current item; its entries keep the target alive.
    // Unknown names give an empty menu.
    TMenuItems PopupMenu(std::string_view menuName, const std::shared_ptr<ITreeCommandTarget>& target,
                         const SubmenuFillers& fillers = {});
    // The one top entry "&Проект" with the menu's entries, a separator and the project commands.
    TMenuItems MainMenu(std::string_view menuName, const std::shared_ptr<ITreeCommandTarget>& target,
                        const SubmenuFillers& fillers = {});
    bool HasMenu(std::string_view menuName) const;

    // Entries of the main window (view modes and the like) that the module's menus name; absent ones are left out.
    std::function<std::optional<TMenuItem>(std::string_view name)> WindowEntry;

    // The builders of the "create" submenus: each appends entries to `menu`, bound to new actions, and turns a
    // failure into a disabled entry. True when it appended a usable entry.
    using Target = std::shared_ptr<ITreeCommandTarget>;
    bool BuildNodeMenu(TMenuItem& menu, TVelServerModule& module, const Target& target);
    // An entry whose task kind `running` names is offered, but disabled.
    bool BuildTaskMenu(TMenuItem& menu, TVelServerModule& module, const Target& target,
                       const std::function<bool(std::int32_t taskId)>& running = {});
    bool BuildDeviceMenu(TMenuItem& menu, TVelServerModule& module, const std::string& indexFieldNames,
                         const std::string& filter, const Target& target);
    bool BuildTemplateMenu(TMenuItem& menu, TVelServerModule& module, const Target& target);
    bool BuildPointMenu(TMenuItem& menu, std::int32_t ioType, const Target& target);
    bool BuildPointMenuByDevice(TMenuItem& menu, std::int32_t inputType, std::int32_t diagType,
                                std::int32_t virtualType, std::int32_t outputType, const Target& target);
    bool BuildEventMenu(TMenuItem& menu, std::int32_t eventType, const Target& target);
    bool BuildConditionMenu(TMenuItem& menu, std::int32_t eventType, const Target& target);

    // The menu entry that runs the action on the target; nullopt when the action has no class or is invisible.
    static std::optional<TMenuItem> EntryOf(const std::shared_ptr<TTreeAction>& action, const Target& target);

    // One entry of a menu's definition.
    struct MenuEntrySpec;

private:
    TMenuItems Build(const std::vector<MenuEntrySpec>& entries, const Target& target, const SubmenuFillers& fillers);
    TTreeAction& AddDynamic(DynamicActionKind kind, std::string_view className, std::string_view caption,
                            std::string_view hint);
    void FreeDynamic(DynamicActionKind kind);
    const std::vector<MenuEntrySpec>* FindMenu(std::string_view menuName) const;

    std::vector<std::shared_ptr<TTreeAction>> actions_;
    std::unordered_map<std::string, std::shared_ptr<TTreeAction>> byName_;
    std::array<std::vector<std::shared_ptr<TTreeAction>>, kDynamicActionKindCount> dynamic_;
    std::unordered_map<std::string, std::vector<MenuEntrySpec>> menus_;
};

// The program's one module.
TWorkbenchTreeModule& TreeModule();

}  // namespace velmora
