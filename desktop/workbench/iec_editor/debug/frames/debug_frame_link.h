// How a debugger panel follows the active program editor window: unit notification 60 names the window, 61 says its
// debugging started or ended; while the window debugs, the panel hears its debugger's notifications. The panel is
// told through two callbacks and never keeps a window that is gone.
#pragma once

#include <QPointer>
#include <any>
#include <functional>

#include "desktop/iec/model/editing/notifications.h"

namespace velmora {

class TDataTreeItem;
class TDataTreeSource;
class TDebugger;
class TfmCustomIecEditor;

class TDebugFrameLink {
public:
    // `attached` runs after every change of window or debugger, with the debugger or null.
    TDebugFrameLink(std::function<void(TDebugger*)> attached, std::function<void(int code, int argument)> notified);
    ~TDebugFrameLink();
    TDebugFrameLink(const TDebugFrameLink&) = delete;
    TDebugFrameLink& operator=(const TDebugFrameLink&) = delete;

    TfmCustomIecEditor* Window() const { return window_; }
    // The window's debugger, while it is the one attached.
    TDebugger* Debugger() const;
    void Attach(TfmCustomIecEditor* window);
    // What the panels answer as data tree views: the window's program item, when `wanted`.
    TDataTreeSource* TreeSource() const;
    TDataTreeItem* TreeItem(bool wanted) const;

private:
    void Detach();

    std::function<void(TDebugger*)> attached_;
    std::function<void(int, int)> notified_;
    QPointer<TfmCustomIecEditor> window_;
    TDebugger* debugger_ = nullptr;
    int debuggerId_ = 0;
    QMetaObject::Connection windowGone_;
    TUnitNotifyLink unitLink_;
    TDebugNotifyLink debugLink_;
    bool destroying_ = false;
};

}  // namespace velmora
