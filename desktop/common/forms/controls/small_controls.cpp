#include "desktop/common/forms/controls/small_controls.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QStylePainter>
#include <QTimer>
#include <QToolTip>
#include <QVariantAnimation>
#include <algorithm>
#include <memory>

#include "desktop/common/launcher/launcher_entry.h"
#include "platform/os/process.h"
#include "platform/ui/qt_values.h"

namespace velmora {

TSizeGrip::TSizeGrip(QWidget& parent) : QSizeGrip{&parent} {
    const int side = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    resize(side, side);
    parent.installEventFilter(this);
    Place();
}

bool TSizeGrip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) Place();
    return QSizeGrip::eventFilter(watched, event);
}

void TSizeGrip::Place() {
    const QRect area = parentWidget()->rect();
    move(area.right() - width() + 1, area.bottom() - height() + 1);
    raise();
}

TExtTreeView::TExtTreeView(QWidget* parent) : QTreeWidget{parent} {
    setDragDropMode(QAbstractItemView::NoDragDrop);
}

void TExtTreeView::mousePressEvent(QMouseEvent* event) {
    QTreeWidgetItem* const item = itemAt(event->position().toPoint());
    const bool multi = selectionMode() == QAbstractItemView::ExtendedSelection;
    // The right button moves the selection only when asked to, and keeps a selection it lands in.
    if (event->button() == Qt::RightButton) {
        if (RightClickSelect && item != nullptr) {
            if (!item->isSelected()) clearSelection();
            setCurrentItem(item, 0,
                           item->isSelected() ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect);
        }
        return;
    }
    // Ctrl-clicking a node's button in a multi-selection tree does not expand it.
    if (multi && (event->modifiers() & Qt::ControlModifier) && item != nullptr &&
        event->position().x() < visualItemRect(item).left()) {
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void TExtTreeView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Asterisk && (event->modifiers() & Qt::KeypadModifier)) {
        if (!MultiplyExpand) return;
        if (QTreeWidgetItem* const item = currentItem()) expandRecursively(indexFromItem(item));
        return;
    }
    static constexpr int kMoves[] = {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_End,
                                     Qt::Key_Home,   Qt::Key_Up,       Qt::Key_Down};
    const bool plain = (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) == 0;
    if (plain && selectionMode() == QAbstractItemView::ExtendedSelection &&
        std::ranges::find(kMoves, event->key()) != std::end(kMoves)) {
        clearSelection();
    }
    QTreeWidget::keyPressEvent(event);
}

TExDateTimePicker::TExDateTimePicker(QWidget* parent) : QDateTimeEdit{parent} {
    setCalendarPopup(true);
    kept_ = time();
    // Every accepted change is reported once, after the value has been set from it.
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& value) {
        if (!UseDateWithTime) {
            kept_ = value.time();
            return;
        }
        if (calendarWidget() != nullptr && calendarWidget()->isVisible() && value.time() != kept_) {
            const QSignalBlocker quiet{this};
            setDateTime(QDateTime{value.date(), kept_});
        } else {
            kept_ = value.time();
        }
        if (OnDateTimeCorrect) OnDateTimeCorrect();
    });
}

TCheckImage::TCheckImage(QWidget* parent) : QLabel{parent} {}

void TCheckImage::SetImages(std::vector<QIcon> images, int okIndex, int warningIndex, int errorIndex) {
    images_ = std::move(images);
    indexes_[0] = okIndex;
    indexes_[1] = warningIndex;
    indexes_[2] = errorIndex;
    Refresh();
}

void TCheckImage::SetState(TCheckImageState state) {
    if (state_ == state) return;
    state_ = state;
    Refresh();
}

void TCheckImage::Refresh() {
    const int slot = static_cast<int>(state_) - 1;
    const int index = slot >= 0 ? indexes_[slot] : -1;
    if (index < 0 || index >= static_cast<int>(images_.size())) return clear();
    const QPixmap picture = images_[index].pixmap(16, 16);
    setPixmap(picture);
    if (AutoSize) resize(picture.size());
}

namespace {

constexpr int kWidestText = 1024;

}  // namespace

