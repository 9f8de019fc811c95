#include "platform/ui/control_host.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScreen>

#include "platform/base/scope_exit.h"
#include "platform/controls/services/exception_guard.h"
#include "platform/ui/edit_peer.h"
#include "platform/ui/graphics/painter_canvas.h"
#include "platform/ui/hint_text.h"
#include "platform/ui/input_events.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr char kDragMimeType[] = "application/x-velmora-object";

std::vector<ControlHost*> allHosts;
TObject* draggedObject = nullptr;

std::optional<TMouseButton> ButtonOf(const QMouseEvent& event) {
    switch (event.button()) {
        case Qt::NoButton:
        case Qt::LeftButton: return TMouseButton::mbLeft;
        case Qt::RightButton: return TMouseButton::mbRight;
        case Qt::MiddleButton: return TMouseButton::mbMiddle;
        default: return std::nullopt;
    }
}

// A hint that its control paints. The pointer passes through it, so it may lie over what it explains.
class PaintedHint : public QWidget {
public:
    // It lives as long as the window that it belongs to.
    explicit PaintedHint(QWidget& window)
        : QWidget{&window, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput} {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_ShowWithoutActivating);
    }

    void Show(const THintInfo& hint, QPoint place, QWidget& owner) {
        paint_ = hint.paint;
        owner_ = &owner;
        area_ = ToQt(hint.cursorRect);
        // Kept on the screen it starts on: a long text ends at the right edge rather than beyond it.
        QRect bounds{place, QSize{hint.size.width, hint.size.height}};
        const QScreen* screen = QGuiApplication::screenAt(place);
        if (screen == nullptr) screen = QGuiApplication::primaryScreen();
        if (screen != nullptr) {
            const QRect room = screen->geometry();
            bounds.moveRight(std::min(bounds.right(), room.right()));
            bounds.moveBottom(std::min(bounds.bottom(), room.bottom()));
            bounds.moveLeft(std::max(bounds.left(), room.left()));
            bounds.moveTop(std::max(bounds.top(), room.top()));
        }
        setGeometry(bounds);
        show();
        raise();
        update();
    }
    // The pointer has left what the hint is about.
    bool Outside(const QWidget& owner, QPoint point) const { return owner_ != &owner || !area_.contains(point); }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        if (!paint_) return;
        QPainter painter{this};
        PainterCanvas canvas{painter, FromQt(rect())};
        Guarded([&] { paint_(canvas, FromQt(rect())); });
    }

private:
    std::function<void(TCanvas&, const TRect&)> paint_;
    QPointer<QWidget> owner_;
    QRect area_;
};

QPointer<PaintedHint> paintedHint;

void HidePaintedHint() {
    if (paintedHint) paintedHint->hide();
}

}  // namespace

ControlHost::ControlHost(QWidget* parent) : QWidget{parent}, surface_{NewOwned<TSurface>()} {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    surface_->SetSize({width(), height()});
    surface_->SetHost(this);
    allHosts.push_back(this);
}

ControlHost::ControlHost(TControl& control, QWidget* parent) : ControlHost{parent} {
    resize(control.Width(), control.Height());
    surface_->SetSize({width(), height()});
    SetControl(&control);
}

ControlHost::~ControlHost() {
    std::erase(allHosts, this);
    surface_->SetHost(nullptr);
    surface_.Reset();
}

void ControlHost::SetControl(TControl* control) {
    if (control_ && control_ != control && control_->Parent() == surface_.Get()) control_->SetParent(nullptr);
    control_ = control;
    if (control == nullptr) return;
    preferredSize_ = {control->Width(), control->Height()};
    control->SetAlign(TAlign::alClient);
    control->SetParent(surface_.Get());
    updateGeometry();
}

const std::vector<ControlHost*>& ControlHost::All() {
    return allHosts;
}

ControlHost* ControlHost::Of(const TControl& control) {
    return control.Surface() != nullptr ? static_cast<ControlHost*>(control.Surface()->Host()) : nullptr;
}

QSize ControlHost::sizeHint() const {
    return preferredSize_;
}

// Painting

void ControlHost::RequestRepaint() {
    QMetaObject::invokeMethod(
        this, [this] { Flush(); }, Qt::QueuedConnection);
}

void ControlHost::Flush() {
    QRegion region;
    for (const TRect& run : surface_->TakeDirtyRects()) region += ToQt(run);
    if (TCustomEdit* const edit = ActiveEdit()) edit->SyncPeer();
    update(region);
}

