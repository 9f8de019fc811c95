// The marks of a selection on a design surface: for one selected element its dots (eight sizing dots, or one a node
// of a node element), and for a drag the outlines of the elements, drawn as overlay shapes of each element's parent
// so that drawing one twice removes it. The designer owns one TVelSelectionFrame and rebuilds it at every change of
// the selection; the dots have no owner and are never stored.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/base/element_tools.h"
#include "platform/base/callable_ref.h"
#include "platform/components/values/cursor.h"

namespace velmora {

class TVelDesigner;
class TVelElementSelectionFrame;
class IVelNodeTool;

// The role of a dot: 1 to 8 the corners and edge middles, clockwise from the top left in reading order; 9 a node.
enum class TSelectionDotKind : std::uint8_t {
    None = 0,
    TopLeft,
    Top,
    TopRight,
    Left,
    Right,
    BottomLeft,
    Bottom,
    BottomRight,
    Node
};

// The sides of an element that a dot of that kind moves (TSideBit).
std::uint8_t SideMaskOf(TSelectionDotKind kind);

class TVelSelectionDot : public TCustomVelSelectionDot {
    VELMORA_CLASS(TVelSelectionDot, TCustomVelSelectionDot)

    static constexpr int kSize = 7;

    TVelSelectionDot();

    TVelElementSelectionFrame* Frame() const { return frame_; }
    TSelectionDotKind Kind() const { return kind_; }
    void SetKind(TSelectionDotKind kind);
    // The node of a node dot; kind − 1 for a sizing dot.
    int Index() const { return index_; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    // The kind, or None when read-only.
    TSelectionDotKind ActiveKind() const { return readOnly_ ? TSelectionDotKind::None : kind_; }
    TPoint Center() const { return {Width() / 2, Height() / 2}; }
    // In the parent's client coordinates.
    void CenterAt(TPoint point);
    TCursor KindCursor() const;

    TCursor CursorAt(TPoint /*point*/) override { return KindCursor(); }

protected:
    void Paint(TCanvas& canvas) override;

private:
    friend class TVelElementSelectionFrame;

    TVelElementSelectionFrame* frame_ = nullptr;
    TSelectionDotKind kind_ = TSelectionDotKind::None;
    int index_ = 0;
    bool readOnly_ = false;
};

class TVelSelectionFrame;

// The marks of one selected component.
class TVelElementSelectionFrame {
public:
    TVelElementSelectionFrame(TComponent& element, TVelSelectionFrame& owner, TVelDesigner& designer);
    ~TVelElementSelectionFrame();
    TVelElementSelectionFrame(const TVelElementSelectionFrame&) = delete;
    TVelElementSelectionFrame& operator=(const TVelElementSelectionFrame&) = delete;

    TComponent* Element() const { return element_; }
    // The element as it was given, alive or not: telling frames apart by it needs no look at the element itself.
    const TComponent* ElementAddress() const { return address_; }
    std::uint8_t DesignOptions() const { return designOptions_; }
    bool Multi() const { return multi_; }
    void SetMulti(bool multi);
    void SetKeepNodeSelection(bool keep) { keepNodeSelection_ = keep; }
    const std::vector<TVelSelectionDot*>& Dots() const { return dots_; }

    void RebuildDots();
    void FreeDots();
    void HideDots();
    void UpdateDots();
    void UpdateDotStates();
    void ShowDots();
    void ShowMarks();

    // The control that stands for the element: itself, or the container of a non-visual component.
    TControl* ElementControl() const;
    // In the design surface's client coordinates.
    bool GetElementRect(TRect& rect) const;
    // The client area of the element's parent, in the design surface's client coordinates.
    bool GetParentRect(TRect& rect) const;
    IVelNodeTool* NodeTool() const;
    TPoint NodePoint(int index) const;
    bool HasSelectedNodes() const;
    bool DotAffects(TSelectionDotKind kind) const;

    // An element never gets narrower or lower than 1 pixel or unit.
    TRect ResizeRect(const TRect& rect, int dx, int dy, TSelectionDotKind kind) const;
    void MoveElement(int dx, int dy);
    void ResizeElement(int dx, int dy, int nodeIndex, TSelectionDotKind kind);
    // Each draws on the overlay and, drawn again with the same arguments, takes the outline away.
    void DrawMoveOutline(int dx, int dy);
    void DrawSizeOutline(int dx, int dy, bool copy, int nodeIndex, TSelectionDotKind kind);
    void DrawSizeOutlineIfAffected(int dx, int dy, bool copy, int nodeIndex, TSelectionDotKind kind);

private:
    friend class TVelSelectionFrame;

