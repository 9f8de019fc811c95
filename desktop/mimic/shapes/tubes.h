// Pipes of schemes: the tube along a polyline of nodes, and the T and X fittings that join tubes. Each is a band
// shaded from its wall colour at the edges to its centre colour on the axis, drawn from triangle meshes that are made
// once per change of shape and only recoloured when a colour changes. None of them reacts at run time.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "desktop/designer/base/element_tools.h"
#include "desktop/designer/elements/element_roots.h"
#include "desktop/designer/elements/primitives.h"
#include "platform/controls/graphics/mesh.h"

namespace velmora {

class TCustomVelDesignField;

VELMORA_ENUM(TBranchSide, isLeft, isTop, isRight, isBottom);

// "Слева", "Сверху", "Справа", "Снизу".
std::string BranchSideCaption(TBranchSide side);

inline constexpr TColor kTubeBoundColor = TColor{0x808080};
inline constexpr TColor kTubeCenterColor = TColor{0xC0C0C0};

// The tube record (kind 4096) of tubes, fittings and the tube dialog.
struct TTubeParams {
    enum Mask : std::uint8_t {
        kDiameter = 1,
        kCouplingRadius = 2,
        kBranchSide = 4,
        kBoundColor = 8,
        kCenterColor = 16,
        kTransparency = 32,
        kTPiece = 64,
        kXPiece = 128
    };
    std::uint8_t mask = 0;
    int diameter = 8;
    int couplingRadius = 12;
    TBranchSide branchSide = TBranchSide::isBottom;
    TColor boundColor = kTubeBoundColor;
    TColor centerColor = kTubeCenterColor;
    std::uint8_t transparency = 0;
};

// Where a band of the diameter lies about its axis: h1 on one side, h2 ≥ h1 on the other.
struct TTubeBand {
    int diameter = 1;
    int h1 = 0;
    int h2 = 1;
};
TTubeBand ScaledTubeBand(int diameter, double scale);

class TMsTube : public TVelCustomLine, public IElementHint {
    VELMORA_CLASS(TMsTube, TVelCustomLine)

    // The corners of one straight piece and of the bend after it: wall 1, axis, wall 2.
    struct Corners {
        TPoint wall1;
        TPoint axis;
        TPoint wall2;
    };
    static constexpr int kBendSteps = 10;
    struct Segment {
        Corners start;
        Corners end;
        double length = 0;
        double angle = 0;  // of the axis, in [0, 2π)
        bool hasBend = false;
        std::array<Corners, kBendSteps + 1> bend{};
        std::array<TPointF, kBendSteps + 1> arc{};  // the bend's axis unrounded, for smooth drawing
        TMesh straight;
        TMesh bendMesh;
    };

    TMsTube();

    int TubeDiameter() const { return diameter_; }
    // Negative is ignored; 0 makes a tube of one pixel.
    void SetTubeDiameter(int diameter);
    int CouplingRadius() const { return couplingRadius_; }
    // 0 or less is ignored.
    void SetCouplingRadius(int radius);
    TColor BoundColor() const { return boundColor_; }
    void SetBoundColor(TColor color);
    TColor CenterColor() const { return centerColor_; }
    void SetCenterColor(TColor color);
    bool ShowAxis() const { return showAxis_; }
    void SetShowAxis(bool show) { SetAndInvalidate(showAxis_, show); }

    const std::vector<Segment>& Segments() const { return segments_; }

    int GetHitAllowance() override;
    void UpdateBounds() override;
    void UpdatePoints() override;
    void ClearNodes() override;
    bool FindSegmentAt(TPoint point, int& first, int& second) override;
    const TRegion* GetPenHandle() override;
    TElementParamKinds GetParamKinds() override;
    TElementParamKinds GetParamKinds2() override { return param_kind::kTubeParams; }
    bool GetParam(std::any& value, TElementParamKinds kind) override;
    bool SetParam(const std::any& value, TElementParamKinds kind) override;
    void DefineProperties(TFiler& filer) override;
    void AddHint(TStringList& lines) override;

protected:
    void PaintLine(TCanvas& canvas) override;

private:
    void Rebuild();
    void Recolor();
    void BuildBend(Segment& segment, const Segment& next, const TTubeBand& band);
    void PaintSmooth(TCanvas& canvas);

