// How a control asks to be placed in its parent: alignment, anchors, margins and limits of size.
// The parent's AlignControls carries it out.
#pragma once

#include <functional>

#include "platform/components/persistent.h"
#include "platform/components/type_info.h"
#include "platform/controls/geometry.h"

namespace velmora {

VELMORA_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom);
VELMORA_ENUM(TAnchorKind, akLeft, akTop, akRight, akBottom);
using TAnchors = EnumSet<TAnchorKind>;
inline constexpr TAnchors kDefaultAnchors{TAnchorKind::akLeft, TAnchorKind::akTop};

// The room kept around an aligned control while its AlignWithMargins is on.
class TMargins : public TPersistent {
    VELMORA_CLASS(TMargins, TPersistent)

    static constexpr int kDefault = 3;

    std::function<void()> OnChange;

    const TInsets& Insets() const { return insets_; }
    void SetInsets(const TInsets& insets);

private:
    TInsets insets_ = TInsets::All(kDefault);
};

// 0 means no limit.
struct TSizeLimits {
    int minWidth = 0;
    int minHeight = 0;
    int maxWidth = 0;
    int maxHeight = 0;

    TSize Apply(TSize size) const;
    bool operator==(const TSizeLimits&) const = default;
};

class TSizeConstraints : public TPersistent {
    VELMORA_CLASS(TSizeConstraints, TPersistent)

    std::function<void()> OnChange;

    const TSizeLimits& Limits() const { return limits_; }
    void SetLimits(const TSizeLimits& limits);

private:
    TSizeLimits limits_;
};

// Where a control was put, and how large its parent's client area was then.
struct TAnchorRule {
    TRect bounds;
    TSize parentSize;

    TRect BoundsIn(TSize newParentSize, TAnchors anchors) const;
};

}  // namespace velmora
