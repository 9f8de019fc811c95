#include "desktop/common/forms/controls/small_controls.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QToolTip>
#include <QVariantAnimation>
#include <algorithm>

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

TExHintWindow::TExHintWindow() : QLabel{nullptr, Qt::ToolTip | Qt::FramelessWindowHint} {
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setFont(QToolTip::font());
    setPalette(QToolTip::palette());
    setAutoFillBackground(true);
    setContentsMargins(4, 3, 2, 2);
    setMaximumWidth(1024);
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

void TExHintWindow::ActivateHint(QPoint at, std::string_view text) {
    setText(ToQt(text));
    adjustSize();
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