void ControlHost::paintEvent(QPaintEvent* event) {
    PaintUnderOverlay();
    QPainter painter{this};
    const qreal ratio = underOverlay_.devicePixelRatio();
    for (const QRect& rect : event->region()) {
        painter.drawImage(rect, underOverlay_, QRectF{QPointF{rect.topLeft()} * ratio, QSizeF{rect.size()} * ratio});
    }
    DirtyTiles wanted{{width(), height()}};
    for (const QRect& rect : event->region()) wanted.Mark(FromQt(rect));
    PainterCanvas canvas{painter, FromQt(event->rect()), &wanted};
    surface_->PaintOverlayTo(canvas);
}

// Brings the image up to date where the controls changed, or whole when the widget's size has.
void ControlHost::PaintUnderOverlay() {
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF{size()} * ratio).toSize();
    std::vector<TRect> changed = surface_->TakeChangedRects();
    if (underOverlay_.size() != pixels || underOverlay_.devicePixelRatio() != ratio) {
        underOverlay_ = QImage{pixels, QImage::Format_ARGB32_Premultiplied};
        underOverlay_.setDevicePixelRatio(ratio);
        changed = {TRect::At({}, {width(), height()})};
    }
    if (changed.empty() || underOverlay_.isNull()) return;
    DirtyTiles wanted{{width(), height()}};
    QRegion region;
    for (const TRect& rect : changed) {
        wanted.Mark(rect);
        region += ToQt(rect);
    }
    QPainter painter{&underOverlay_};
    painter.setClipRegion(region);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(region.boundingRect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    PainterCanvas canvas{painter, FromQt(region.boundingRect()), &wanted};
    surface_->PaintWithoutOverlay(canvas);
}

// What the surface asks for

TPoint ControlHost::ScreenOrigin() const {
    return FromQt(mapToGlobal(QPoint{}));
}

std::string ControlHost::WindowCaption() const {
    return FromQt(window()->windowTitle());
}

void ControlHost::ShowCursor(TCursor cursor) {
    if (std::exchange(cursor_, cursor) == cursor) return;
    if (cursor == TCursor::crDefault) return unsetCursor();
    setCursor(ToQt(cursor));
}

void ControlHost::HideHint() {
    HideHintText();
    HidePaintedHint();
}

bool ControlHost::RunDrag(TObject& dragged) {
    return DragObject(*this, dragged);
}

std::unique_ptr<IEditPeer> ControlHost::CreateEditPeer(TCustomEdit& edit) {
    std::unique_ptr<EditPeer> peer = MakeEditPeer(edit, *this);
    const bool hadFocus = HoldsFocus();
    editor_ = &peer->Widget();
    editor_->installEventFilter(this);
    peer->MouseWidget().installEventFilter(this);
    peer->OnClosing = [this, widget = editor_] {
        if (editor_ != widget || !surface_) return;
        editor_ = nullptr;
        if (widget->hasFocus()) RequestKeyboard();
    };
    if (hadFocus) RequestKeyboard();
    return peer;
}

TCustomEdit* ControlHost::ActiveEdit() const {
    return editor_ ? dynamic_cast<TCustomEdit*>(surface_->ActiveControl()) : nullptr;
}

// Events

bool ControlHost::event(QEvent* event) {
    if (!surface_) return QWidget::event(event);
    // A key that the editor has left over was routed on its way in.
    const bool isKey = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (isKey && editor_ && editor_->hasFocus()) return QWidget::event(event);

    bool used = true;
    Guarded([&] { used = Route(*event, *this); });
    if (!used) return QWidget::event(event);
    event->accept();
    return true;
}

// The control sees the editor's input first. The mouse then still goes to the editor, unless a menu has taken it.
bool ControlHost::eventFilter(QObject* editor, QEvent* event) {
    const bool isFocus = event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut;
    if (!surface_ || !(isFocus || event->isInputEvent()) || event->type() == QEvent::Wheel) return false;
    const bool isMouse = dynamic_cast<QMouseEvent*>(event) != nullptr;
    const QPointer<QObject> alive{editor};
    bool used = true;
    Guarded([&] { used = Route(*event, static_cast<QWidget&>(*editor)); });
    if (!alive) return true;
    if (isMouse) return event->type() == QEvent::MouseButtonPress && surface_->Mouse().Capture() == nullptr;
    if (used && !isFocus) event->accept();
    return used && !isFocus;
}

