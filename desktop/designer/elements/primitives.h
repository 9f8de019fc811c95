// Drawn elements with a line and a fill (TVelPrimitive), those whose shape is a list of nodes that the designer
// edits one by one (TVelNodePrimitive), and polylines (TVelCustomLine). Nodes are in the element's own design units,
// from the top left corner of its original rectangle, which always follows from them.
#pragma once

#include <optional>
#include <vector>

#include "desktop/designer/elements/element.h"
#include "platform/controls/graphics/region.h"
#include "platform/controls/overlay.h"

namespace velmora {

class TVelPrimitive : public TVelCustomElement {
    VELMORA_CLASS(TVelPrimitive, TVelCustomElement)

    TVelPrimitive();

    TColor LineColor() const { return lineColor_; }
    void SetLineColor(TColor color) { SetAndInvalidate(lineColor_, color); }
    TPenStyle LineStyle() const { return lineStyle_; }
    void SetLineStyle(TPenStyle style) { SetAndInvalidate(lineStyle_, style); }
    int LineWidth() const { return lineWidth_; }
    // Below 1 is ignored.
    virtual void SetLineWidth(int width);
    TColor FillColor() const { return Color(); }
    void SetFillColor(TColor color) { SetColor(color); }
    TBrushStyle FillStyle() const { return fillStyle_; }
    virtual void SetFillStyle(TBrushStyle style) { SetAndInvalidate(fillStyle_, style); }
    TColor FillPatternColor() const { return fillPatternColor_; }
    void SetFillPatternColor(TColor color) { SetAndInvalidate(fillPatternColor_, color); }

    // The area that hits the element, in its own pixels; kept until the shape changes.
    virtual const TRegion* GetPenHandle() { return hitRegion_ ? &*hitRegion_ : nullptr; }
    virtual void ReleasePen() { hitRegion_.reset(); }

    bool GetParam(std::any& value, TElementParamKinds kind) override;
    bool SetParam(const std::any& value, TElementParamKinds kind) override;

protected:
    void StoreLineWidth(int width) { lineWidth_ = width; }

    std::optional<TRegion> hitRegion_;
    std::uint8_t lineVariant_ = 0;
    std::uint8_t fillVariant_ = 0;

private:
    TColor lineColor_ = clBlack;
    TPenStyle lineStyle_ = TPenStyle::psSolid;
    int lineWidth_ = 1;
    TBrushStyle fillStyle_ = TBrushStyle::bsSolid;
    TColor fillPatternColor_ = clBlack;
};

class TVelNodePrimitive : public TVelPrimitive, public IVelNodeTool {
    VELMORA_CLASS(TVelNodePrimitive, TVelPrimitive)

    // The most nodes that stored text may ask for.
    static constexpr int kMaxNodeCount = 65535;

    TVelNodePrimitive();

    const std::vector<TPoint>& Points() const { return points_; }
    const std::vector<TPoint>& ScaledPoints() const { return scaledPoints_; }
    int NodeMargin() const { return nodeMargin_; }
    int MinNodeCount() const { return minNodeCount_; }
    void SetMinNodeCount(int count) { minNodeCount_ = count; }

    void SetLineWidth(int width) override;
    void SetScale(double value) override;

    virtual int GetHitAllowance();
    virtual bool IsNodeLocked(int /*index*/) { return false; }
    // The original rectangle from the nodes, with the margin about them, once there are enough nodes.
    virtual void UpdateBounds();
    bool BoundsFollowNodes();
    virtual void UpdatePoints();
    virtual void NodesChanged() {}

