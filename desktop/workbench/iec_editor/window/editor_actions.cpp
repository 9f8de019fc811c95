#include "desktop/workbench/iec_editor/window/editor_actions.h"

#include <QGuiApplication>

#include "desktop/iec/model/language/type_numbers.h"
#include "desktop/iec/model/types/data_type.h"
#include "platform/base/format.h"

namespace velmora {

TDataTreeItem* TreeItemOf(const ActionTarget& target) {
    IDataTreeView* const view = target.As<IDataTreeView>();
    return view != nullptr ? view->GetSelectedItem(IDataTreeView::kFocusedOnly | IDataTreeView::kShownFallback)
                           : nullptr;
}

void TIecProgramItemShowSourceAction::UpdateTarget(const ActionTarget& target) {
    TIecTreeItemAction::UpdateTarget(target);
    setVisible(true);
}

void TIecProgramItemCompileAction::UpdateTarget(const ActionTarget& target) {
    TIecTreeItemAction::UpdateTarget(target);
    setVisible(true);
}

TIecProgramTypeCreateAction::TIecProgramTypeCreateAction(QObject* parent, std::string_view caption,
                                                         std::string_view hint)
    : Action{parent, caption, hint} {
    setCheckable(true);
}

void TIecProgramTypeCreateAction::UpdateTarget(const ActionTarget& target) {
    IIecTypeListTarget* const list = target.As<IIecTypeListTarget>();
    setEnabled(list != nullptr);
    if (list != nullptr) setChecked(list->GetCreateByDialog());
}

void TIecProgramTypeCreateAction::ExecuteTarget(const ActionTarget& target) {
    if (IIecTypeListTarget* const list = target.As<IIecTypeListTarget>()) {
        list->SetCreateByDialog(!list->GetCreateByDialog());
    }
}

void TIecNewDerivedTypeAction::SetParentTypeNo(IecTypeNo typeNo) {
    if (IsElementaryType(typeNo) && typeNo != parentTypeNo_) parentTypeNo_ = typeNo;
}

TIecParentTypeControlAction::TIecParentTypeControlAction(const TDataType& type)
    : TIecProgramTypeAction{nullptr, type.TypeName(),
                            !type.TypeDescript().empty()
                                ? type.TypeDescript()
                                : Format("%s = %s", type.TypeName(), type.GetDefinitionText())},
      ParentTypeNo{type.TypeNo()} {}

TIecToggleBookmarkAction::TIecToggleBookmarkAction(QObject* parent, std::string_view caption, std::string_view hint,
                                                   TBookmarkNumber bookmark)
    : TIecBookmarkAction{parent, caption, hint, bookmark} {
    setCheckable(true);
}

void TIecToggleBookmarkAction::UpdateTarget(const ActionTarget& target) {
    TIecBookmarkAction::UpdateTarget(target);
    IBookmarkTarget* const found = target.As<IBookmarkTarget>();
    setChecked(found != nullptr && found->IsBookmarkSet(Bookmark));
}

void TIecLineStartAction::UpdateTarget(const ActionTarget& target) {
    IIecLineDebugTarget* const debug = target.As<IIecLineDebugTarget>();
    if (debug == nullptr) {
        setEnabled(false);
        return;
    }
    IIecCompileTarget* const compile = target.As<IIecCompileTarget>();
    Debugging = compile != nullptr && compile->GetLineDebug();
    setEnabled(compile != nullptr && !Debugging ? true : CanWhileDebugging(*debug));
}

// Align to grid with tag 1 also sizes to the grid, and serves a target that can do either.
bool TVisualToolAction::HandlesTarget(const ActionTarget& target) {
    IVisualToolTarget* const tools = target.As<IVisualToolTarget>();
    if (tools == nullptr) return false;
    if (command_ == TVisualCommand::AlignToGrid && Tag == 1) {
        return tools->Supports(TVisualCommand::AlignToGrid) || tools->Supports(TVisualCommand::SizeToGrid);
    }
    return tools->Supports(command_);
}

void TVisualToolAction::UpdateTarget(const ActionTarget& target) {
    IVisualToolTarget* const tools = target.As<IVisualToolTarget>();
    if (tools == nullptr) return;
    if (command_ == TVisualCommand::AlignToGrid && Tag == 1) {
        setEnabled(tools->CanExecute(TVisualCommand::AlignToGrid) || tools->CanExecute(TVisualCommand::SizeToGrid));
        return;
    }
    setEnabled(tools->CanExecute(command_));
    if (command_ == TVisualCommand::SnapToGrid) {
        setCheckable(true);
        if (isEnabled()) setChecked(tools->GetSnapToGrid());
    }
}

void TVisualToolAction::ExecuteTarget(const ActionTarget& target) {
    IVisualToolTarget* const tools = target.As<IVisualToolTarget>();
    if (tools == nullptr) return;
    if (command_ == TVisualCommand::AlignToGrid && Tag == 1) {
        tools->Execute(TVisualCommand::AlignToGrid);
        tools->Execute(TVisualCommand::SizeToGrid);
        return;
    }
    tools->Execute(command_);
}

TIecElementAction::TIecElementAction(QObject* parent, std::string_view caption, int element)
    : Action{parent, caption}, Element{element} {
    setCheckable(true);
}

bool TIecElementAction::Active() const {
    IElementPalette* const palette = Palette();
    return palette != nullptr && palette->PaletteLanguage() == IecLangType::Fbd;
}

bool TIecElementAction::HandlesTarget(const ActionTarget& /*target*/) {
    return Active();
}

void TIecElementAction::UpdateTarget(const ActionTarget& /*target*/) {
    setEnabled(Active());
    IElementPalette* const palette = Palette();
    if (!isEnabled() || Element < 0 || !palette->HasDesigner()) return;
    setChecked(Element == 0 ? !palette->InsertionPending() : palette->PendingElement() == Element);
}

void TIecElementAction::ExecuteTarget(const ActionTarget& /*target*/) {
    IElementPalette* const palette = Palette();
    if (palette == nullptr) return;
    palette->ResetSelection();
    if (Element > 0 && palette->SelectElement(Element)) {
        palette->SetRepeatInsert(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier));
    }
}

}  // namespace velmora
