#include "desktop/common/forms/form_resizer.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdlib>

#include "desktop/common/forms/base_forms.h"
#include "desktop/common/forms/form_preventer.h"
#include "platform/controls/services/exception_guard.h"

namespace velmora {
namespace {

// The window manager sends no end of a move: a pause this long counts as one.
constexpr int kSettleMilliseconds = 250;

bool Near(int a, int b) {
    return std::abs(a - b) <= TFormResizer::kSnapBuffer;
}

// Right and bottom are exclusive here, as the snap rules compare edges.
struct Edges {
    int left, top, right, bottom;

    static Edges Of(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
};

}  // namespace

QRect VirtualDesktop() {
    QRect desktop;
    for (const QScreen* const screen : QGuiApplication::screens()) desktop |= screen->geometry();
    return desktop;
}

TFormResizer::TFormResizer(TExtendedForm& form) : form_{form} {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMilliseconds);
    QObject::connect(&settle_, &QTimer::timeout, &form_, [this] { Guarded([this] { EndLoop(); }); });
}

QRect TFormResizer::LimitToDesktop(QRect bounds) {
    const QRect desktop = VirtualDesktop();
    if (desktop.isEmpty()) return bounds;
    bounds.setWidth(std::min(bounds.width(), desktop.width()));
    bounds.setHeight(std::min(bounds.height(), desktop.height()));
    if (bounds.right() > desktop.right()) bounds.moveRight(desktop.right());
    if (bounds.left() < desktop.left()) bounds.moveLeft(desktop.left());
    if (bounds.bottom() > desktop.bottom()) bounds.moveBottom(desktop.bottom());
    if (bounds.top() < desktop.top()) bounds.moveTop(desktop.top());
    return bounds;
}

void TFormResizer::SetOptions(TSizeOptions options) {
    if (options == options_) return;
    options_ = options;
    QSize size = form_.size();
    const QSize minimum = form_.minimumSize();
    const QSize maximum = form_.maximumSize();
    size = size.boundedTo(maximum).expandedTo(minimum);
    QRect bounds{form_.pos(), size};
    if (options_.Has(TSizeOption::soAlwaysOnDesktop)) bounds = LimitToDesktop(bounds);
    form_.move(bounds.topLeft());
    form_.resize(bounds.size());
}

QRect TFormResizer::SnapRect(const QRect& moving) const {
    const QScreen* const screen = form_.screen();
    QRect snap = screen != nullptr ? screen->availableGeometry() : VirtualDesktop();
    if (options_.Has(TSizeOption::soSnapToForms)) {
        Edges s = Edges::Of(snap);
        const Edges m = Edges::Of(moving);
        const int d = kSnapBuffer;
        for (const TExtendedForm* const other : FormsFrontToBack()) {
            if (other == &form_ || !other->isVisible()) continue;
            const Edges b = Edges::Of(other->frameGeometry());
            if (m.left <= b.right + d && m.right >= b.left - d) {
                if (Near(m.top, b.bottom)) s.top = b.bottom;
                if (Near(m.bottom, b.top)) s.bottom = b.top;
            }
            if (Near(m.right, b.left) || Near(m.left, b.right)) {
                if (Near(m.bottom, b.bottom)) s.bottom = b.bottom;
                if (Near(m.top, b.top)) s.top = b.top;
            }
            if (m.top <= b.bottom + d && m.bottom >= b.top - d) {
                if (Near(m.left, b.right)) s.left = b.right;
                if (Near(m.right, b.left)) s.right = b.left;
            }
            if (Near(m.bottom, b.top) || Near(m.top, b.bottom)) {
                if (Near(m.right, b.right)) s.right = b.right;
                if (Near(m.left, b.left)) s.left = b.left;
            }
        }
        snap = QRect{s.left, s.top, s.right - s.left, s.bottom - s.top};
    }
    form_.AdjustSnapRect(moving, snap);
    return snap;
}

QRect TFormResizer::Moved(QRect proposed) {
    if (options_.Has(TSizeOption::soAlwaysOnDesktop)) proposed = LimitToDesktop(proposed);
    snapX_ = snapY_ = 0;
    if (!options_.Has(TSizeOption::soSnapToScreen) && !options_.Has(TSizeOption::soSnapToForms)) return proposed;
    ++moveCount_;
    const Edges s = Edges::Of(SnapRect(proposed));
    const Edges m = Edges::Of(proposed);
    if (Near(m.left, s.left)) snapX_ = s.left - m.left;
    if (Near(m.top, s.top)) snapY_ = s.top - m.top;
    if (Near(m.right, s.right)) snapX_ = s.right - m.right;
    if (Near(m.bottom, s.bottom)) snapY_ = s.bottom - m.bottom;
    return proposed.translated(snapX_, snapY_);
}

QRect TFormResizer::Sized(QRect proposed, FlagSet<TSizingEdges> edges) {
    if (!options_.Has(TSizeOption::soSnapToScreen) && !options_.Has(TSizeOption::soSnapToForms)) return proposed;
    const Edges s = Edges::Of(SnapRect(proposed));
    Edges m = Edges::Of(proposed);
    if (edges.Has(TSizingEdges::Left) && Near(m.left, s.left)) m.left = s.left;
    if (edges.Has(TSizingEdges::Top) && Near(m.top, s.top)) m.top = s.top;
    if (edges.Has(TSizingEdges::Right) && Near(m.right, s.right)) m.right = s.right;
    if (edges.Has(TSizingEdges::Bottom) && Near(m.bottom, s.bottom)) m.bottom = s.bottom;
    return QRect{m.left, m.top, m.right - m.left, m.bottom - m.top};
}

void TFormResizer::Moving(QPoint frameBefore) {
    // The move has already happened when it is reported: the loop starts where the frame stood before it, or a
    // fixed window dragged in one step would stay where it was dropped.
    if (!settle_.isActive() && !sizing_) loopStart_ = QRect{frameBefore, form_.frameGeometry().size()};
    settle_.start();
}

void TFormResizer::Sizing() {
    if (!settle_.isActive()) loopStart_ = form_.frameGeometry();
    sizing_ = true;
    settle_.start();
}

void TFormResizer::EndLoop() {
    settle_.stop();
    Apply();
    sizing_ = false;
    moveCount_ = 0;
}

// The frame is what the window manager moves; the form is placed by its frame's corner and sized by its client.
void TFormResizer::Apply() {
    if (form_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
    const QRect frame = form_.frameGeometry();
    if (!form_.Preventer().Rules().movable && frame.topLeft() != loopStart_.topLeft() && !sizing_) {
        form_.move(loopStart_.topLeft());
        return;
    }
    QRect target = frame;
    if (sizing_) {
        FlagSet<TSizingEdges> edges;
        if (frame.left() != loopStart_.left()) edges.Set(TSizingEdges::Left);
        if (frame.top() != loopStart_.top()) edges.Set(TSizingEdges::Top);
        if (frame.right() != loopStart_.right()) edges.Set(TSizingEdges::Right);
        if (frame.bottom() != loopStart_.bottom()) edges.Set(TSizingEdges::Bottom);
        target = Sized(frame, edges);
    } else {
        target = Moved(frame);
    }
    if (target == frame) return;
    const QSize border = frame.size() - form_.size();
    form_.move(target.topLeft());
    form_.resize(target.size() - border);
}

}  // namespace velmora
