// The Qt editor that lies over the text of the active edit control: a line edit, or a plain text edit for several
// lines. It is a child of the host's widget, and is deleted later than the peer, which may end inside one of its
// events.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "platform/controls/stock/edit.h"

namespace velmora {

class EditPeer : public IEditPeer {
public:
    // Before the widget goes: the host takes the focus back.
    std::function<void()> OnClosing;

    virtual QWidget& Widget() const = 0;
    // The widget, or the child of it that gets the mouse.
    virtual QWidget& MouseWidget() const { return Widget(); }
};

std::unique_ptr<EditPeer> MakeEditPeer(TCustomEdit& edit, QWidget& host);

}  // namespace velmora
