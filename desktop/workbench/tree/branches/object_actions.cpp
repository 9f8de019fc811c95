// The commands that create project objects, link existing ones and switch them on and off. Each finds its item
// through the target each time and hands the work to the item that owns the object list.
#include "desktop/workbench/tree/branches/object_actions.h"

#include "desktop/workbench/tree/archives/archive_items.h"
#include "desktop/workbench/tree/branches/branch_services.h"
#include "desktop/workbench/tree/commands/project_actions.h"
#include "desktop/workbench/tree/devices/device_items.h"
#include "desktop/workbench/tree/events/event_items.h"
#include "desktop/workbench/tree/folders/aggr_items.h"
#include "desktop/workbench/tree/folders/folder_items.h"
#include "desktop/workbench/tree/nodes/node_items.h"
#include "desktop/workbench/tree/nodes/task_items.h"
#include "desktop/workbench/tree/points/point_items.h"
#include "desktop/workbench/tree/programs/program_items.h"
#include "desktop/workbench/tree/schemes/scheme_items.h"
#include "desktop/workbench/tree/users/user_items.h"
#include "platform/base/strings.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::int32_t kOpcServer = 7500, kOpcTag = 7515, kOpcTagGroup = 7525, kOpcBranch = 7510;
constexpr std::int64_t kStatePointTag = 1;

TWorkbenchTreeItem* Current(ITreeCommandTarget& target) {
    return target.CurrentItem(kCurrentItemFlags);
}

// The list of a kind: the current item when it is one, or the parent of an item of the kind.
template <class List, class Item>
List* ListOf(ITreeCommandTarget& target) {
    TWorkbenchTreeItem* const item = Current(target);
    if (auto* const list = dynamic_cast<List*>(item)) return list;
    if (dynamic_cast<Item*>(item) != nullptr) return dynamic_cast<List*>(item->ParentItem());
    return nullptr;
}

void Select(ITreeCommandTarget& target, TWorkbenchTreeItem* item) {
    if (item != nullptr) target.SelectItem(*item);
}

ProjectRef ProjectOf(const TWorkbenchTreeItem& item) {
    return {item.GetServerName(), item.GetProjectGUID(), item.GetProjectName()};
}

// Enabled exactly when it applies, unless a class says more.
class TObjectAction : public TTreeAction {
public:
    void UpdateTarget(ITreeCommandTarget& /*target*/) override { Enabled = true; }
};

class TNewNode : public TObjectAction {
public:
    bool HandlesTarget(ITreeCommandTarget& target) override {
        return ListOf<TNodeListItem, TNodeItem>(target) != nullptr;
    }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        TNodeListItem* const list = ListOf<TNodeListItem, TNodeItem>(target);
        Select(target, list->NewNode(NodeType, NodeOS, RemoveChars(Caption, "&")));
    }
};

class TNewTask : public TObjectAction {
public:
    bool HandlesTarget(ITreeCommandTarget& target) override {
        return ListOf<TTaskListItem, TTaskItem>(target) != nullptr;
    }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        Select(target, ListOf<TTaskListItem, TTaskItem>(target)->AddTask(TaskId));
    }
};

class TNewDevice : public TObjectAction {
public:
    bool HandlesTarget(ITreeCommandTarget& target) override {
        return dynamic_cast<TCustomDeviceItem*>(Current(target)) != nullptr;
    }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        auto* const device = dynamic_cast<TCustomDeviceItem*>(Current(target));
        std::string text;
        if (AddrId == kOpcServer) {
            const auto& choose = BranchServices().chooseOpcServer;
            if (!choose || !choose(text)) return;
            text = std::string{Trim(text)};
        } else if (AddrId == kOpcTag || AddrId == kOpcTagGroup) {
            std::string server;
            if (device->AddrId() == kOpcServer) {
                server = device->SIndex();
            } else if (device->AddrId() == kOpcBranch) {
                server = GetParentDeviceSIndex(*device);
            }
            if (device->AddrId() == kOpcServer || device->AddrId() == kOpcBranch) {
                const auto& choose = BranchServices().chooseOpcTag;
                if (!choose || !choose(server, text)) return;
            }
        }
        TWorkbenchTreeItem* const created = device->AddNewDevice(AddrId, text);
        if (created != nullptr && target.SelectItem(*created)) return;
        // A view that cannot show the new device shows at least the one it went under.
        target.SelectItem(*device);
    }
};

