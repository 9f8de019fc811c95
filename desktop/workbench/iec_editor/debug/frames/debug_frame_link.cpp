#include "desktop/workbench/iec_editor/debug/frames/debug_frame_link.h"

#include "desktop/workbench/iec_editor/window/editor_window.h"
#include "desktop/workbench/iec_editor/window/notify_codes.h"

namespace velmora {

TDebugFrameLink::TDebugFrameLink(std::function<void(TDebugger*)> attached,
                                 std::function<void(int code, int argument)> notified)
    : attached_{std::move(attached)}, notified_{std::move(notified)} {
    unitLink_.kind = static_cast<int>(UnitNotifyLinkKind::DebugFrames);
    unitLink_.handler = [this](TObject*, TObject* object, int code, const std::any&) {
        switch (static_cast<UnitNotifyCode>(code)) {
            case UnitNotifyCode::ActiveEditorChanged: Attach(dynamic_cast<TfmCustomIecEditor*>(object)); break;
            case UnitNotifyCode::DebugModeChanged: Attach(window_); break;
            default: break;
        }
    };
    debugLink_.handler = [this](int code, const std::any& argument) {
        const auto* const value = std::any_cast<int>(&argument);
        if (Debugger() != nullptr) notified_(code, value != nullptr ? *value : 0);
    };
    GetUnitNotifyCenter().AddLink(unitLink_);
}

TDebugFrameLink::~TDebugFrameLink() {
    destroying_ = true;
    GetUnitNotifyCenter().RemoveLink(unitLink_);
    GetDebugNotifyCenter().RemoveLink(debugLink_);
    QObject::disconnect(windowGone_);
}

TDebugger* TDebugFrameLink::Debugger() const {
    if (window_ == nullptr || debugger_ == nullptr) return nullptr;
    // The window frees its debugger without a word when it detaches it silently or closes.
    TDebugger* const current = window_->Debugger();
    return current == debugger_ && current->NotifyId() == debuggerId_ ? debugger_ : nullptr;
}

TDataTreeSource* TDebugFrameLink::TreeSource() const {
    return window_ != nullptr ? window_->GetDataSource() : nullptr;
}

TDataTreeItem* TDebugFrameLink::TreeItem(bool wanted) const {
    IIecProgramItem* const item = wanted && window_ != nullptr ? window_->ProgramItem() : nullptr;
    return item != nullptr ? item->TreeItem() : nullptr;
}

void TDebugFrameLink::Detach() {
    GetDebugNotifyCenter().RemoveLink(debugLink_);
    debugger_ = nullptr;
    debuggerId_ = 0;
}

void TDebugFrameLink::Attach(TfmCustomIecEditor* window) {
    if (destroying_) return;
    Detach();
    if (window != window_.data()) {
        QObject::disconnect(windowGone_);
        window_ = window;
        if (window != nullptr) {
            windowGone_ = QObject::connect(window, &QObject::destroyed, [this] {
                window_ = nullptr;
                Detach();
                attached_(nullptr);
            });
        }
    }
    if (window_ != nullptr && window_->Debugger() != nullptr) {
        debugger_ = window_->Debugger();
        debuggerId_ = debugger_->NotifyId();
        debugLink_.channel = debuggerId_;
        GetDebugNotifyCenter().AddLink(debugLink_);
    }
    attached_(debugger_);
}

}  // namespace velmora
