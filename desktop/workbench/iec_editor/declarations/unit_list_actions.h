// The actions, menus and pop-ups of the program editor as a whole: the unit tree, the type and variable lists, the
// text editor, the diagram designer and the debugger. The workbench makes the module once at start; frames, the
// editor window and the main window take their menus from it. Actions are found by their component names.
#pragma once

#include <QMenu>
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/common/commands/common_action_target.h"
#include "desktop/workbench/iec_editor/window/editor_actions.h"
#include "platform/controls/popup_menu.h"

namespace velmora {

class TDataType;
class TObject;
class TProgram;
class TVelComponentEditor;

class TdmUnitListActions : public QObject {
public:
    explicit TdmUnitListActions(QObject* parent = nullptr);
    ~TdmUnitListActions() override;

    // By component name, such as "IecCheckSyntaxAction1"; null for an unknown name.
    Action* FindAction(std::string_view name) const;
    template <class T>
    T& Get(std::string_view name) const {
        return dynamic_cast<T&>(*FindAction(name));
    }
    const std::vector<Action*>& ExecActions() const { return execActions_; }
    const std::vector<Action*>& ElementActions() const { return elementActions_; }

    // The editor's main menu for this program; its parent-type submenu is rebuilt when the program or its types
    // changed since the last time, or on request.
    QMenu* ProgramMenuFor(TProgram& program, bool rebuild);
    QMenu& ProgramMenu() const { return *programMenu_; }
    QMenu& MemoPopup() const { return *memoPopup_; }

    // The pop-up of the unit tree for a node kind: 0 the program, 1 or 2 functions, 3 or 4 blocks.
    QMenu& UnitTreePopup(int nodeKind);
    enum class VarListPart { Whole, Vars, Consts };
    QMenu& VarListPopup(VarListPart part);
    // The diagram designer's context menu: the verbs of the selection's component editor, if it has any, then the
    // layout, clipboard and properties items. A verb runs through `onVerb` with its index.
    TMenuItems DesignerPopup(TVelComponentEditor* editor, const std::function<void(int index)>& onVerb);
    QMenu& TypesPopup() const { return *typesPopup_; }
    QMenu& UnitPalettePopup() const { return *unitPalettePopup_; }

    // One action a data type in the parent-type submenus of the main menu and of the type list's pop-up.
    void FillParentTypeMenus(const std::vector<TDataType*>& types);
    // Hides the main menu's action of the type itself.
    void SetParentTypeVisibility(const TDataType* type);
    const std::vector<std::unique_ptr<TIecParentTypeControlAction>>& MainParentTypeActions() const {
        return mainParentTypes_;
    }
    QMenu& MainParentTypesMenu() const { return *mainParentTypesMenu_; }

    // Of a function or block template by its unit kind; `fallback` for anything else.
    static int UnitTemplateImageIndex(const TObject* object, int fallback);

    // The run action's words follow whether the program is paused in debugging.
    void UpdateRunAction();

private:
    template <class T, class... Args>
    T& Add(std::vector<Action*>& list, std::string_view name, Args&&... args);
    void AddCommonActions();
    void AddProgramUnitActions();
    void AddTypeAndVarActions();
    void AddBookmarkActions();
    void AddVisualActions();
    void AddExecActions();
    void AddElementActions();
    void BuildMenus();
    QAction* Shared(std::string_view name);
    void AddItems(QMenu& menu, std::initializer_list<std::string_view> names);
    static void Rebuild(QMenu& popup, std::initializer_list<const QMenu*> menus);

    std::map<std::string, Action*, std::less<>> byName_;
    std::map<std::string, QAction*, std::less<>> shared_;
    std::vector<Action*> programUnitActions_;
    std::vector<Action*> execActions_;
    std::vector<Action*> elementActions_;

    QMenu* programMenu_;
    QMenu* mainParentTypesMenu_ = nullptr;
    QMenu* memoPopup_;
    QMenu* fnBlockList_;
    QMenu* fnBlockListFns_;
    QMenu* fnBlockListBlocks_;
    QMenu* fnBlockListPopup_;
    QMenu* varList_;
    QMenu* varListVars_;
    QMenu* varListConsts_;
    QMenu* varListPopup_;
    QMenu* designer_;
    QMenu* typesPopup_;
    QMenu* popupParentTypesMenu_ = nullptr;
    QMenu* unitPalettePopup_;
    std::vector<std::unique_ptr<TIecParentTypeControlAction>> mainParentTypes_;
    std::vector<std::unique_ptr<TIecParentTypeControlAction>> popupParentTypes_;
    std::string builtForMark_;
    std::int64_t builtForChangeCount_ = -1;
};

// The module of the workbench; null until it is made.
TdmUnitListActions* UnitListActions();
// The common commands that the unit tree and the type list answer.
bool IsDeclarationListCommand(TCommonActionType command);
void SetUnitListActions(TdmUnitListActions* actions);

}  // namespace velmora
