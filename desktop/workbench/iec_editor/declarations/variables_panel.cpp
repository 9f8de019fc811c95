#include "desktop/workbench/iec_editor/declarations/variables_panel.h"

#include <QApplication>
#include <QVBoxLayout>

#include "desktop/workbench/iec_editor/declarations/variable_list_frame.h"
#include "desktop/workbench/iec_editor/window/editor_window.h"
#include "desktop/workbench/iec_editor/window/notify_codes.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kPointChanged = TreeChangeCode(TreeTable::Points, TreeChange::Changed);
constexpr int kPointDeleted = TreeChangeCode(TreeTable::Points, TreeChange::Deleted);

}  // namespace

TfrVarsIEC::TfrVarsIEC(QWidget* parent) : QWidget{parent}, pages_{new QTabWidget{this}}, vars_{new TfrUnitVarLists} {
    setObjectName("frVarsIEC");
    pages_->setObjectName("pcLists");
    auto* const layout = new QVBoxLayout{this};
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);
    pages_->addTab(vars_, ToQt("Переменные и константы"_cp));
    vars_->OnGetProgramItem = [this](TfrUnitVarLists&) -> IIecProgramItem* {
        return window_ != nullptr ? window_->ProgramItem() : nullptr;
    };
    vars_->OnExecuteCommand = [this](TfrUnitVarLists&, TCommonActionType command) {
        if (command != TCommonActionType::Save || window_ == nullptr) return;
        if (IIecProgramItem* const item = window_->ProgramItem()) item->SaveProgram();
    };
    serverLink_.OnChange = [this](TVelServerCallback&, const ChangeNotice& notice) {
        if (window_ != nullptr && (notice.changeCode == kPointChanged || notice.changeCode == kPointDeleted)) {
            vars_->RefreshTexts();
        }
    };
    link_.kind = static_cast<int>(UnitNotifyLinkKind::Declarations);
    link_.handler = [this](TObject*, TObject* object, int code, const std::any& argument) {
        UnitNotification(code, object, argument);
    };
    GetUnitNotifyCenter().AddLink(link_);
}

TfrVarsIEC::~TfrVarsIEC() {
    GetUnitNotifyCenter().RemoveLink(link_);
}

bool TfrVarsIEC::ProjectReadOnly() const {
    IIecProgramItem* const item = window_ != nullptr ? window_->ProgramItem() : nullptr;
    return item != nullptr && item->IsReadOnly();
}

void TfrVarsIEC::UnitNotification(int code, TObject* object, const std::any& argument) {
    switch (static_cast<UnitNotifyCode>(code)) {
        case UnitNotifyCode::ActiveEditorChanged: Attach(dynamic_cast<TfmCustomIecEditor*>(object)); break;
        case UnitNotifyCode::DebugModeChanged:
            if (const int debugging = NotifyArgument<int>(argument, -1); debugging == 0 || debugging == 1) {
                vars_->SetReadOnly(debugging == 1 || ProjectReadOnly());
            }
            break;
        case UnitNotifyCode::ActivePageUnit:
            if (window_ != nullptr) vars_->SetUnit(dynamic_cast<TCustomUnitContainer*>(object));
            break;
        case UnitNotifyCode::UnitDeleting:
            if (object != nullptr && object == static_cast<TObject*>(vars_->GetUnit())) vars_->SetUnit(nullptr);
            break;
        default: break;
    }
}

// The list always takes the window's program, also when the window stays: it may hold a program loaded afresh.
void TfrVarsIEC::Attach(TfmCustomIecEditor* window) {
    if (window != window_.get()) {
        serverLink_.Detach();
        window_ = window;
        IIecProgramItem* const item = window != nullptr ? window->ProgramItem() : nullptr;
        if (TVelServerCallback* const callback = item != nullptr ? item->ServerCallback() : nullptr) {
            callback->AddLink(serverLink_);
        }
    }
    vars_->SetProgram(window != nullptr ? window->Unit() : nullptr);
    if (window == nullptr) return;
    vars_->SetReadOnly(window->ReadOnly() || window->IsDebugging() || ProjectReadOnly());
    const int page = window->ActivePageIndex();
    TCustomUnitContainer* const unit = page >= 0 ? &window->PageUnit(page) : nullptr;
    vars_->SetUnit(unit == static_cast<TCustomUnitContainer*>(window->Unit()) ? nullptr : unit);
}

TDataTreeSource* TfrVarsIEC::GetDataSource() {
    return window_ != nullptr ? window_->GetDataSource() : nullptr;
}

TDataTreeItem* TfrVarsIEC::GetSelectedItem(int flags) {
    if (window_ == nullptr) return nullptr;
    if ((flags & IDataTreeView::kFocusedOnly) != 0) {
        const QWidget* const focus = QApplication::focusWidget();
        if (focus == nullptr || (focus != &vars_->Tree() && !vars_->Tree().isAncestorOf(focus))) return nullptr;
    }
    IIecProgramItem* const item = window_->ProgramItem();
    return item != nullptr ? item->TreeItem() : nullptr;
}

}  // namespace velmora