    std::vector<Segment> segments_;
    int diameter_ = 8;
    int couplingRadius_ = 12;
    TColor boundColor_ = kTubeBoundColor;
    TColor centerColor_ = kTubeCenterColor;
    bool showAxis_ = false;
};

class TMsTubeCross : public TGraphicControlWithContextMenu, public IElementHint, public IVelFlipTool {
    VELMORA_CLASS(TMsTubeCross, TGraphicControlWithContextMenu)

    TColor BoundColor() const { return boundColor_; }
    void SetBoundColor(TColor color);
    TColor CenterColor() const { return centerColor_; }
    void SetCenterColor(TColor color);
    int TubeDiameter() const { return diameter_; }
    // Below 1 is ignored; the rectangle grows to hold two diameters.
    void SetTubeDiameter(int diameter);
    const TMesh& Mesh() const { return mesh_; }

    // The whole rectangle is hit, the empty corners too.
    bool HitTest(TPoint point) override { return ClientRect().Contains(point); }
    bool HitTestRect(const TRect& rect) override { return BoundsRect().Intersects(rect); }
    void SetOrigRect(const TRect& rect) override;
    TElementParamKinds GetParamKinds() override;
    TElementParamKinds GetParamKinds2() override { return param_kind::kTubeParams; }
    bool GetParam(std::any& value, TElementParamKinds kind) override;
    bool SetParam(const std::any& value, TElementParamKinds kind) override;
    void DefineProperties(TFiler& filer) override;
    void AddHint(TStringList& lines) override;

    // IVelFlipTool
    bool CanFlip(TFlipType /*flip*/) override { return false; }
    bool CanRotate(TRotateType /*rotate*/) override { return false; }
    void Flip(TFlipType /*flip*/) override {}
    void Rotate(TRotateType /*rotate*/) override {}

    void RebuildMesh();

protected:
    struct Piece {
        int left, top, right, bottom;
        bool crossed = false;
    };

    void Init() override;
    void Loaded() override;
    void Paint(TCanvas& canvas) override;
    void OrigRectChanged() override;
    virtual std::string_view HintCaption() const { return {}; }
    virtual std::uint8_t ParamMask() const { return 0; }
    // The rectangles of the mesh, in element pixels, and whether a point lies on a tube's axis.
    virtual std::vector<Piece> Pieces(const TTubeBand& band, int cx, int cy) const = 0;
    virtual bool OnAxis(TPoint point, int cx, int cy) const = 0;
    TRect MinimumRect(const TRect& rect) const;

private:
    void BuildMeshColors();

    std::vector<TPoint> corners_;
    TMesh mesh_;
    int diameter_ = 8;
    TColor boundColor_ = kTubeBoundColor;
    TColor centerColor_ = kTubeCenterColor;
};

class TMsTubeCross_T : public TMsTubeCross {
    VELMORA_CLASS(TMsTubeCross_T, TMsTubeCross)

    TBranchSide BranchSide() const { return branchSide_; }
    void SetBranchSide(TBranchSide side);

    bool CanFlip(TFlipType /*flip*/) override { return true; }
    bool CanRotate(TRotateType /*rotate*/) override { return true; }
    void Flip(TFlipType flip) override;
    void Rotate(TRotateType rotate) override;
    bool GetParam(std::any& value, TElementParamKinds kind) override;
    bool SetParam(const std::any& value, TElementParamKinds kind) override;

protected:
    std::string_view HintCaption() const override;
    std::uint8_t ParamMask() const override;
    std::vector<Piece> Pieces(const TTubeBand& band, int cx, int cy) const override;
    bool OnAxis(TPoint point, int cx, int cy) const override;

private:
    TBranchSide branchSide_ = TBranchSide::isBottom;
};

class TMsTubeCross_X : public TMsTubeCross {
    VELMORA_CLASS(TMsTubeCross_X, TMsTubeCross)

protected:
    std::string_view HintCaption() const override;
    std::uint8_t ParamMask() const override;
    std::vector<Piece> Pieces(const TTubeBand& band, int cx, int cy) const override;
    bool OnAxis(TPoint point, int cx, int cy) const override;
};

void DragTubeCrossOutline(TCanvas& canvas, int dx, int dy, TControl& element, TCustomVelDesignField& surface);

}  // namespace velmora
