// The actions and menus around schemes, made once: the scheme menu merged into the main menu while a scheme window
// is active, the designer's context menu with the element's verbs, and the pop-up menus of the variable list and the
// palette. Each action finds its target by interface.
#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <functional>
#include <string>
#include <unordered_map>

#include "desktop/designer/editor/component_editor.h"
#include "platform/controls/popup_menu.h"
#include "platform/ui/actions.h"

namespace velmora {

class ISchemeTreeItem;
class TSchemeEditorModel;

// Add-action kinds travel above this, so that no target takes one for a variable placement.
inline constexpr std::int32_t kAddActionKindBase = 0x100;

class TdmSchemeMenuActions : public QObject {
public:
    TdmSchemeMenuActions();
    ~TdmSchemeMenuActions() override;

    // By its name, such as "CommonUndo1" or "SchemeAddVar_In"; null when there is none.
    Action* FindAction(std::string_view name) const;
    // The menu to merge into the main menu: "&Проект", "Мнемос&хема" and "Форм&ат" with their group indexes. With
    // `rebuild`, the templates of the tree item's project are first put into "Создать &мнемосхему".
    QMenu& SchemeMainMenu(bool rebuild, ISchemeTreeItem* item);
    QMenu& VarsPopup() { return *varsPopup_; }
    QMenu& ElementsPopup() { return *elementsPopup_; }
    // The menus to merge into a menu bar, in their group order.
    const std::vector<QMenu*>& MainMenus() const { return mainMenus_; }
    // A picture of the module's icon files, decoded once and freed with the module, before the application goes.
    QIcon Picture(int key, std::string_view file);

    // "Создать &мнемосхему": the scheme without template, a separator, then the project's templates.
    QMenu& NewSchemeMenu() { return *newSchemeMenu_; }

    // Set by the project tree: replaces the entries after the separator of the menu by the project's templates.
    static inline std::function<void(ISchemeTreeItem& item, QMenu& newSchemeMenu)> FillTemplates;

private:
    Action& Add(std::string name, Action* action);
    void BuildActions();
    void BuildMenus();

    std::unordered_map<std::string, Action*> actions_;
    std::vector<QMenu*> mainMenus_;
    QMenu* mainMenu_ = nullptr;
    QMenu* newSchemeMenu_ = nullptr;
    std::unordered_map<int, QIcon> pictures_;
    QMenu* varsPopup_ = nullptr;
    QMenu* elementsPopup_ = nullptr;
};

// Made on first use, freed with the application.
TdmSchemeMenuActions& SchemeMenus();

// The pictures at the indexes the palette's entries and pages name; a null icon for an index without one.
QIcon ElementImage(int index);
// The variable list's pictures: a group row closed or open, a variable row.
enum class TVarImage { GroupClosed, GroupOpen, Variable };
QIcon VarImage(TVarImage image);

// The designer's context menu: an element with verbs gets its verbs, a separator and "Свойства"; anything else the
// editing commands.
TMenuItems BuildDesignerPopup(TSchemeEditorModel& model, TVelComponentEditor* editor,
                              const std::function<void(int)>& onVerb);

}  // namespace velmora
