// Keeps a form on the desktop and snaps it to the edges of its monitor's work area and of the other visible forms.
// The window manager moves the frame, so the rules run when a move or resize has ended, on the bounds it left.
#pragma once

#include <QRect>
#include <QTimer>
#include <cstdint>

#include "core/records/flag_set.h"

namespace velmora {

class TExtendedForm;

// Every monitor together.
QRect VirtualDesktop();

enum class TSizeOption : std::uint8_t { soAlwaysOnDesktop = 1, soSnapToScreen = 2, soSnapToForms = 4 };
VELMORA_FLAGS(TSizeOption);
using TSizeOptions = FlagSet<TSizeOption>;

enum class TSizingEdges : std::uint8_t { Left = 1, Top = 2, Right = 4, Bottom = 8 };
VELMORA_FLAGS(TSizingEdges);

class TFormResizer {
public:
    explicit TFormResizer(TExtendedForm& form);

    TSizeOptions Options() const { return options_; }
    // Applies them to the current bounds: within the size limits and on the desktop.
    void SetOptions(TSizeOptions options);

    int MoveCount() const { return moveCount_; }
    int SnapX() const { return snapX_; }
    int SnapY() const { return snapY_; }

    // The rules themselves, on frame rectangles; `Moved` and `Sized` give the rectangle to take.
    QRect Moved(QRect proposed);
    QRect Sized(QRect proposed, FlagSet<TSizingEdges> edges);
    QRect SnapRect(const QRect& moving) const;
    static QRect LimitToDesktop(QRect bounds);

    // The form reports its moves, with where its frame stood before, and its resizes; the rules run once they have
    // stopped for a moment.
    void Moving(QPoint frameBefore);
    void Sizing();
    void EndLoop();

    static constexpr int kSnapBuffer = 10;  // pixels

private:
    void Apply();

    TExtendedForm& form_;
    TSizeOptions options_;
    QTimer settle_;
    QRect loopStart_;
    bool sizing_ = false;
    int moveCount_ = 0;
    int snapX_ = 0;
    int snapY_ = 0;
};

}  // namespace velmora
