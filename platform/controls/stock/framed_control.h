// A windowed control with a frame around its client area: bevels, and inside them a border.
// Panels, edits, scroll boxes and grids stand on it; each publishes what it needs.
#pragma once

#include "platform/controls/graphics/parts.h"
#include "platform/controls/win_control.h"

namespace velmora {

VELMORA_ENUM(TBorderStyle, bsNone, bsSingle);
VELMORA_ENUM(TBevelCut, bvNone, bvLowered, bvRaised, bvSpace);
VELMORA_ENUM(TBevelKind, bkNone, bkTile, bkSoft, bkFlat);

class TFramedControl : public TCustomControl {
    VELMORA_CLASS(TFramedControl, TCustomControl)

    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style) { SetFrame(borderStyle_, style); }
    // A single border is sunken and two pixels wide; one pixel when flat, and a plain line without Ctl3D.
    bool FlatBorder() const { return flatBorder_; }
    void SetFlatBorder(bool flat) { SetFrame(flatBorder_, flat); }
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool on) { SetFrame(ctl3D_, on); }

    // The bevels are part of the frame unless their kind is bkNone.
    TBevelKind BevelKind() const { return bevelKind_; }
    void SetBevelKind(TBevelKind kind) { SetFrame(bevelKind_, kind); }
    TBevelEdges BevelEdges() const { return bevelEdges_; }
    void SetBevelEdges(TBevelEdges edges) { SetFrame(bevelEdges_, edges); }
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut cut) { SetFrame(bevelInner_, cut); }
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut cut) { SetFrame(bevelOuter_, cut); }
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int width) { SetFrame(bevelWidth_, std::clamp(width, 1, kMaxFrameWidth)); }

    // BevelEdges, BevelInner, BevelKind, BevelOuter and BevelWidth; include class_builder.h to use it.
    template <class Builder>
    static void PublishBevels(Builder& c) {
        using Self = TFramedControl;
        c.Property("BevelEdges", &Self::BevelEdges, &Self::SetBevelEdges).Default(kAllEdges);
        c.Property("BevelInner", &Self::BevelInner, &Self::SetBevelInner).Default(TBevelCut::bvRaised);
        c.Property("BevelKind", &Self::BevelKind, &Self::SetBevelKind).Default(TBevelKind::bkNone);
        c.Property("BevelOuter", &Self::BevelOuter, &Self::SetBevelOuter).Default(TBevelCut::bvLowered);
        c.Property("BevelWidth", &Self::BevelWidth, &Self::SetBevelWidth).Default(1);
    }

protected:
    static constexpr int kMaxFrameWidth = 1000;

    void PaintFrame(TCanvas& canvas) override;

    // What the bevels and the border take.
    TInsets BorderInsets() const;
    // Here: makes the client area all that lies inside the border.
    virtual void FrameChanged() { SetClientInsets(BorderInsets()); }

    template <class Value>
    void SetFrame(Value& field, Value value) {
        if (!SetAndInvalidate(field, value)) return;
        FrameChanged();
        Realign();
    }

    int BevelThickness() const;
    // Returns what is left inside.
    TRect PaintBevel(TCanvas& canvas, const TRect& rect, TBevelCut cut, TBevelEdges edges) const;

private:
    int BorderThickness() const;

    TBorderStyle borderStyle_ = TBorderStyle::bsNone;
    TBevelKind bevelKind_ = TBevelKind::bkNone;
    TBevelCut bevelInner_ = TBevelCut::bvRaised;
    TBevelCut bevelOuter_ = TBevelCut::bvLowered;
    TBevelEdges bevelEdges_ = kAllEdges;
    int bevelWidth_ = 1;
    bool flatBorder_ = false;
    bool ctl3D_ = true;
};

}  // namespace velmora
