#include "desktop/workbench/iec_editor/fbd/fbd_inspector.h"

#include <QLayout>
#include <algorithm>

#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/editor/component_container.h"
#include "desktop/designer/editor/designer.h"
#include "desktop/workbench/iec_editor/window/editor_window.h"
#include "desktop/workbench/iec_editor/window/notify_codes.h"
#include "platform/base/collation.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {

TfrObjectInstectorFBD::TfrObjectInstectorFBD(QWidget* parent)
    : TfrObjectInspector{parent}, grid_{new TComponentObjectInspector} {
    setObjectName("FbdInspector");
    grid_->setObjectName("PropertyInspector");
    grid_->emptyText = "Нет выделенного элемента"_cp;
    PropertiesPage().layout()->addWidget(grid_);
    PageControl().setTabText(0, ToQt("Свойства"_cp));
    PageControl().setTabVisible(1, false);
    link_.kind = static_cast<int>(UnitNotifyLinkKind::Inspector);
    link_.handler = [this](TObject*, TObject* object, int code, const std::any& argument) {
        UnitNotification(object, code, argument);
    };
    GetUnitNotifyCenter().AddLink(link_);
}

TfrObjectInstectorFBD::~TfrObjectInstectorFBD() {
    GetUnitNotifyCenter().RemoveLink(link_);
}

QWidget* TfrObjectInstectorFBD::GetEditor() {
    return editor_.data();
}

void TfrObjectInstectorFBD::SetEditor(QWidget* editor) {
    if (editor == editor_.data()) return;
    if (editor_ != nullptr) disconnect(editor_, &QObject::destroyed, this, nullptr);
    editor_ = editor;
    auto* const window = dynamic_cast<TfmCustomIecEditor*>(editor);
    if (window != nullptr) {
        // A window that goes takes its designer with it: the grid must forget both first.
        connect(window, &QObject::destroyed, this, [this] {
            editor_ = nullptr;
            SetDesigner(nullptr);
            grid_->Clear();
        });
    }
    SetDesigner(window != nullptr ? dynamic_cast<TVelDesigner*>(window->GetEditorActiveDiagram()) : nullptr);
}

void TfrObjectInstectorFBD::SetDesigner(TVelDesigner* designer) {
    designer_ = designer;
    grid_->SetDesigner(designer);
    ForgetObjectBox();
    FillObjectList();
    SelectionToInspector();
}

void TfrObjectInstectorFBD::FillObjectList() {
    TComponentSelection objects = OfferedObjects(designer_);
    if (!FillObjectBox(objects)) return;
    entries_.clear();
    for (std::size_t row = 0; row < objects.size(); ++row) entries_[objects[row]] = static_cast<int>(row);
    grid_->AssignComponents(objects);
    SyncObjectBox(grid_->Components());
}

void TfrObjectInstectorFBD::SyncObjectBox(const TComponentSelection& shown) {
    const auto entry = shown.size() == 1 ? entries_.find(shown.front()) : entries_.end();
    QComboBox& combo = cbObjects();
    const QSignalBlocker quiet{combo};
    combo.setCurrentIndex(entry != entries_.end() ? entry->second : -1);
}

void TfrObjectInstectorFBD::SelectionToInspector() {
    const TComponentSelection selection = SelectedObjects(designer_);
    grid_->UpdateComponents(selection);
    SetSelection(TObjectList{selection.begin(), selection.end()});
    SyncObjectBox(selection);
}

void TfrObjectInstectorFBD::SetSelection(const TObjectList& list) {
    if (designer_ == nullptr) return;
    const TComponentSelection selection = ComponentsOf(list);
    TComponentSelection current;
    designer_->GetSelectionTo(current);
    if (current.size() == selection.size() && std::ranges::is_permutation(current, selection)) return;
    SelectInDesigner(*designer_, selection);
}

void TfrObjectInstectorFBD::SelectionChanged() {
    NotifyUnits(nullptr, nullptr, UnitNotifyCode::InspectorSelection,
                dynamic_cast<TObject*>(static_cast<IVelDesigner*>(designer_)));
}

void TfrObjectInstectorFBD::ShowObjects(const TObjectList& list, bool select) {
    const TComponentSelection components = ComponentsOf(list);
    if (select) {
        grid_->UpdateComponents(components);
    } else {
        grid_->AssignComponents(components);
    }
}

void TfrObjectInstectorFBD::RefreshValues() {
    if (designer_ != nullptr) {
        TComponentSelection selection;
        designer_->GetSelectionTo(selection);
        const TComponentSelection& shown = grid_->Components();
        // Only pointers are compared: a deleted element must not be read.
        if (shown.size() != selection.size() || !std::ranges::is_permutation(shown, selection)) {
            grid_->Rebuild();
            SyncObjectBox(grid_->Components());
            return;
        }
    }
    grid_->RefreshValues();
}

// The objects come and go only with a modification: a new selection leaves the selector's list as it is.
void TfrObjectInstectorFBD::SelectionMoved() {
    grid_->Rebuild();
    SyncObjectBox(grid_->Components());
}

void TfrObjectInstectorFBD::UnitNotification(TObject* object, int code, const std::any& argument) {
    switch (static_cast<UnitNotifyCode>(code)) {
        case UnitNotifyCode::UnitDeleting:
        case UnitNotifyCode::DeclarationsChanged:
        case UnitNotifyCode::UnitRenamed: RefreshValues(); break;
        case UnitNotifyCode::DiagramChanged:
            FillObjectList();
            RefreshValues();
            break;
        case UnitNotifyCode::ActivePageChanged:
            SetDesigner(dynamic_cast<TVelDesigner*>(NotifyArgument<TObject*>(argument)));
            break;
        case UnitNotifyCode::SelectionChanged: SelectionMoved(); break;
        case UnitNotifyCode::DebugModeChanged: grid_->Rebuild(); break;
        case UnitNotifyCode::ActiveEditorChanged: SetEditor(dynamic_cast<TfmCustomIecEditor*>(object)); break;
        default: break;
    }
}

}  // namespace velmora
