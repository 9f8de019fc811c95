// The widget that shows controls on a plain Qt form. It owns a surface, paints all its controls with one painter and
// passes it the input. The controls inside are freed with it; take one out first (SetParent) to keep it.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "platform/controls/surface.h"

class QDropEvent;
class QPixmap;
class QHelpEvent;

namespace velmora {

class ControlHost : public QWidget, private ISurfaceHost {
public:
    explicit ControlHost(QWidget* parent = nullptr);
    // Shows one control, which fills the widget.
    explicit ControlHost(TControl& control, QWidget* parent = nullptr);
    ~ControlHost() override;

    TSurface& Surface() const { return *surface_; }
    TControl* Control() const { return control_; }
    // The one before is only taken out.
    void SetControl(TControl* control);

    static const std::vector<ControlHost*>& All();
    // Null when no widget shows the control.
    static ControlHost* Of(const TControl& control);

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* editor, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void RequestRepaint() override;
    TPoint ScreenOrigin() const override;
    void RequestKeyboard() override;
    void ShowCursor(TCursor cursor) override;
    void HideHint() override;
    bool RunDrag(TObject& dragged) override;
    std::unique_ptr<IEditPeer> CreateEditPeer(TCustomEdit& edit) override;
    std::string WindowCaption() const override;

    void Flush();
    void PaintUnderOverlay();
    bool Route(QEvent& event, QWidget& receiver);
    bool RouteMouse(const QMouseEvent& event, QWidget& receiver);
    bool RouteWheel(const QWheelEvent& event);
    bool RouteKeyPress(const QKeyEvent& event);
    bool RouteDrag(QDropEvent& event);
    void ShowHint(const QHelpEvent& event);
    void FocusMoved(const QFocusEvent& event);
    void ChooseActiveControl(Qt::FocusReason reason);
    bool HoldsFocus() const;
    TCustomEdit* ActiveEdit() const;

    Owned<TSurface> surface_;
    Ref<TControl> control_;
    Ref<TWinControl> lastActive_;  // gets the focus back when the widget does
    QPointer<QWidget> editor_;     // the peer of the active edit
    QSize preferredSize_;
    QImage underOverlay_;  // the controls as last painted, without the overlay
    TCursor cursor_ = TCursor::crDefault;
    int wheelRemainder_ = 0;
    bool focusRequested_ = false;
    QMetaObject::Connection menuBarLoan_;  // while the menu bar worked by the keyboard holds the keys
};

// Drags an object from any widget until it is dropped (true) or given up, showing the picture if one is given.
// Controls see it in DragOver and DragDrop.
bool DragObject(QWidget& source, TObject& dragged, const QPixmap* picture = nullptr);
// For widgets that take such drops: what is being dragged in this process, or null.
TObject* DraggedObject();

}  // namespace velmora
