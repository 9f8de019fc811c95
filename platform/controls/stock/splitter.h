// A bar that the user drags to resize the neighbour that is aligned to the same side, just outside it.
// Both the neighbour and the room that remains keep MinSize.
#pragma once

#include "platform/controls/control.h"
#include "platform/controls/overlay.h"

namespace velmora {

// While dragging: nothing, a line, the neighbour itself, or a shaded bar.
VELMORA_ENUM(TResizeStyle, rsNone, rsLine, rsUpdate, rsPattern);

class TSplitter : public TGraphicControl {
    VELMORA_CLASS(TSplitter, TGraphicControl)

    static constexpr int kDefaultMinSize = 30;

    std::function<bool(TObject& sender, int& newSize)> OnCanResize;
    TNotifyEvent OnMoved;

    int MinSize() const { return minSize_; }
    void SetMinSize(int size) { minSize_ = std::clamp(size, 1, kCoordinateLimit); }
    // Dragged below MinSize, the neighbour closes altogether.
    bool AutoSnap() const { return autoSnap_; }
    void SetAutoSnap(bool snap) { autoSnap_ = snap; }
    bool Beveled() const { return beveled_; }
    void SetBeveled(bool beveled) { SetAndInvalidate(beveled_, beveled); }
    TResizeStyle ResizeStyle() const { return resizeStyle_; }
    void SetResizeStyle(TResizeStyle style) { resizeStyle_ = style; }

    TControl* FindNeighbour() const;
    TCursor CursorAt(TPoint point) override;

protected:
    void Init() override;
    void Done() override;
    void Paint(TCanvas& canvas) override;
    void MouseDown(const TMouseEvent& event) override;
    void MouseMove(const TMouseEvent& event) override;
    void MouseUp(const TMouseEvent& event) override;
    void CaptureLost() override { EndSizing(); }

    // May change the size, or refuse it.
    virtual bool CanResize(int& newSize);
    virtual void Moved() { Fire(OnMoved, *this); }

private:
    bool MovesSideways() const { return Align() == TAlign::alLeft || Align() == TAlign::alRight; }
    int Direction() const { return Align() == TAlign::alLeft || Align() == TAlign::alTop ? 1 : -1; }
    int LengthOf(const TControl& control) const { return MovesSideways() ? control.Width() : control.Height(); }
    int MouseInParent(TPoint position) const;
    TRect ShiftedBounds() const;
    int LargestSize() const;
    void ApplySize();
    void ShowMark(bool show);
    void EndSizing();

    Ref<TControl> neighbour_;  // while sizing
    std::optional<TOverlayShape> mark_;
    int grabbedAt_ = 0;
    int oldSize_ = 0;
    int newSize_ = 0;
    int minSize_ = kDefaultMinSize;
    TResizeStyle resizeStyle_ = TResizeStyle::rsPattern;
    bool autoSnap_ = true;
    bool beveled_ = false;
};

}  // namespace velmora
