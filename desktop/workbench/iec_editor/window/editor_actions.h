// The commands of the program editor as action classes. An action does not know the window or frame it works on: the
// dispatch offers it targets (the focused control, its form, the main form) and the action asks each for one of the
// interfaces of target_interfaces.h. The tree-item actions ask instead the project tree item behind the target, as
// the target's IDataTreeView gives it. Instances with their captions live in the unit list actions module and in the
// project tree's module.
#pragma once

#include <QPointer>
#include <string_view>

#include "desktop/common/datatree/data_tree.h"
#include "desktop/workbench/iec_editor/window/target_interfaces.h"
#include "platform/ui/actions.h"

namespace velmora {

class TDataType;

// An action for targets that answer Interface: enabled by Can, running Run. A target without it disables the action.
template <class Interface>
class TIecTargetAction : public Action {
public:
    using Action::Action;

protected:
    bool HandlesTarget(const ActionTarget& target) override { return target.As<Interface>() != nullptr; }
    void UpdateTarget(const ActionTarget& target) override {
        Interface* const found = target.As<Interface>();
        setEnabled(found != nullptr && Can(*found));
    }
    void ExecuteTarget(const ActionTarget& target) override {
        if (Interface* const found = target.As<Interface>()) Run(*found);
    }
    virtual bool Can(Interface& target) = 0;
    virtual void Run(Interface& target) = 0;
};

// The project tree item behind a target: what its IDataTreeView gives for "focused only, else the shown item".
TDataTreeItem* TreeItemOf(const ActionTarget& target);

// Base of the actions that work on the project tree item behind a target, which must answer Interface.
class TIecAction : public Action {
public:
    using Action::Action;

protected:
    bool HandlesTarget(const ActionTarget& target) override { return target.As<IDataTreeView>() != nullptr; }
};

template <class Interface>
class TIecTreeItemAction : public TIecAction {
public:
    using TIecAction::TIecAction;

protected:
    void UpdateTarget(const ActionTarget& target) override {
        Interface* const item = dynamic_cast<Interface*>(TreeItemOf(target));
        setEnabled(item != nullptr && Can(*item));
    }
    void ExecuteTarget(const ActionTarget& target) override {
        if (Interface* const item = dynamic_cast<Interface*>(TreeItemOf(target))) Run(*item);
    }
    virtual bool Can(Interface& item) = 0;
    virtual void Run(Interface& item) = 0;
};

class TIecProgramItemShowSourceAction : public TIecTreeItemAction<IIecProgramUnitTarget> {
public:
    using TIecTreeItemAction::TIecTreeItemAction;

protected:
    void UpdateTarget(const ActionTarget& target) override;
    bool Can(IIecProgramUnitTarget& item) override { return item.CanShowSource(); }
    void Run(IIecProgramUnitTarget& item) override { item.ShowSource(); }
};

class TIecProgramItemCompileAction : public TIecTreeItemAction<IIecCompileTarget> {
public:
    using TIecTreeItemAction::TIecTreeItemAction;

protected:
    void UpdateTarget(const ActionTarget& target) override;
    bool Can(IIecCompileTarget& item) override { return item.CanCompile(); }
    void Run(IIecCompileTarget& item) override { item.Compile(0, false); }
};

class TIecProgramItemsCompileAllAction : public TIecTreeItemAction<IIecCompileAllTarget> {
public:
    using TIecTreeItemAction::TIecTreeItemAction;
    bool StopOnError = false;

protected:
    bool Can(IIecCompileAllTarget& item) override { return item.CanCompileAll(); }
    void Run(IIecCompileAllTarget& item) override { item.CompileAll(StopOnError); }
};

class TIecItemFileAction : public TIecTreeItemAction<IIecFileTarget> {
public:
    using TIecTreeItemAction::TIecTreeItemAction;
};

class TIecItemCopyToFileAction : public TIecItemFileAction {
public:
    using TIecItemFileAction::TIecItemFileAction;

protected:
    bool Can(IIecFileTarget& item) override { return item.CanCopyToFile(); }
    void Run(IIecFileTarget& item) override { item.CopyToFile(); }
};

class TIecItemPasteFromFileAction : public TIecItemFileAction {
public:
    using TIecItemFileAction::TIecItemFileAction;

protected:
    bool Can(IIecFileTarget& item) override { return item.CanPasteFromFile(); }
    void Run(IIecFileTarget& item) override { item.PasteFromFile(); }
};

// Units of the program.

using TIecProgramUnitAction = TIecTargetAction<IIecProgramUnitTarget>;

class TIecProgramUnitAddUnitAction : public TIecProgramUnitAction {
public:
    TIecProgramUnitAddUnitAction(QObject* parent, std::string_view caption, std::string_view hint, IecLangType language,
                                 bool block)
        : TIecProgramUnitAction{parent, caption, hint}, language_{language}, block_{block} {}
    IecLangType Language() const { return language_; }

protected:
    bool Can(IIecProgramUnitTarget& target) override { return block_ ? target.CanAddBlock() : target.CanAddFunction(); }
    void Run(IIecProgramUnitTarget& target) override {
        if (block_) {
            target.AddBlock(language_);
        } else {
            target.AddFunction(language_);
        }
    }

private:
    IecLangType language_;
    bool block_;
};

template <IecLangType kLanguage, bool kBlock>
class TIecProgramUnitAddAction : public TIecProgramUnitAddUnitAction {
public:
    TIecProgramUnitAddAction(QObject* parent, std::string_view caption, std::string_view hint = {})
        : TIecProgramUnitAddUnitAction{parent, caption, hint, kLanguage, kBlock} {}
};

using TIecProgramUnitAddFnSTAction = TIecProgramUnitAddAction<IecLangType::St, false>;
using TIecProgramUnitAddBlockSTAction = TIecProgramUnitAddAction<IecLangType::St, true>;
using TIecProgramUnitAddFnFBDAction = TIecProgramUnitAddAction<IecLangType::Fbd, false>;
using TIecProgramUnitAddBlockFBDAction = TIecProgramUnitAddAction<IecLangType::Fbd, true>;

class TIecProgramUnitShowInfoAction : public TIecProgramUnitAction {
public:
    using TIecProgramUnitAction::TIecProgramUnitAction;

protected:
    bool Can(IIecProgramUnitTarget& target) override { return target.CanShowInfo(); }
    void Run(IIecProgramUnitTarget& target) override { target.ShowInfo(); }
};

class TIecProgramUnitShowSourceAction : public TIecProgramUnitAction {
public:
    using TIecProgramUnitAction::TIecProgramUnitAction;

protected:
    bool Can(IIecProgramUnitTarget& target) override { return target.CanShowSource(); }
    void Run(IIecProgramUnitTarget& target) override { target.ShowSource(); }
};

class TIecProgramUnitShowVars : public TIecProgramUnitAction {
public:
    using TIecProgramUnitAction::TIecProgramUnitAction;

protected:
    bool Can(IIecProgramUnitTarget& target) override { return target.CanShowVars(); }
    void Run(IIecProgramUnitTarget& target) override { target.ShowVars(); }
};

// Moves in a list. The tag tells which list: 1 the unit tree, 2 the variable list.

class TIecMoveObjectAction : public TIecTargetAction<IIecMoveObjectTarget> {
public:
    TIecMoveObjectAction(QObject* parent, std::string_view caption, std::string_view hint, bool down, int tag)
        : TIecTargetAction{parent, caption, hint}, down_{down}, tag_{tag} {}
    int Tag() const { return tag_; }

protected:
    bool HandlesTarget(const ActionTarget& target) override {
        IIecMoveObjectTarget* const found = target.As<IIecMoveObjectTarget>();
        return found != nullptr && found->HandlesTag(tag_);
    }
    bool Can(IIecMoveObjectTarget& target) override { return target.CanMoveObject(down_); }
    void Run(IIecMoveObjectTarget& target) override { target.MoveObject(down_); }

private:
    bool down_;
    int tag_;
};

class TIecMoveObjectDownAction : public TIecMoveObjectAction {
public:
    TIecMoveObjectDownAction(QObject* parent, std::string_view caption, std::string_view hint, int tag)
        : TIecMoveObjectAction{parent, caption, hint, true, tag} {}
};

class TIecMoveObjectUpAction : public TIecMoveObjectAction {
public:
    TIecMoveObjectUpAction(QObject* parent, std::string_view caption, std::string_view hint, int tag)
        : TIecMoveObjectAction{parent, caption, hint, false, tag} {}
};

// Data types.

class TIecProgramTypeCreateAction : public Action {
public:
    TIecProgramTypeCreateAction(QObject* parent, std::string_view caption, std::string_view hint = {});

protected:
    bool HandlesTarget(const ActionTarget& target) override { return target.As<IIecTypeListTarget>() != nullptr; }
    void UpdateTarget(const ActionTarget& target) override;
    void ExecuteTarget(const ActionTarget& target) override;
};

using TIecProgramTypeAction = TIecTargetAction<IIecTypeListTarget>;

class TIecNewIndependendTypeAction : public TIecProgramTypeAction {
public:
    TIecNewIndependendTypeAction(QObject* parent, std::string_view caption, std::string_view hint, TTypeClass typeClass)
        : TIecProgramTypeAction{parent, caption, hint}, TypeClass{typeClass} {}
    TTypeClass TypeClass;

protected:
    bool Can(IIecTypeListTarget& target) override { return target.CanAddType(); }
    void Run(IIecTypeListTarget& target) override { target.AddType(TypeClass); }
};

template <TTypeClass kClass>
class TIecNewTypeOfClassAction : public TIecNewIndependendTypeAction {
public:
    TIecNewTypeOfClassAction(QObject* parent, std::string_view caption, std::string_view hint = {})
        : TIecNewIndependendTypeAction{parent, caption, hint, kClass} {}
};

using TIecNewArrayTypeAction = TIecNewTypeOfClassAction<TTypeClass::tcArray>;
using TIecNewEnumTypeAction = TIecNewTypeOfClassAction<TTypeClass::tcEnum>;
using TIecNewSubrangeTypeAction = TIecNewTypeOfClassAction<TTypeClass::tcSubrange>;

class TIecNewDerivedTypeAction : public TIecProgramTypeAction {
public:
    static constexpr IecTypeNo kDefaultParentTypeNo = 3;  // LREAL
    using TIecProgramTypeAction::TIecProgramTypeAction;