class TNewPoint : public TObjectAction {
public:
    bool HandlesTarget(ITreeCommandTarget& target) override {
        TWorkbenchTreeItem* const item = Current(target);
        return dynamic_cast<TDeviceItem*>(item) != nullptr || ListOf<TPointListItem, TPointItem>(target) != nullptr ||
               dynamic_cast<TResourcesItem*>(item) != nullptr || dynamic_cast<TCustomAggrItem*>(item) != nullptr ||
               dynamic_cast<TEventItem*>(item) != nullptr || dynamic_cast<TConditionItem*>(item) != nullptr;
    }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        TWorkbenchTreeItem* const item = Current(target);
        const bool state = Tag == kStatePointTag;
        if (auto* const device = dynamic_cast<TDeviceItem*>(item)) {
            Select(target, device->NewPoint(IOType, DAType, {}));
        } else if (auto* const list = ListOf<TPointListItem, TPointItem>(target)) {
            Select(target, list->NewPoint(IOType, DAType, {}));
        } else if (auto* const resources = dynamic_cast<TResourcesItem*>(item)) {
            Select(target, resources->NewPoint(IOType, DAType, {}));
        } else if (auto* const folder = dynamic_cast<TCustomAggrItem*>(item)) {
            Select(target, folder->NewPoint(IOType, DAType, {}));
        } else if (Tag == 0 || state) {
            if (auto* const event = dynamic_cast<TEventItem*>(item)) {
                state ? event->NewStatePoint(IOType, DAType, {}) : event->NewSourcePoint(IOType, DAType, {});
            } else if (auto* const condition = dynamic_cast<TConditionItem*>(item)) {
                state ? condition->NewStatePoint(IOType, DAType, {}) : condition->NewSourcePoint(IOType, DAType, {});
            }
        }
    }
};

class TNewEvent : public TObjectAction {
public:
    bool HandlesTarget(ITreeCommandTarget& target) override {
        TWorkbenchTreeItem* const item = Current(target);
        return ListOf<TEventListItem, TEventItem>(target) != nullptr ||
               dynamic_cast<TResourcesItem*>(item) != nullptr || dynamic_cast<TCustomAggrItem*>(item) != nullptr;
    }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        if (auto* const resources = dynamic_cast<TResourcesItem*>(Current(target))) {
            Select(target, resources->NewEvent(EventType, {}));
        } else if (auto* const folder = dynamic_cast<TCustomAggrItem*>(Current(target))) {
            Select(target, folder->NewEvent(EventType, {}));
        } else if (TEventListItem* const list = ListOf<TEventListItem, TEventItem>(target)) {
            Select(target, list->NewEvent(EventType, {}));
        }
    }
};

class TNewCondition : public TObjectAction {
public:
    bool HandlesTarget(ITreeCommandTarget& target) override { return Event(target) != nullptr; }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        Select(target, Event(target)->NewCondition(ConditionType));
    }

private:
    static TEventItem* Event(ITreeCommandTarget& target) {
        TWorkbenchTreeItem* const item = Current(target);
        if (auto* const event = dynamic_cast<TEventItem*>(item)) return event;
        if (dynamic_cast<TConditionItem*>(item) != nullptr) return dynamic_cast<TEventItem*>(item->ParentItem());
        return nullptr;
    }
};

class TNewUser : public TObjectAction {
public:
    bool HandlesTarget(ITreeCommandTarget& target) override {
        return ListOf<TUserListItem, TUserItem>(target) != nullptr;
    }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        const std::int32_t type = Tag == 0 ? kAdministratorUserType : 1;
        Select(target, NewUserItem(*ListOf<TUserListItem, TUserItem>(target), {}, type));
    }
};

// Never enabled: groups are edited outside the tree.
class TNewGroup : public TTreeAction {};

class TSortConditions : public TObjectAction {
public:
    bool HandlesTarget(ITreeCommandTarget& target) override {
        return dynamic_cast<TEventItem*>(Current(target)) != nullptr;
    }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        dynamic_cast<TEventItem*>(Current(target))->ReorderConditions();
    }
};

// Links: the browse dialog of the kind, then the item takes the chosen object.

class TBrowseAction : public TTreeAction {
public:
    explicit TBrowseAction(BrowseKind kind) : kind_{kind} {}

