#include "desktop/workbench/iec_editor/declarations/structure_frame.h"

#include <QApplication>
#include <QVBoxLayout>

#include "desktop/workbench/iec_editor/declarations/type_list_frame.h"
#include "desktop/workbench/iec_editor/declarations/unit_tree_frame.h"
#include "desktop/workbench/iec_editor/window/editor_window.h"
#include "desktop/workbench/iec_editor/window/notify_codes.h"
#include "platform/ui/qt_values.h"

namespace velmora {

TfrStructUnitsTypes::TfrStructUnitsTypes(QWidget* parent)
    : QWidget{parent}, pages_{new QTabWidget{this}}, units_{new TfrBlockFunctions}, types_{new TfrUnitTypesList} {
    setObjectName("frStructUnitsTypes");
    pages_->setObjectName("pcLists");
    units_->setObjectName("frBlockFunctions");
    auto* const layout = new QVBoxLayout{this};
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);
    pages_->addTab(units_, ToQt("Функции и блоки"_cp));
    pages_->addTab(types_, ToQt("Типы данных"_cp));
    const auto programItem = [this](auto&) -> IIecProgramItem* {
        return window_ != nullptr ? window_->ProgramItem() : nullptr;
    };
    const auto execute = [this](auto&, TCommonActionType command) {
        if (command != TCommonActionType::Save || window_ == nullptr) return;
        if (IIecProgramItem* const item = window_->ProgramItem()) item->SaveProgram();
    };
    units_->OnGetProgramItem = programItem;
    units_->OnExecuteCommand = execute;
    types_->OnGetProgramItem = programItem;
    types_->OnExecuteCommand = execute;
    link_.kind = static_cast<int>(UnitNotifyLinkKind::Declarations);
    link_.handler = [this](TObject*, TObject* object, int code, const std::any& argument) {
        UnitNotification(code, object, argument);
    };
    GetUnitNotifyCenter().AddLink(link_);
}

TfrStructUnitsTypes::~TfrStructUnitsTypes() {
    GetUnitNotifyCenter().RemoveLink(link_);
}

void TfrStructUnitsTypes::UnitNotification(int code, TObject* object, const std::any& argument) {
    switch (static_cast<UnitNotifyCode>(code)) {
        case UnitNotifyCode::ActiveEditorChanged: Attach(dynamic_cast<TfmCustomIecEditor*>(object)); break;
        case UnitNotifyCode::DebugModeChanged:
            if (const int debugging = NotifyArgument<int>(argument, -1); debugging == 0 || debugging == 1) {
                SetReadOnly(debugging == 1);
            }
            break;
        case UnitNotifyCode::ProgramTypesChanged: types_->RefreshTypes(); break;
        default: break;
    }
}

// The tree always takes the window's program, also when the window stays: it may hold a program loaded afresh.
void TfrStructUnitsTypes::Attach(TfmCustomIecEditor* window) {
    window_ = window;
    units_->SetProgram(window != nullptr ? window->Unit() : nullptr);
    types_->SetContainer(window != nullptr ? window->Unit() : nullptr);
    SetReadOnly(window != nullptr && window->IsDebugging());
}

// The lists are read-only while the program is debugged, and always for a project that is open read-only.
void TfrStructUnitsTypes::SetReadOnly(bool debugging) {
    IIecProgramItem* const item = window_ != nullptr ? window_->ProgramItem() : nullptr;
    const bool readOnly = debugging || (item != nullptr && item->IsReadOnly());
    units_->SetReadOnly(readOnly);
    types_->SetReadOnly(readOnly);
}

TDataTreeSource* TfrStructUnitsTypes::GetDataSource() {
    return window_ != nullptr ? window_->GetDataSource() : nullptr;
}

TDataTreeItem* TfrStructUnitsTypes::GetSelectedItem(int flags) {
    if (window_ == nullptr) return nullptr;
    if ((flags & IDataTreeView::kFocusedOnly) != 0) {
        const QWidget* const focus = QApplication::focusWidget();
        if (focus == nullptr || (!units_->isAncestorOf(focus) && !types_->isAncestorOf(focus))) return nullptr;
    }
    IIecProgramItem* const item = window_->ProgramItem();
    return item != nullptr ? item->TreeItem() : nullptr;
}

}  // namespace velmora