    // IVelNodeTool
    void AddNode(int x, int y) override;
    void AssignNodes(std::span<const TPoint> points, bool reverse) override;
    void ClearNodes() override;
    void DeleteNode(int index) override;
    void DeleteNodeList(std::span<const int> indexes) override;
    bool TryGetNode(int index, TPoint& point) override;
    TCursor GetNodeCursor(TPoint /*point*/) override { return TCursor::crDefault; }
    TColor GetLineColor() override { return LineColor(); }
    int GetMinNodeCount() override { return minNodeCount_; }
    TPoint GetNode(int index) override { return points_.at(CheckedIndex(index)); }
    bool FindNodeAt(TPoint point, int& index) override;
    TRect GetNodesBounds() override;
    bool FindSegmentAt(TPoint point, int& first, int& second) override;
    int GetNodeMargin() override { return nodeMargin_; }
    void InsertNode(int index, int x, int y) override;
    bool IsClosed() override { return false; }
    void SetNode(int index, int dx, int dy) override;
    void MoveBy(int dx, int dy) override;
    void MoveNodes(std::span<const int> indexes, int dx, int dy) override;
    int GetNodeCount() override { return static_cast<int>(points_.size()); }
    void SelectAllNodes(bool value) override;
    bool SelectNodesInRect(const TRect& rect, int mode) override;
    bool IsSelectedSegmentAt(TPoint point, int& first, int& second) override;
    int GetSelectedNodeCount() override;
    bool IsNodeSelected(int index) override { return selected_.at(CheckedIndex(index)) != 0; }
    bool ToggleNodeSelection(int index, int& selectedCount) override;
    void MoveSelectedNodes(int dx, int dy) override;
    void SetNodeSelected(int index, bool value, bool clearOthers) override;
    void SetLineColorTool(TColor color) override { SetLineColor(color); }
    void SetNodePositions(std::span<const TNodePosition> items) override;
    void SetNodeXY(int index, int x, int y) override;
    void SetNodePoint(int index, TPoint point) override { SetNodeXY(index, point.x, point.y); }
    void FitNodesToRect(const TRect& rect) override;

    // IVelFlipTool, where CanFlip and CanRotate allow.
    void Flip(TFlipType flip) override;
    void Rotate(TRotateType rotate) override;

    void DefineProperties(TFiler& filer) override;

protected:
    void Loaded() override;
    void OrigRectChanged() override;
    // Throws EListError for an index that no node has.
    int CheckedIndex(int index) const;
    bool AnyNodeSelected() const;
    // What every change of nodes ends with.
    void NodesEdited(bool withGradient);

private:
    void ReadNodeCount(const TValueNode& value);
    void ReadNodes(const TValueNode& value);

    std::vector<TPoint> points_;
    std::vector<TPoint> scaledPoints_;
    std::vector<std::uint8_t> selected_;
    int nodeMargin_ = 7;
    int minNodeCount_ = 2;
};

class TVelCustomLine : public TVelNodePrimitive {
    VELMORA_CLASS(TVelCustomLine, TVelNodePrimitive)

    TVelCustomLine();

    bool CanFlip(TFlipType /*flip*/) override { return true; }
    bool CanRotate(TRotateType /*rotate*/) override { return true; }
    const TRegion* GetPenHandle() override;

    bool ContainsPoint(TPoint /*point*/) override { return false; }
    bool ContainsPointExtra(TPoint point) override;
    bool IntersectsRect(const TRect& /*rect*/) override { return false; }
    bool IntersectsRectExtra(const TRect& rect) override;
    bool FindSegmentAt(TPoint point, int& first, int& second) override;
    TCursor GetNodeCursor(TPoint point) override;

protected:
    void Paint(TCanvas& canvas) override;
    virtual void PaintLine(TCanvas& canvas);
    virtual void PaintLineExtras(TCanvas& /*canvas*/) {}
    void DrawNodeMarks(TCanvas& canvas);
};

// The outline of a polyline that the designer is drawing with the mouse.
class TNodeElement {
public:
    int Count() const { return static_cast<int>(points_.size()); }
    const std::vector<TPoint>& Points() const { return points_; }
    void AddPoint(int x, int y) { points_.push_back({x, y}); }
    void Clear() { points_.clear(); }
    std::optional<TPoint> LastPoint() const;
    // Throws EListError outside the points.
    TPoint GetPoint(int index) const;
    // An inverting teal line; drawn twice it is gone.
    TOverlayShape Shape() const;
    void Draw(TCanvas& canvas) const;
    void OffsetBy(int dx, int dy);
    void DivideByScale(double scale);

private:
    std::vector<TPoint> points_;
};

}  // namespace velmora