    bool HandlesTarget(ITreeCommandTarget& target) override {
        TWorkbenchTreeItem* item = nullptr;
        return TryGetBrowseTarget(target, item) && Accepts(*item);
    }
    void UpdateTarget(ITreeCommandTarget& target) override {
        TWorkbenchTreeItem* item = nullptr;
        const bool applies = TryGetBrowseTarget(target, item) && Accepts(*item);
        Enabled = applies && static_cast<bool>(BranchServices().browse);
        Visible = applies && (item->GetNodeItem() != nullptr || item->GetAggrItem() != nullptr || ShownFor(*item));
    }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        TWorkbenchTreeItem* item = nullptr;
        if (!TryGetBrowseTarget(target, item) || !BranchServices().browse) return;
        std::int32_t id = 0;
        if (!BranchServices().browse(kind_, ProjectOf(*item), id)) return;
        Select(target, LinkChosen(*item, id));
    }

protected:
    virtual bool TryGetBrowseTarget(ITreeCommandTarget& target, TWorkbenchTreeItem*& item) {
        item = Current(target);
        return item != nullptr && !item->GetServerName().empty() && !item->GetProjectGUID().empty();
    }
    virtual bool Accepts(TWorkbenchTreeItem& item) = 0;
    virtual bool ShownFor(TWorkbenchTreeItem& /*item*/) { return false; }
    virtual TWorkbenchTreeItem* LinkChosen(TWorkbenchTreeItem& item, std::int32_t id) = 0;

private:
    BrowseKind kind_;
};

class TLinkPoint : public TBrowseAction {
public:
    TLinkPoint() : TBrowseAction{BrowseKind::Point} {}

protected:
    bool TryGetBrowseTarget(ITreeCommandTarget& target, TWorkbenchTreeItem*& item) override {
        if (!TBrowseAction::TryGetBrowseTarget(target, item)) return false;
        if (dynamic_cast<TPointItem*>(item) != nullptr && dynamic_cast<TPointListItem*>(item->ParentItem())) {
            item = static_cast<TWorkbenchTreeItem*>(item->ParentItem());
        }
        return true;
    }
    bool Accepts(TWorkbenchTreeItem& item) override {
        return dynamic_cast<TDeviceItem*>(&item) != nullptr || dynamic_cast<TEventItem*>(&item) != nullptr ||
               dynamic_cast<TConditionItem*>(&item) != nullptr || dynamic_cast<TPointListItem*>(&item) != nullptr ||
               dynamic_cast<TAggrItem*>(&item) != nullptr;
    }
    bool ShownFor(TWorkbenchTreeItem& item) override {
        return dynamic_cast<TEventItem*>(&item) != nullptr || dynamic_cast<TConditionItem*>(&item) != nullptr;
    }
    TWorkbenchTreeItem* LinkChosen(TWorkbenchTreeItem& item, std::int32_t id) override {
        const bool state = Tag == kStatePointTag;
        if (auto* const device = dynamic_cast<TDeviceItem*>(&item)) return device->LinkPoint(id, true);
        if (auto* const event = dynamic_cast<TEventItem*>(&item)) {
            state ? event->SetStatePoint(id, true) : event->SetSourcePoint(id, true);
            return nullptr;
        }
        if (auto* const condition = dynamic_cast<TConditionItem*>(&item)) {
            state ? condition->SetStatePoint(id, true) : condition->SetSourcePoint(id, true);
            return nullptr;
        }
        if (auto* const list = dynamic_cast<TPointListItem*>(&item)) return list->AddPoint(id);
        if (auto* const folder = dynamic_cast<TAggrItem*>(&item)) return folder->AddPoint(id);
        return nullptr;
    }
};