// A handler may delete this widget, so nothing here touches it after a call to the surface.
bool ControlHost::Route(QEvent& event, QWidget& receiver) {
    switch (event.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: return RouteMouse(static_cast<QMouseEvent&>(event), receiver);
        case QEvent::Wheel: return RouteWheel(static_cast<QWheelEvent&>(event));
        case QEvent::ContextMenu: {
            const auto& request = static_cast<QContextMenuEvent&>(event);
            const TPoint position = FromQt(receiver.mapTo(this, request.pos()));
            const bool byMouse = request.reason() == QContextMenuEvent::Mouse;
            return surface_->Mouse().ContextPopup(byMouse ? std::optional{position} : std::nullopt);
        }
        case QEvent::KeyPress: return RouteKeyPress(static_cast<QKeyEvent&>(event));
        case QEvent::KeyRelease: {
            const TKeyEvent key = FromQt(static_cast<QKeyEvent&>(event));
            return key.repeat || surface_->Keys().Release(key);
        }
        case QEvent::DragEnter: return DraggedObject() != nullptr;
        case QEvent::DragMove:
        case QEvent::Drop: return RouteDrag(static_cast<QDropEvent&>(event));
        case QEvent::DragLeave: surface_->Mouse().DragLeave(); return true;
        case QEvent::ToolTip: ShowHint(static_cast<QHelpEvent&>(event)); return true;
        case QEvent::Leave:
            // Showing the hint over the pointer may count as leaving: it stays while the pointer is where it was.
            if (paintedHint && paintedHint->Outside(*this, mapFromGlobal(QCursor::pos()))) HidePaintedHint();
            surface_->Mouse().Leave();
            return true;
        case QEvent::Hide: surface_->Mouse().CancelCapture(); return false;
        case QEvent::Resize: surface_->SetSize({width(), height()}); return false;
        case QEvent::FocusIn:
        case QEvent::FocusOut: FocusMoved(static_cast<QFocusEvent&>(event)); return true;
        default: return false;
    }
}

bool ControlHost::RouteMouse(const QMouseEvent& event, QWidget& receiver) {
    const std::optional<TMouseButton> button = ButtonOf(event);
    if (!button) return false;
    TMouseEvent mouse{FromQt(receiver.mapTo(this, event.position().toPoint())), *button,
                      ShiftStateOf(event.modifiers(), event.buttons())};
    mouse.shift.Set(TShift::ssDouble, event.type() == QEvent::MouseButtonDblClick);
    if (paintedHint && paintedHint->isVisible() &&
        (event.type() != QEvent::MouseMove || paintedHint->Outside(*this, ToQt(mouse.position)))) {
        HidePaintedHint();
    }
    if (event.type() == QEvent::MouseMove) {
        surface_->Mouse().Move(mouse);
    } else if (event.type() == QEvent::MouseButtonRelease) {
        surface_->Mouse().Release(mouse);
    } else {
        surface_->Mouse().Press(mouse);
    }
    return true;
}

// A touchpad sends a notch in many pieces.
bool ControlHost::RouteWheel(const QWheelEvent& event) {
    wheelRemainder_ += event.angleDelta().y();
    const int notches = wheelRemainder_ / QWheelEvent::DefaultDeltasPerStep;
    wheelRemainder_ %= QWheelEvent::DefaultDeltasPerStep;
    const TShiftState shift = ShiftStateOf(event.modifiers(), event.buttons());
    return notches == 0 || surface_->Mouse().Wheel({FromQt(event.position().toPoint()), notches, shift});
}

bool ControlHost::RouteKeyPress(const QKeyEvent& event) {
    const QPointer alive{this};
    const TKeyEvent key = FromQt(event);
    const char typed = CharacterOf(event);
    char character = typed;
    if (surface_->Keys().Press(key, character) || !alive) return true;

    if (key.key == TKey::Tab && !key.shift.Has(TShift::ssCtrl) && !key.shift.Has(TShift::ssAlt)) {
        const bool forward = !key.shift.Has(TShift::ssShift);
        focusNextPrevChild(forward);
        if (alive && HoldsFocus()) surface_->SelectNext(nullptr, forward, false);
        return true;
    }
    if (character == typed || ActiveEdit() == nullptr) return false;
    if (!ActiveEdit()->ReadOnly()) ActiveEdit()->SetSelText({&character, 1});
    return true;
}

