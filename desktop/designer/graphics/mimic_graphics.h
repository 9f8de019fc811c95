// What the image, line, tube and arrow-indicator elements and their dialogs draw with: where a picture lands in a
// rectangle, colour midpoints, rectangle gradients, and the geometry of line tips and of the arcs that round the
// corners of a polyline. Tips and arcs are computed once per change of shape; painting only draws them.
#pragma once

#include <array>

#include "desktop/designer/base/design_types.h"
#include "desktop/designer/base/element_painting.h"
#include "desktop/designer/model/run_mode.h"

namespace velmora {

inline constexpr int kMaxArcPoints = 36;

struct LineSegmentRec {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    double length = 0;  // the owner sets it before tips and couplings are computed
    bool hasCoupling = false;
    float arcCentreX = 0;
    float arcCentreY = 0;
    double arcRadius = 0;
    int arcCount = 0;
    std::array<TPoint, kMaxArcPoints> arcPoints{};
};

struct LineTipRec {
    TLineTip kind = TLineTip::ltNone;
    std::array<TPointF, 5> points{};  // their meaning depends on the kind
};

// The rectangle that a picture of that size takes in `outer`.
TRect PlacePicture(const TRect& outer, TSize picture, TDrawImageStyle style, TPlace place);
// Each channel halfway, rounded up; two equal colours mix with white when asked.
TColor MidColor(TColor first, TColor second, bool equalWithWhite);
void DrawRectGradient(TCanvas& canvas, const TRect& rect, TColor color1, TGradientKind kind, TColor color2);
double PointDistance(TPointF a, TPointF b);
// 1 to 4, counter-clockwise from x ≥ 0, y ≥ 0.
int PointQuadrant(double y, double x);
// In [0, 2π), with axis-near vectors snapped to the axis.
double DirectionAngle(double x, double y);

// `atStart` puts the tip at the segment's start. The tip's kind is the caller's.
void CalcLineTip(const LineSegmentRec& segment, int lineWidth, int tipSize, bool atStart, LineTipRec& tip);
// The arc that rounds the corner where `first` ends and `second` starts, written into `first`. With 0 steps the arc
// has a point every 5 degrees; `skipCollinear` leaves a straight continuation without one.
void CalcLineCoupling(LineSegmentRec& first, const LineSegmentRec& second, double radius, int steps,
                      bool skipCollinear);

// With the canvas's pen; tips are filled with `fillColor`. The "Smooth" ones anti-aliased, tips solid.
void DrawLineSegment(TCanvas& canvas, const LineSegmentRec& segment, const LineTipRec* startTip,
                     const LineTipRec* endTip, TColor fillColor);
void DrawLineSegmentSmooth(TCanvas& canvas, const LineSegmentRec& segment, const LineTipRec* startTip,
                           const LineTipRec* endTip, TColor fillColor);
void DrawLineTip(TCanvas& canvas, const LineTipRec& tip, TColor fillColor);
void DrawLineTipSmooth(TCanvas& canvas, const LineTipRec& tip, TColor fillColor);
void DrawCoupling(TCanvas& canvas, const LineSegmentRec& segment);
void DrawCouplingSmooth(TCanvas& canvas, const LineSegmentRec& segment);
// One tip of the segment from p to q, without the segment: the samples of the line dialog.
void DrawLineTipSample(TCanvas& canvas, TPoint p, TPoint q, TLineTip kind, int lineWidth, int tipSize, bool atStart,
                       TColor fillColor);

// The points of two concentric ellipses (semi-axes a, b and a − thickness, b − thickness) in a direction in degrees.
void EllipsePoints(int thickness, TPointF& outer, TPointF& inner, double b, double a, double angle);

}  // namespace velmora