// A program or a scheme from the project's resources into a node's or a folder's list.
template <class List, class Item, BrowseKind Kind>
class TLinkObject : public TBrowseAction {
public:
    TLinkObject() : TBrowseAction{Kind} {}

protected:
    bool TryGetBrowseTarget(ITreeCommandTarget& target, TWorkbenchTreeItem*& item) override {
        if (!TBrowseAction::TryGetBrowseTarget(target, item)) return false;
        if (dynamic_cast<Item*>(item) != nullptr && dynamic_cast<List*>(item->ParentItem()) != nullptr) {
            item = static_cast<TWorkbenchTreeItem*>(item->ParentItem());
        }
        return true;
    }
    bool Accepts(TWorkbenchTreeItem& item) override {
        if (auto* const list = dynamic_cast<List*>(&item)) return Kind != BrowseKind::Scheme || !IsTemplateList(*list);
        return dynamic_cast<TCustomAggrItem*>(&item) != nullptr;
    }
    TWorkbenchTreeItem* LinkChosen(TWorkbenchTreeItem& item, std::int32_t id) override {
        if (auto* const list = dynamic_cast<List*>(&item)) return Add(*list, id);
        if (auto* const folder = dynamic_cast<TCustomAggrItem*>(&item)) {
            return Kind == BrowseKind::Program ? folder->AddProgram(id) : folder->AddScheme(id);
        }
        return nullptr;
    }

private:
    static bool IsTemplateList(List& list) {
        if constexpr (requires { list.IsTemplate(); }) {
            return list.IsTemplate();
        } else {
            return false;
        }
    }
    static TWorkbenchTreeItem* Add(List& list, std::int32_t id) {
        if constexpr (Kind == BrowseKind::Program) {
            return list.AddProgram(id);
        } else {
            return list.AddScheme(id);
        }
    }
};

using TLinkProgram = TLinkObject<TProgramListItem, TProgramItem, BrowseKind::Program>;
using TLinkScheme = TLinkObject<TSchemeListItem, TSchemeItem, BrowseKind::Scheme>;

class TLinkEvent : public TBrowseAction {
public:
    TLinkEvent() : TBrowseAction{BrowseKind::Event} {}

protected:
    bool TryGetBrowseTarget(ITreeCommandTarget& target, TWorkbenchTreeItem*& item) override {
        if (!TBrowseAction::TryGetBrowseTarget(target, item)) return false;
        if (dynamic_cast<TEventItem*>(item) != nullptr && dynamic_cast<TEventListItem*>(item->ParentItem())) {
            item = static_cast<TWorkbenchTreeItem*>(item->ParentItem());
        }
        return true;
    }
    bool Accepts(TWorkbenchTreeItem& item) override {
        return dynamic_cast<TEventListItem*>(&item) != nullptr || dynamic_cast<TAggrItem*>(&item) != nullptr;
    }
    TWorkbenchTreeItem* LinkChosen(TWorkbenchTreeItem& item, std::int32_t id) override {
        if (auto* const list = dynamic_cast<TEventListItem*>(&item)) return list->LinkEvent(id);
        if (auto* const folder = dynamic_cast<TAggrItem*>(&item)) return folder->AddEvent(id);
        return nullptr;
    }
};

// Switches: the Disable class shows while the object is on, its Enable class while it is off.

template <class Item>
class TSwitchAction : public TTreeAction {
public:
    explicit TSwitchAction(bool disable) : disable_{disable} {}

    bool HandlesTarget(ITreeCommandTarget& target) override { return ItemOf(target) != nullptr; }
    void UpdateTarget(ITreeCommandTarget& target) override {
        Enabled = true;
        Visible = IsOff(*ItemOf(target)) != disable_;
    }
    void ExecuteTarget(ITreeCommandTarget& target) override { Switch(*ItemOf(target), disable_); }

protected:
    static Item* ItemOf(ITreeCommandTarget& target) { return dynamic_cast<Item*>(Current(target)); }
    virtual bool IsOff(Item& item) = 0;
    virtual void Switch(Item& item, bool off) = 0;

private:
    bool disable_;
};

class TDeviceSwitch : public TSwitchAction<TDeviceItem> {
public:
    using TSwitchAction::TSwitchAction;

protected:
    bool IsOff(TDeviceItem& item) override { return item.IoDisabled(); }
    void Switch(TDeviceItem& item, bool off) override { item.SetIoDisabled(off); }
};

class TUserSwitch : public TSwitchAction<TUserItem> {
public:
    using TSwitchAction::TSwitchAction;

protected:
    bool IsOff(TUserItem& item) override { return item.Disabled(); }
    void Switch(TUserItem& item, bool off) override { item.SetDisabled(off); }
};

class TChangePassword : public TObjectAction {
public:
    bool HandlesTarget(ITreeCommandTarget& target) override {
        return dynamic_cast<TUserItem*>(Current(target)) != nullptr;
    }
    void UpdateTarget(ITreeCommandTarget& /*target*/) override {
        Enabled = static_cast<bool>(TreeServices().changePassword);
    }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        dynamic_cast<TUserItem*>(Current(target))->ChangePassword();
    }
};

