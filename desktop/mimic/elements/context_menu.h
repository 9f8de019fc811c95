// The context menu of scheme elements: a non-visual component with a list of commands, each with a caption, an
// optional default mark, an enable condition and the actions that run when the operator picks it. The menu draws
// nothing: at run time the host builds a native menu from the items, and a double click runs the default command.
#pragma once

#include <string>

#include "desktop/designer/base/element_palette.h"
#include "desktop/designer/base/element_tools.h"
#include "desktop/designer/model/context_menu.h"
#include "desktop/mimic/actions/event_executor.h"
#include "desktop/mimic/conditions/conditions.h"
#include "platform/components/collection.h"
#include "platform/controls/geometry.h"
#include "platform/controls/popup_menu.h"

namespace velmora {

class TMsCustomPopupMenu;

// Where the operator last clicked an element, in screen coordinates: elements write it before they run actions or
// open a menu, and the host places menus and scheme windows there.
TPoint LastClickPoint();
void SetLastClickPoint(TPoint point);

// Whether a menu is a scheme menu with at least one command that runs actions: then its element shows a hand.
bool HasUsableMenu(const TContextMenu* menu);

class TMsMenuItem : public TCollectionItem {
    VELMORA_CLASS(TMsMenuItem, TCollectionItem)

    const std::string& Text() const { return text_; }
    void SetText(std::string_view text) { text_ = text; }
    bool IsSeparator() const { return text_ == "-"; }
    bool Default() const { return default_; }
    void SetDefault(bool value);
    TVelOnMenuItemClickEventExecutor* ExecItems() const { return execItems_; }
    void SetExecItems(TVelOnMenuItemClickEventExecutor* executor) { execItems_ = executor; }
    std::string ExecItemsName() const { return execItems_ ? execItems_->Name() : std::string{}; }
    void SetExecItemsName(std::string_view name);
    TGetEnabledExecItem& EnableConditions() { return enableConditions_; }
    void SetEnableConditions(const TGetEnabledExecItem& conditions) { enableConditions_.Assign(conditions); }

    TMsCustomPopupMenu* Menu() const;
    void CreateExecutor();
    void Clear();
    void Assign(const TPersistent& source) override;
    // The host's rule for the command's entry; a double click runs the default command only when it holds.
    bool IsEnabled();

    std::string pendingExecutorName;

protected:
    void Init() override;

private:
    std::string text_;
    bool default_ = false;
    Ref<TVelOnMenuItemClickEventExecutor> execItems_;
    TGetEnabledExecItem enableConditions_;
};

class TMsMenuItems : public TCollectionOf<TMsMenuItem> {
    VELMORA_CLASS(TMsMenuItems, TCollection)

    explicit TMsMenuItems(TPersistent* owner = nullptr) : TCollectionOf{owner} {}

    TMsMenuItem& GetItem(int index) const { return (*this)[index]; }
    // With the first caption "Команда%d" that no item has.
    TMsMenuItem& AddItem();
    int MenuItemCount() const { return Count(); }
    void SetMenuItemCount(int count);

protected:
    void Added(TCollectionItem& item) override;
};

class TMsCustomPopupMenu : public TContextMenu,
                           public IElementHint,
                           public ISchemeObjectNotify,
                           public ISchemeRefresh,
                           public IVelParamsTool {
    VELMORA_CLASS(TMsCustomPopupMenu, TContextMenu)

    TMsMenuItems& Items() { return items_; }
    void SetItems(const TMsMenuItems& items);

    bool HasDefaultItem() const override;
    void PrepareItems() override;
    void ExecuteDefault(int x, int y) override;
    bool Popup(TComponent& sender, int x, int y) override;
    // For the host that shows the menu: the commands prepared, one entry each, enabled by the command's rule, whose
    // click runs the command's actions.
    TMenuItems Entries();

    // Variable notices reach the commands' actions and their enable conditions; an enable condition gets the point
    // remap too, while the scheme's own walk remaps the actions.
    void VarDeleted(std::string_view name) override;
    void VarsDeleted(const TStringList& names) override;
    void VarRenamed(std::string_view oldName, std::string_view newName) override;
    void RemapPointIds(const TStringList& map) override;

    void Refresh() override {}
    bool WantsRefresh() override { return true; }
    void Prepare() override;

    void AddHint(TStringList& lines) override;

    TElementParamKinds GetParamKinds() override { return param_kind::kMenuEditor; }
    TElementParamKinds GetParamKinds2() override { return param_kind::kMenuEditor; }
    bool GetParam(std::any& value, TElementParamKinds kind) override;
    bool SetParam(const std::any& /*value*/, TElementParamKinds /*kind*/) override { return false; }

    void GetChildren(TComponentList& children, const TComponent* root) override;
    TComponent* GetChildOwner() override { return this; }

protected:
    void Loaded() override;

private:
    void ResolveExecutors();
    template <class Notice>
    void ToExecutors(Notice notice);

    TMsMenuItems items_{this};
};

class TMsContextMenu : public TMsCustomPopupMenu {
    VELMORA_CLASS(TMsContextMenu, TMsCustomPopupMenu)
};

// The host's answer to a scheme that asks to show the menu: its entries at LastClickPoint. A failure is shown in an
// error box and answers false.
bool ShowSchemeMenu(TMsCustomPopupMenu& menu);

// The palette's entry for the menu.
class TMsContextMenuElementItem : public TElementItem {
public:
    TMsContextMenuElementItem();
};

}  // namespace velmora