TExHintWindow::TExHintWindow() : QLabel{nullptr, Qt::ToolTip | Qt::FramelessWindowHint} {
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setFont(QToolTip::font());
    // The system's info colours, which the application's palette carries.
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setContentsMargins(4, 3, 4, 3);
    // Room for the widest text and its margins, so that the label wraps a long line where it was measured.
    setMaximumWidth(kWidestText + contentsMargins().left() + contentsMargins().right());
}

// The style's tip panel, its edge around the info colour, so that a tip stays apart from a light scheme under it.
void TExHintWindow::paintEvent(QPaintEvent* event) {
    QStyleOption panel;
    panel.initFrom(this);
    QStylePainter{this}.drawPrimitive(QStyle::PE_PanelTipLabel, panel);
    QLabel::paintEvent(event);
}

QRect TExHintWindow::PlaceOnMonitor(QRect hint) {
    const QScreen* screen = QGuiApplication::screenAt(hint.topLeft());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return hint;
    const QRect area = screen->availableGeometry();
    if (hint.right() > area.right()) hint.moveRight(area.right());
    if (hint.bottom() > area.bottom()) hint.moveBottom(area.bottom());
    if (hint.left() < area.left()) hint.moveLeft(area.left());
    if (hint.top() < area.top()) hint.moveTop(area.top());
    return hint;
}

QSize TExHintWindow::SizeFor(const QString& text) const {
    // Measured as the label draws it: a tab (an action's tip before its shortcut) stands at the next tab stop, and a
    // long line wraps within the widest text.
    const QMargins margins = contentsMargins();
    const int widest = maximumWidth() - margins.left() - margins.right();
    const QRect lines = fontMetrics().boundingRect(QRect{0, 0, widest, 0}, Qt::TextWordWrap | Qt::TextExpandTabs, text);
    return {lines.width() + margins.left() + margins.right(), lines.height() + margins.top() + margins.bottom()};
}

void TExHintWindow::ActivateHint(QPoint at, std::string_view text) {
    const QString shown = ToQt(text).remove('\r');
    setText(shown);
    resize(SizeFor(shown));
    const QRect place = PlaceOnMonitor(QRect{at, size()});
    setGeometry(place);
    if (QApplication::isEffectEnabled(Qt::UI_AnimateTooltip)) {
        Animate(QApplication::isEffectEnabled(Qt::UI_FadeTooltip) ? Effect::Fade
                : place.top() >= QCursor::pos().y()               ? Effect::SlideDown
                                                                  : Effect::SlideUp);
    }
    show();
    raise();
}