// Archives.

class TArchiveListAction : public TObjectAction {
public:
    bool HandlesTarget(ITreeCommandTarget& target) override {
        return ListOf<TArchiveListItem, TArchiveItem>(target) != nullptr;
    }
};

class TNewArchive : public TArchiveListAction {
public:
    void UpdateTarget(ITreeCommandTarget& /*target*/) override {
        Enabled = static_cast<bool>(BranchServices().newArchive);
    }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        Select(target, ListOf<TArchiveListItem, TArchiveItem>(target)->NewArchive());
    }
};

class TAddArchive : public TArchiveListAction {
public:
    void ExecuteTarget(ITreeCommandTarget& target) override {
        TFileDialog dialog = Dialog;
        if (!Dialogs().ChooseFile(dialog)) return;
        TArchiveListItem* const list = ListOf<TArchiveListItem, TArchiveItem>(target);
        Select(target, list->AttachArchiveFile(FromUtf8(dialog.fileName.string())));
    }
};

class TArchiveAction : public TTreeAction {
public:
    bool HandlesTarget(ITreeCommandTarget& target) override { return ItemOf(target) != nullptr; }
    void UpdateTarget(ITreeCommandTarget& /*target*/) override {
        Enabled = true;
        Visible = true;
    }

protected:
    static TArchiveItem* ItemOf(ITreeCommandTarget& target) { return dynamic_cast<TArchiveItem*>(Current(target)); }
};

class TArchiveActive : public TArchiveAction {
public:
    TArchiveActive() { Checkable = true; }
    void UpdateTarget(ITreeCommandTarget& target) override {
        TArchiveAction::UpdateTarget(target);
        // A non-zero Tag stands for "current" (the menu's instance has 2), so the check follows the current mark.
        Checked = ItemOf(target)->Active == (Tag != 0);
    }
    void ExecuteTarget(ITreeCommandTarget& target) override { ItemOf(target)->SetActive(Tag != 0); }
};

class TArchiveViewer : public TArchiveAction {
public:
    TArchiveViewer(std::string_view program, std::string_view caption) : program_{program}, caption_{caption} {}
    void ExecuteTarget(ITreeCommandTarget& target) override { ItemOf(target)->OpenViewer(program_, caption_); }

private:
    std::string_view program_, caption_;
};

class TArchiveImport : public TArchiveAction {
public:
    void UpdateTarget(ITreeCommandTarget& /*target*/) override {
        Enabled = static_cast<bool>(BranchServices().importArchive);
    }
    void ExecuteTarget(ITreeCommandTarget& target) override { ItemOf(target)->Import(); }
};

template <class T, class... Args>
void Register(std::string_view name, Args... args) {
    RegisterTreeActionClass(name, [=] { return std::make_unique<T>(args...); });
}

}  // namespace

void RegisterObjectActions() {
    Register<TNewNode>("TNewNode");
    Register<TNewTask>("TNewTask");
    Register<TNewDevice>("TNewDevice");
    Register<TNewPoint>("TNewPoint");
    Register<TNewEvent>("TNewEvent");
    Register<TNewCondition>("TNewCondition");
    Register<TNewUser>("TNewUser");
    Register<TNewGroup>("TNewGroup");
    Register<TSortConditions>("TSortConditions");
    Register<TLinkPoint>("TLinkPoint");
    Register<TLinkEvent>("TLinkEvent");
    Register<TLinkProgram>("TLinkProgram");
    Register<TLinkScheme>("TLinkScheme");
    Register<TDeviceSwitch>("TDeviceDisable", true);
    Register<TDeviceSwitch>("TDeviceEnable", false);
    Register<TUserSwitch>("TUserDisable", true);
    Register<TUserSwitch>("TUserEnable", false);
    Register<TChangePassword>("TChangePassword");
    Register<TNewArchive>("TNewArchive");
    Register<TAddArchive>("TAddArchive");
    Register<TArchiveActive>("TArchiveActive");
    Register<TArchiveViewer>("TArchiveTrends", std::string_view{"trendarchive"},
                             std::string_view{"Архивные тренды"_cp});
    Register<TArchiveViewer>("TArchiveEvents", std::string_view{"eventarchive"}, std::string_view{"Архив событий"_cp});
    Register<TArchiveImport>("TArchiveImport");
}

}  // namespace velmora