    // What a new frame of the element looks up, and what an old one lets go of: a frame made again in place is as
    // one freed and made anew.
    void Attach(TComponent& element);
    void Release();
    void CreateDots();
    // A node in the design surface's client coordinates.
    TPoint NodeOnSurface(int index) const;
    // Near only: the segments of which an end lies in the parent's visible area.
    void ToggleLines(const std::vector<std::pair<TPoint, TPoint>>& lines, bool nearOnly);

    TVelDesigner& designer_;
    TVelSelectionFrame& owner_;
    Ref<TComponent> element_;
    const TComponent* address_ = nullptr;
    // Looked up once: a drag asks for them at every move.
    TControl* control_ = nullptr;
    IVelNodeTool* nodes_ = nullptr;
    bool nodePrimitive_ = false;
    std::vector<TVelSelectionDot*> dots_;
    std::vector<Owned<TVelSelectionDot>> ownedDots_;
    std::uint8_t designOptions_ = kAllSides;
    bool multi_ = false;
    bool keepNodeSelection_ = false;
};

class TVelSelectionFrame {
public:
    explicit TVelSelectionFrame(TVelDesigner& designer) : designer_{designer} {}

    // One frame a selected component, in the order of the selection.
    void Rebuild();
    // The same, for a selection made again of the members that the frames stand for, in their order: each frame lets
    // go of its marks and is made again in place, and `between` is told of its element in between, where a Clear
    // and a Rebuild around it would have freed and made them all. False, with nothing done, for another selection.
    bool Renew(bool multi, TCallableRef<void(TComponent&)> between);
    void Clear();
    void Remove(const TComponent& component);
    int Count() const {
        Settle();
        return static_cast<int>(frames_.size());
    }
    // Throws "Недопустимый индекс (%d)" outside the frames.
    TVelElementSelectionFrame& GetFrame(int index) const;
    TVelElementSelectionFrame* FindFrame(const TComponent& component) const;

    void UpdateDots();
    void ShowDots();
    void HideDots();
    void FreeDots();
    void UpdateDotStatesOf(const TComponent& component);
    void SetKeepNodeSelection(bool keep);

    // A drag: the offset in surface pixels, and whether outlines may be drawn.
    void BeginMove() { BeginDrag(); }
    void BeginSize() { BeginDrag(); }
    void EndMove() { EndDrag(); }
    void EndSize() { EndDrag(); }
    void EndDrag() {
        offset_ = {};
        dragging_ = false;
    }
    bool Dragging() const { return dragging_; }
    TPoint Offset() const { return offset_; }
    void SetMoveOffset(int dx, int dy) { offset_ = {dx, dy}; }
    void SetSizeOffset(int dx, int dy) { offset_ = {dx, dy}; }
    bool IsMoved() const { return offset_ != TPoint{}; }
    bool IsSized() const { return IsMoved(); }

    void ClampMove(int& dx, int& dy);
    void ToggleMoveOutline(bool copy);
    void ApplyMove();
    void ClampSize(TSelectionDotKind kind, int nodeIndex, int& dy, int& dx);
    void ToggleSizeOutline(TSelectionDotKind kind, int nodeIndex, bool copy);
    void ToggleAffectedSizeOutline(TSelectionDotKind kind, int nodeIndex, bool copy);
    void ApplySize(TSelectionDotKind kind, int nodeIndex);

private:
    void BeginDrag() {
        offset_ = {};
        dragging_ = true;
    }
    // Closes the holes that removals left.
    void Settle() const;
    // The place in frames_ of the element's first frame, a hole when it was removed; nothing when it has none.
    std::optional<std::size_t> PlaceOf(const TComponent& component) const;
    bool IsTopLevel(int index) const;
    template <class Draw>
    void ToggleSize(TSelectionDotKind kind, int nodeIndex, bool copy, Draw draw);

    TVelDesigner& designer_;
    // A removed frame goes at once and leaves a hole, which the next use closes: removing thousands one by one, as
    // an undo does, then costs no more than removing them at once.
    mutable std::vector<std::unique_ptr<TVelElementSelectionFrame>> frames_;
    // The place of each element's first frame in frames_, sorted by element and made when first asked for: a
    // selection of thousands made again, as an undo does, is then not indexed until somebody looks one up.
    mutable std::vector<std::pair<const TComponent*, std::size_t>> index_;
    mutable bool indexed_ = false;
    mutable std::size_t holes_ = 0;
    TPoint offset_;
    bool dragging_ = false;
    bool keepNodeSelection_ = false;
};

}  // namespace velmora