bool ControlHost::RouteDrag(QDropEvent& event) {
    if (DraggedObject() == nullptr) return false;
    const TPoint position = FromQt(event.position().toPoint());
    const bool taken = event.type() == QEvent::Drop ? surface_->Mouse().Drop(*DraggedObject(), position)
                                                    : surface_->Mouse().DragOver(*DraggedObject(), position);
    event.setDropAction(taken ? Qt::CopyAction : Qt::IgnoreAction);
    event.setAccepted(taken);
    return taken;
}

void ControlHost::ShowHint(const QHelpEvent& event) {
    const std::optional<THintInfo> hint = surface_->Mouse().HintAt(FromQt(event.pos()));
    if (!hint) return HideHint();
    // Qt shows a tip that far from the point it is given, to clear the cursor.
    constexpr QPoint kTipOffset{2, 16};
    const QPoint place = hint->place ? mapToGlobal(ToQt(*hint->place)) - kTipOffset : event.globalPos();
    const int timeout = hint->hideTimeout ? static_cast<int>(hint->hideTimeout->count()) : -1;
    if (hint->paint) {
        HideHintText();
        if (paintedHint && paintedHint->parentWidget() != window()) delete paintedHint;
        if (!paintedHint) paintedHint = new PaintedHint{*window()};
        return paintedHint->Show(*hint, hint->place ? mapToGlobal(ToQt(*hint->place)) : event.globalPos(), *this);
    }
    HidePaintedHint();
    ShowHintText(place, hint->text, *this, ToQt(hint->cursorRect), timeout);
}

// Focus

bool ControlHost::HoldsFocus() const {
    return isAncestorOf(QApplication::focusWidget());
}

void ControlHost::RequestKeyboard() {
    const QPointer alive{this};
    focusRequested_ = true;
    (editor_ ? editor_.data() : this)->setFocus();
    if (alive) focusRequested_ = false;
}

// A menu or another window takes only the keyboard; another widget of this window also ends the active control.
// The menu bar worked by the keyboard holds the keys on loan, as a menu does, until they go on to another widget.
void ControlHost::FocusMoved(const QFocusEvent& event) {
    if (event.reason() == Qt::PopupFocusReason) return;
    if (event.lostFocus() && event.reason() == Qt::MenuBarFocusReason && !menuBarLoan_) {
        menuBarLoan_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* /*old*/, QWidget* now) {
            if (qobject_cast<QMenuBar*>(now) != nullptr || qobject_cast<QMenu*>(now) != nullptr) return;
            disconnect(std::exchange(menuBarLoan_, {}));
            if (HoldsFocus()) return;
            const QFocusEvent lost{QEvent::FocusOut, Qt::OtherFocusReason};
            FocusMoved(lost);
        });
        return;
    }
    const QPointer alive{this};
    surface_->SetHasKeyboard(HoldsFocus());
    if (!alive) return;
    if (event.gotFocus()) {
        if (hasFocus() && !focusRequested_) ChooseActiveControl(event.reason());
    } else if (!isAncestorOf(window()->focusWidget()) && event.reason() != Qt::MenuBarFocusReason) {
        if (surface_->ActiveControl() != nullptr) lastActive_ = surface_->ActiveControl();
        if (!Guarded([this] { surface_->SetActiveControl(nullptr); }) && alive) RequestKeyboard();
    }
}

void ControlHost::ChooseActiveControl(Qt::FocusReason reason) {
    if (surface_->ActiveControl() != nullptr) return RequestKeyboard();
    if (surface_->Designer() != nullptr) return;
    TWinControl* const hosted = control_ ? control_->AsWinControl() : nullptr;
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
        surface_->SelectNext(nullptr, reason == Qt::TabFocusReason, false);
    } else if (TWinControl* const last = std::exchange(lastActive_, nullptr); surface_->ContainsControl(last)) {
        last->SetFocus();
    } else if (hosted != nullptr && hosted->TabStop()) {
        hosted->SetFocus();
    }
}

// Drags

bool DragObject(QWidget& source, TObject& dragged, const QPixmap* picture) {
    auto* const marker = new QMimeData;
    marker->setData(kDragMimeType, {});
    auto* const drag = new QDrag{&source};
    drag->setMimeData(marker);
    if (picture != nullptr) drag->setPixmap(*picture);
    draggedObject = &dragged;
    const ScopeExit ended{[] { draggedObject = nullptr; }};
    return drag->exec(Qt::CopyAction) != Qt::IgnoreAction;
}

TObject* DraggedObject() {
    return draggedObject;
}

}  // namespace velmora