    IecTypeNo ParentTypeNo() const { return parentTypeNo_; }
    // Takes only an elementary type other than the present one.
    void SetParentTypeNo(IecTypeNo typeNo);

protected:
    bool Can(IIecTypeListTarget& target) override { return target.CanAddDerivedType(); }
    void Run(IIecTypeListTarget& target) override { target.AddDerivedType(true, parentTypeNo_); }

private:
    IecTypeNo parentTypeNo_ = kDefaultParentTypeNo;
};

class TIecParentTypeControlAction : public TIecProgramTypeAction {
public:
    using TIecProgramTypeAction::TIecProgramTypeAction;
    // The action that makes `type` the parent: named after it, hinted with its description or definition.
    explicit TIecParentTypeControlAction(const TDataType& type);

    IecTypeNo ParentTypeNo = 0;  // 0 cancels the inheritance

protected:
    bool Can(IIecTypeListTarget& target) override { return target.CanSetParentType(ParentTypeNo); }
    void Run(IIecTypeListTarget& target) override { target.SetParentType(ParentTypeNo); }
};

// Variables and constants.

class TIecProgramVarConstAction : public TIecTargetAction<IIecVarConstTarget> {
public:
    TIecProgramVarConstAction(QObject* parent, std::string_view caption, std::string_view hint,
                              TNewDataObjectType objectType)
        : TIecTargetAction{parent, caption, hint}, ObjectType{objectType} {}
    TNewDataObjectType ObjectType;
};

class TIecNewConstAction : public TIecProgramVarConstAction {
public:
    using TIecProgramVarConstAction::TIecProgramVarConstAction;

protected:
    bool Can(IIecVarConstTarget& target) override { return target.CanNewConst(ObjectType); }
    void Run(IIecVarConstTarget& target) override { target.NewConst(ObjectType); }
};

class TIecNewVarAction : public TIecProgramVarConstAction {
public:
    using TIecProgramVarConstAction::TIecProgramVarConstAction;

protected:
    bool Can(IIecVarConstTarget& target) override { return target.CanNewVar(ObjectType); }
    void Run(IIecVarConstTarget& target) override { target.NewVar(ObjectType); }
};

// Bookmarks of the text editor.

class TIecBookmarkAction : public TIecTargetAction<IBookmarkTarget> {
public:
    TIecBookmarkAction(QObject* parent, std::string_view caption, std::string_view hint = {},
                       TBookmarkNumber bookmark = 1)
        : TIecTargetAction{parent, caption, hint}, Bookmark{bookmark} {}
    TBookmarkNumber Bookmark;
};

class TIecToggleBookmarkAction : public TIecBookmarkAction {
public:
    TIecToggleBookmarkAction(QObject* parent, std::string_view caption, std::string_view hint = {},
                             TBookmarkNumber bookmark = 1);

protected:
    void UpdateTarget(const ActionTarget& target) override;
    bool Can(IBookmarkTarget& target) override { return target.CanToggleBookmark(Bookmark); }
    void Run(IBookmarkTarget& target) override { target.ToggleBookmark(Bookmark); }
};

class TIecGotoBookmarkAction : public TIecBookmarkAction {
public:
    using TIecBookmarkAction::TIecBookmarkAction;

protected:
    bool Can(IBookmarkTarget& target) override { return target.CanGotoBookmark(Bookmark); }
    void Run(IBookmarkTarget& target) override { target.GotoBookmark(Bookmark); }
};

// The units of the FBD palette.

using TIecUnitListAction = TIecTargetAction<IIecUnitListTarget>;

class TIecInsertUnitToEditorAction : public TIecUnitListAction {
public:
    using TIecUnitListAction::TIecUnitListAction;

protected:
    bool Can(IIecUnitListTarget& target) override { return target.CanInsertUnit(); }
    void Run(IIecUnitListTarget& target) override { target.InsertUnit(); }
};

class TIecShowUnitSourceAction : public TIecUnitListAction {
public:
    using TIecUnitListAction::TIecUnitListAction;

protected:
    bool Can(IIecUnitListTarget& target) override { return target.CanShowUnitSource(); }
    void Run(IIecUnitListTarget& target) override { target.ShowUnitSource(); }
};

// Checking, compiling and debugging.

using TIecCompilerAction = TIecTargetAction<IIecCompileTarget>;

class TIecCheckSyntaxAction : public TIecCompilerAction {
public:
    using TIecCompilerAction::TIecCompilerAction;

protected:
    bool Can(IIecCompileTarget& target) override { return target.CanCheckSyntax(); }
    void Run(IIecCompileTarget& target) override { target.CheckSyntax(); }
};

// With StartDebug false it is enabled while debugging and ends it.
class TIecLineDebugAction : public TIecCompilerAction {
public:
    using TIecCompilerAction::TIecCompilerAction;
    bool StartDebug = false;

protected:
    bool Can(IIecCompileTarget& target) override { return target.GetLineDebug() == !StartDebug; }
    void Run(IIecCompileTarget& target) override { target.SetLineDebug(!target.GetLineDebug()); }
};

class TIecCompileAction : public TIecCompilerAction {
public:
    using TIecCompilerAction::TIecCompilerAction;

protected:
    bool Can(IIecCompileTarget& target) override { return target.CanCompile(); }
    void Run(IIecCompileTarget& target) override { target.Compile(0, false); }
};

using TIecLineDebuggerAction = TIecTargetAction<IIecLineDebugTarget>;

// Run and the steps also start debugging: on a window that is not debugging they are enabled.
class TIecLineStartAction : public TIecLineDebuggerAction {
public:
    using TIecLineDebuggerAction::TIecLineDebuggerAction;
    bool Debugging = false;  // what the target last answered; the module words the run action by it

protected:
    void UpdateTarget(const ActionTarget& target) override;
    virtual bool CanWhileDebugging(IIecLineDebugTarget& target) = 0;
    bool Can(IIecLineDebugTarget& target) override { return CanWhileDebugging(target); }
};

class TIecLinesRunAction : public TIecLineStartAction {
public:
    using TIecLineStartAction::TIecLineStartAction;

protected:
    bool CanWhileDebugging(IIecLineDebugTarget& target) override { return target.CanRun(); }
    void Run(IIecLineDebugTarget& target) override { target.Run(); }
};

class TIecLinesStepInAction : public TIecLineStartAction {
public:
    using TIecLineStartAction::TIecLineStartAction;

protected:
    bool CanWhileDebugging(IIecLineDebugTarget& target) override { return target.CanStepIn(); }
    void Run(IIecLineDebugTarget& target) override { target.StepIn(); }
};

class TIecLinesStepOverAction : public TIecLineStartAction {
public:
    using TIecLineStartAction::TIecLineStartAction;

protected:
    bool CanWhileDebugging(IIecLineDebugTarget& target) override { return target.CanStepOver(); }
    void Run(IIecLineDebugTarget& target) override { target.StepOver(); }
};

class TIecLinesStopAction : public TIecLineDebuggerAction {
public:
    using TIecLineDebuggerAction::TIecLineDebuggerAction;

protected:
    bool Can(IIecLineDebugTarget& target) override { return target.CanStop(); }
    void Run(IIecLineDebugTarget& target) override { target.Stop(); }
};

using TIecBreakPointAction = TIecTargetAction<IBreakPointTarget>;

class TIecBreakPointDeleteAction : public TIecBreakPointAction {
public:
    using TIecBreakPointAction::TIecBreakPointAction;

protected:
    bool Can(IBreakPointTarget& target) override { return target.CanDelete(); }
    void Run(IBreakPointTarget& target) override { target.Delete(); }
};

class TIecBreakPointDeleteAllAction : public TIecBreakPointAction {
public:
    using TIecBreakPointAction::TIecBreakPointAction;

protected:
    bool Can(IBreakPointTarget& target) override { return target.CanDeleteAll(); }
    void Run(IBreakPointTarget& target) override { target.DeleteAll(); }
};

class TIecBreakPointSourceAction : public TIecBreakPointAction {
public:
    using TIecBreakPointAction::TIecBreakPointAction;

protected:
    bool Can(IBreakPointTarget& target) override { return target.CanShowSource(); }
    void Run(IBreakPointTarget& target) override { target.ShowSource(); }
};

class TIecBreakPointInvertAction : public TIecBreakPointAction {
public:
    using TIecBreakPointAction::TIecBreakPointAction;

protected:
    bool Can(IBreakPointTarget& target) override { return target.CanInvert(); }
    void Run(IBreakPointTarget& target) override { target.Invert(); }
};

using TIecCallStackAction = TIecTargetAction<IIecCallStackTarget>;

class TIecCallStackSourceAction : public TIecCallStackAction {
public:
    using TIecCallStackAction::TIecCallStackAction;

protected:
    bool Can(IIecCallStackTarget& target) override { return target.CanShowSource(); }
    void Run(IIecCallStackTarget& target) override { target.ShowSource(); }
};

using TIecMachineAction = TIecTargetAction<IIecMachineTarget>;

class TIecCopyMachineStateAction : public TIecMachineAction {
public:
    using TIecMachineAction::TIecMachineAction;

protected:
    bool Can(IIecMachineTarget& target) override { return target.CanCopyMachineState(); }
    void Run(IIecMachineTarget& target) override { target.CopyMachineState(); }
};

using TIecFileAction = TIecTargetAction<IIecFileTarget>;

class TIecCopyToFileAction : public TIecFileAction {
public:
    using TIecFileAction::TIecFileAction;

protected:
    bool Can(IIecFileTarget& target) override { return target.CanCopyToFile(); }
    void Run(IIecFileTarget& target) override { target.CopyToFile(); }
};

class TIecPasteFromFileAction : public TIecFileAction {
public:
    using TIecFileAction::TIecFileAction;

protected:
    bool Can(IIecFileTarget& target) override { return target.CanPasteFromFile(); }
    void Run(IIecFileTarget& target) override { target.PasteFromFile(); }
};

// Layout of diagram elements. A target that does not answer leaves the enabled state as it was.

class TVisualToolAction : public Action {
public:
    TVisualToolAction(QObject* parent, TVisualCommand command, std::string_view caption, std::string_view hint = {})
        : Action{parent, caption, hint}, command_{command} {}
    TVisualCommand Command() const { return command_; }
    int Tag = 0;

protected:
    bool HandlesTarget(const ActionTarget& target) override;
    void UpdateTarget(const ActionTarget& target) override;
    void ExecuteTarget(const ActionTarget& target) override;

private:
    TVisualCommand command_;
};

template <TVisualCommand kCommand>
class TVisualCommandAction : public TVisualToolAction {
public:
    explicit TVisualCommandAction(QObject* parent, std::string_view caption, std::string_view hint = {})
        : TVisualToolAction{parent, kCommand, caption, hint} {}
};

using TVisualAlignLeftAction = TVisualCommandAction<TVisualCommand::AlignLeft>;
using TVisualAlignRightAction = TVisualCommandAction<TVisualCommand::AlignRight>;
using TVisualAlignHorzCenterAction = TVisualCommandAction<TVisualCommand::AlignHorzCenter>;
using TVisualAlignTopAction = TVisualCommandAction<TVisualCommand::AlignTop>;
using TVisualAlignBottomAction = TVisualCommandAction<TVisualCommand::AlignBottom>;
using TVisualAlignVertCenterAction = TVisualCommandAction<TVisualCommand::AlignVertCenter>;
using TVisualSameHeightAction = TVisualCommandAction<TVisualCommand::SameHeight>;
using TVisualSameWidthAction = TVisualCommandAction<TVisualCommand::SameWidth>;
using TVisualSameSizeAction = TVisualCommandAction<TVisualCommand::SameSize>;
using TVisualSizeToGridAction = TVisualCommandAction<TVisualCommand::SizeToGrid>;
using TVisualAlignToGridAction = TVisualCommandAction<TVisualCommand::AlignToGrid>;  // Tag 1 sizes as well
using TVisualSnapToGridAction = TVisualCommandAction<TVisualCommand::SnapToGrid>;    // checked by the option
using TVisualBringToFrontAction = TVisualCommandAction<TVisualCommand::BringToFront>;
using TVisualSendToBackAction = TVisualCommandAction<TVisualCommand::SendToBack>;
using TVisualSpacingHorzAction = TVisualCommandAction<TVisualCommand::SpacingHorz>;
using TVisualSpacingVertAction = TVisualCommandAction<TVisualCommand::SpacingVert>;

// What an element action needs of the FBD element palette.
class IElementPalette {
public:
    virtual ~IElementPalette() = default;
    virtual IecLangType PaletteLanguage() = 0;
    virtual bool HasDesigner() = 0;
    // The element number of the pending insertion; -1 when none is pending, or when it inserts no element.
    virtual int PendingElement() = 0;
    virtual bool InsertionPending() = 0;
    virtual void ResetSelection() = 0;
    // True when the element became the pending insertion.
    virtual bool SelectElement(int element) = 0;
    virtual void SetRepeatInsert(bool repeat) = 0;
};

// Picks an element of the diagram palette for insertion; 0 is the selection tool. Any target will do.
class TIecElementAction : public Action {
public:
    TIecElementAction(QObject* parent, std::string_view caption, int element);

    int Element;
    // The palette is a widget that implements IElementPalette; it is forgotten when it goes.
    void SetPalette(QWidget* palette) { palette_ = palette; }
    IElementPalette* Palette() const { return dynamic_cast<IElementPalette*>(palette_.data()); }

protected:
    bool HandlesTarget(const ActionTarget& target) override;
    void UpdateTarget(const ActionTarget& target) override;
    void ExecuteTarget(const ActionTarget& target) override;

private:
    bool Active() const;

    QPointer<QWidget> palette_;
};

}  // namespace velmora