void TExHintWindow::Animate(Effect effect) {
    auto* const animation = new QVariantAnimation{this};
    animation->setDuration(kAnimationMilliseconds);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    const auto step = [this, effect](const QVariant& value) {
        const double shown = value.toDouble();
        if (effect == Effect::Fade) {
            setWindowOpacity(shown);
            return;
        }
        // The part shown grows from the edge the hint slides away from.
        const int rows = std::max(1, static_cast<int>(height() * shown));
        setMask(QRegion{0, effect == Effect::SlideDown ? 0 : height() - rows, width(), rows});
    };
    step(0.0);
    connect(animation, &QVariantAnimation::valueChanged, this, step);
    connect(animation, &QVariantAnimation::finished, this, [this] {
        setWindowOpacity(1.0);
        clearMask();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

namespace {

// Shows the tips in the program's hint window and takes it away as the platform's tool tip would go: when the mouse
// leaves the tip's rectangle, on a click, a key or the wheel, when the window loses the focus, and after its time.
class THintWatcher : public QObject {
public:
    THintWatcher() {
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] { Hide(); });
        qApp->installEventFilter(this);
    }

    TExHintWindow& Window() { return window_; }

    void Show(QPoint at, std::string_view text, QWidget& widget, QRect cursorRect, int msecs) {
        if (text.empty()) return Hide();
        const QRect local = cursorRect.isEmpty() ? widget.rect() : cursorRect;
        area_ = QRect{widget.mapToGlobal(local.topLeft()), local.size()};
        // A tip asked for again while it shows stays where it is.
        if (!window_.isVisible() || widget_ != &widget || FromQt(window_.text()) != text) {
            widget_ = &widget;
            window_.ActivateHint(at + kPlatformOffset, text);
            coversPointer_ = window_.geometry().contains(QCursor::pos());
        }
        const int length = static_cast<int>(text.size());
        timer_.start(msecs > 0 ? msecs : kShownMilliseconds + 40 * std::max(0, length - 100));
    }

    void Hide() {
        timer_.stop();
        widget_ = nullptr;
        window_.hide();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::ToolTip: return ShowOwnTip(watched, static_cast<QHelpEvent&>(*event));
            case QEvent::MouseMove:
                if (window_.isVisible() &&
                    !area_.contains(static_cast<QMouseEvent*>(event)->globalPosition().toPoint()))
                    Hide();
                break;
            case QEvent::Leave:
                if (window_.isVisible() && watched == widget_ && !area_.contains(QCursor::pos())) Hide();
                break;
            // A tip that lies over what it is about goes when the mouse reaches it, so that it never takes a click
            // meant for the widget under it; one that the monitor's edge pushed under the pointer stays to be read.
            case QEvent::Enter:
                if (watched == &window_ && !coversPointer_) Hide();
                break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::Wheel:
            case QEvent::WindowDeactivate:
                if (window_.isVisible()) Hide();
                break;
            default: break;
        }
        return false;
    }

private:
    // Where the platform's tool tip goes from the point it is asked for, to clear the cursor.
    static constexpr QPoint kPlatformOffset{2, 16};
    static constexpr int kShownMilliseconds = 10000;

    // The tip a widget carries; a widget without one answers the event itself or passes it to its parent.
    bool ShowOwnTip(QObject* watched, const QHelpEvent& event) {
        auto* const widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || widget->toolTip().isEmpty()) return false;
        Show(event.globalPos(), FromQt(widget->toolTip()), *widget, {}, widget->toolTipDuration());
        return true;
    }

    TExHintWindow window_;
    QPointer<QWidget> widget_;
    QRect area_;
    bool coversPointer_ = false;
    QTimer timer_;
};

std::unique_ptr<THintWatcher>& Watcher() {
    static std::unique_ptr<THintWatcher> watcher;
    return watcher;
}

}  // namespace

THintWindowClass InstallExHintWindow() {
    if (!Watcher()) Watcher() = std::make_unique<THintWatcher>();
    return SetHintWindowClass({.show =
                                   [](QPoint at, std::string_view text, QWidget& widget, QRect cursorRect, int msecs) {
                                       if (Watcher()) Watcher()->Show(at, text, widget, cursorRect, msecs);
                                   },
                               .hide =
                                   [] {
                                       if (Watcher()) Watcher()->Hide();
                                   }});
}

void RemoveExHintWindow(THintWindowClass previous) {
    SetHintWindowClass(std::move(previous));
    Watcher().reset();
}

TExHintWindow* ProgramHintWindow() {
    return Watcher() ? &Watcher()->Window() : nullptr;
}

TTaskbarButton& TTaskbarButton::Instance() {
    static TTaskbarButton button;
    return button;
}

void TTaskbarButton::SetPosition(int position) {
    position = std::clamp(position, 0, 100);
    if (position == position_) return;
    position_ = position;
    // The desktop switches the bar on with its first value.
    if (state_ == ProgressState::None) state_ = ProgressState::Normal;
    Publish();
}

void TTaskbarButton::SetState(ProgressState state) {
    if (state == state_) return;
    state_ = state;
    Publish();
}

// No desktop draws a bar of unknown length on the button: an indeterminate state shows none.
void TTaskbarButton::Publish() const {
    const bool shown =
        state_ == ProgressState::Normal || state_ == ProgressState::Error || state_ == ProgressState::Paused;
    PublishLauncherProgress(
        LauncherEntryUri(QGuiApplication::desktopFileName().toStdString()),
        {.fraction = position_ / 100.0, .visible = shown, .urgent = state_ == ProgressState::Error});
}

void TTaskbarButton::AddRecent(TJumpTask task) {
    AddRecentLauncher({.program = task.path,
                       .arguments = SplitCommandLine(task.arguments),
                       .workingDirectory = task.workingDirectory,
                       .title = task.title,
                       .description = task.description},
                      RecentLaunchersFolder(), RecentlyUsedFile());
    recent_.push_back(std::move(task));
}

}  // namespace velmora
