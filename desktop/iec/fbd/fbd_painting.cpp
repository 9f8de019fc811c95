#include "desktop/iec/fbd/fbd_painting.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/base/design_utils.h"
#include "desktop/designer/base/element_painting.h"
#include "desktop/iec/fbd/data_elements.h"
#include "desktop/iec/fbd/exec_elements.h"
#include "desktop/iec/fbd/fbd_container.h"
#include "desktop/iec/fbd/line_elements.h"
#include "desktop/iec/fbd/unit_elements.h"
#include "desktop/iec/model/types/data_type.h"
#include "platform/controls/graphics/text_block.h"
#include "platform/controls/graphics/text_metrics.h"

namespace velmora {
namespace {

constexpr int kFrameDarkening = -150;
constexpr int kPinReach = 4;      // units above and below a pin's height that hit its stub
constexpr int kPinSpacing = 20;   // units from one pin row to the next
constexpr int kCornerSide = 7;    // pixels of the corner squares of a selected element
constexpr int kTextInsetY = 3;    // units between a text and the top or bottom of its rectangle
constexpr int kTypeNameLeft = 8;  // units from the body's left edge to a data element's type name
constexpr int kTypeNameBottom = 2;
constexpr int kIndexFontHeight = -11;
constexpr int kCrossRadius = 3;
constexpr int kCrossOutline = 3;  // half-length of the arms of a crossing's drag outline

TPointF ToF(TPoint point) {
    return {static_cast<float>(point.x), static_cast<float>(point.y)};
}

// A line in the canvas pen, anti-aliased when asked.
void PenLine(TCanvas& canvas, TPoint from, TPoint to, bool smooth) {
    if (smooth) {
        canvas.SmoothLine(ToF(from), ToF(to));
    } else {
        canvas.Line(from, to);
    }
}

void DrawOneLine(TCanvas& canvas, const TRect& rect, std::string_view text, TAlignment alignment) {
    DrawText(canvas, rect, text, {.alignment = alignment, .layout = TTextLayout::tlCenter});
}

TRect TextInset(const TIecPinnedElement& element, const TRect& rect) {
    const TRect inset{rect.left + kTextInsetX, rect.top + kTextInsetY, rect.right - kTextInsetX,
                      rect.bottom - kTextInsetY};
    return element.ScaledRect(inset);
}

// The frame of a rectangle with the pen inside it.
void FrameInside(TCanvas& canvas, const TRect& rect, bool smooth) {
    const TCanvas::InkScope ink{canvas};
    canvas.brush = TBrush{.style = TBrushStyle::bsClear};
    const TRect frame = BorderDrawRect(rect, canvas.pen.width);
    if (smooth) {
        canvas.SmoothRectangle(ToFloat(frame));
    } else {
        canvas.Rectangle(frame);
    }
}

// The mark of a pin, with the mirroring applied.
FbdPinMark Mirrored(FbdPinMark mark, bool mirrored) {
    if (!mirrored) return mark;
    switch (mark) {
        case FbdPinMark::None: return FbdPinMark::Negation;
        case FbdPinMark::Negation: return FbdPinMark::None;
        case FbdPinMark::Rising: return FbdPinMark::Falling;
        case FbdPinMark::Falling: return FbdPinMark::Rising;
    }
    return mark;
}

void DrawMark(TCanvas& canvas, int x, int y, bool mirrored, FbdPinMark mark, double scale, bool smooth) {
    mark = Mirrored(mark, mirrored);
    if (mark == FbdPinMark::None) return;
    const int r3 = RoundOutward(3 * scale);
    const int r4 = RoundOutward(4 * scale);
    const TCanvas::InkScope ink{canvas};
    canvas.brush = TBrush{.color = clWhite};
    if (mark == FbdPinMark::Negation) {
        if (smooth) {
            canvas.SmoothEllipse(ToFloat(TRect{x - r3, y - r3, x + r3, y + r3}));
        } else {
            canvas.Ellipse({x - r3, y - r3, x + r4, y + r4});
        }
        return;
    }
    const std::array<TPoint, 3> rising{TPoint{x - r4, y - r4}, TPoint{x + r3, y}, TPoint{x - r4, y + r4}};
    const std::array<TPoint, 3> falling{TPoint{x - r4, y}, TPoint{x + r3, y - r4}, TPoint{x + r3, y + r4}};
    const std::array<TPoint, 3>& triangle = mark == FbdPinMark::Rising ? rising : falling;
    if (smooth) {
        canvas.SmoothPolygon(std::span<const TPoint>{triangle});
    } else {
        canvas.Polygon(triangle);
    }
}

// Drag outlines: every point of the element moved by the drag and mapped from the element's parent to the surface.
struct OutlineMapper {
    TControl& element;
    TCustomVelDesignField& surface;
    TPoint shift;

    OutlineMapper(TControl& control, TCustomVelDesignField& field, int dx, int dy)
        : element{control}, surface{field}, shift{dx, dy} {
        const TPoint origin = control.Parent() != nullptr ? control.Parent()->MapTo(field, {}) : TPoint{};
        shift = shift + origin + control.BoundsRect().TopLeft();
    }
    TPoint operator()(TPoint local) const { return local + shift; }
    TRect operator()(const TRect& local) const { return local.Moved(shift); }
};

void OutlineLine(TCanvas& canvas, TPoint from, TPoint to) {
    const TRect clip = canvas.ClipRect();
    if (clip.Contains(from) || clip.Contains(to)) canvas.Line(from, to);
}

// The pin lines of a pinned element's outline, from the body to each end point.
void OutlinePins(TCanvas& canvas, TIecPinnedElement& element, const OutlineMapper& map) {
    TIecElementFace& face = element.Face();
    const TRect body = element.ScaledRect(face.bodyRect);
    for (const TPoint input : face.inputPoints) {
        const TPoint end = element.ScaledPoint(input);
        canvas.Line(map(end), map(TPoint{body.left, end.y}));
    }
    for (const TPoint output : face.outputPoints) {
        const TPoint end = element.ScaledPoint(output);
        canvas.Line(map(TPoint{body.right, end.y}), map(end));
    }
}

bool OutlineVisible(TCanvas& canvas, const OutlineMapper& map) {
    return canvas.ClipRect().Intersects(map(map.element.ClientRect()));
}

void BoxOutline(TCanvas& canvas, int dx, int dy, TControl& control, TCustomVelDesignField& surface) {
    auto& element = static_cast<TIecPinnedElement&>(control);
    const OutlineMapper map{control, surface, dx, dy};
    if (!OutlineVisible(canvas, map)) return;
    const TCanvas::InkScope ink{canvas};
    canvas.brush = TBrush{.style = TBrushStyle::bsClear};
    TIecElementFace& face = element.Face();
    canvas.Rectangle(map(element.ScaledRect(face.bodyRect).Inflated(-1)));
    if (dynamic_cast<TIecBlockElement*>(&element) != nullptr) {
        const TRect title{0, 0, element.Width(), element.ScaledRect(face.titleRect).bottom};
        canvas.Rectangle(map(title.Inflated(-1)));
    }
    OutlinePins(canvas, element, map);
}

void DataOutline(TCanvas& canvas, int dx, int dy, TControl& control, TCustomVelDesignField& surface) {
    auto& element = static_cast<TIecDataElement&>(control);
    const OutlineMapper map{control, surface, dx, dy};
    if (!OutlineVisible(canvas, map)) return;
    std::vector<TPoint> outline = element.BuildOutline(element.ScaledRect(element.Face().bodyRect),
                                                       element.OrigSize().ScaleValue(element.AngleOffset()));
    if (outline.empty()) return;
    for (TPoint& point : outline) point = map(point);
    outline.push_back(outline.front());
    canvas.Polyline(outline);
    OutlinePins(canvas, element, map);
}

void LineOutline(TCanvas& canvas, int dx, int dy, TControl& control, TCustomVelDesignField& surface) {
    auto& line = static_cast<TIecLineElement&>(control);
    const OutlineMapper still{control, surface, 0, 0};
    const OutlineMapper moved{control, surface, dx, dy};
    const std::vector<TPoint>& nodes = line.ScaledPoints();
    // A docked end stays where its pin is.
    const auto placed = [&](int index) { return line.IsNodeLocked(index) ? still(nodes[index]) : moved(nodes[index]); };
    for (int index = 1; index < static_cast<int>(nodes.size()); ++index) {
        OutlineLine(canvas, placed(index - 1), placed(index));
    }
}

void CrossOutline(TCanvas& canvas, int dx, int dy, TControl& control, TCustomVelDesignField& surface) {
    auto& cross = static_cast<TIecLineCrossElement&>(control);
    const OutlineMapper map{control, surface, dx, dy};
    const TPoint centre = map(cross.ClientRect().Center());
    if (!canvas.ClipRect().Contains(centre)) return;
    const int arm = RoundOutward(kCrossOutline * cross.OrigSize().Scale());
    canvas.Line({centre.x - arm, centre.y}, {centre.x + arm + 1, centre.y});
    canvas.Line({centre.x, centre.y - arm}, {centre.x, centre.y + arm + 1});
}

}  // namespace

void DrawPinMark(TCanvas& canvas, int x, int y, bool mirrored, FbdPinMark mark, double scale) {
    DrawMark(canvas, x, y, mirrored, mark, scale, false);
}

void DrawPinMarkSmooth(TCanvas& canvas, int x, int y, bool mirrored, FbdPinMark mark, double scale) {
    DrawMark(canvas, x, y, mirrored, mark, scale, true);
}

void InstallFbdPainting() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterDragOutlinePainter(TIecLineElement::StaticClass(), LineOutline);
        RegisterDragOutlinePainter(TIecLineCrossElement::StaticClass(), CrossOutline);
        for (const ClassInfo* const box : {&TIecGotoElement::StaticClass(), &TIecReturnElement::StaticClass(),
                                           &TIecFunctionElement::StaticClass(), &TIecBlockElement::StaticClass()}) {
            RegisterDragOutlinePainter(*box, BoxOutline);
        }
        for (const ClassInfo* const data : {&TIecConstElement::StaticClass(), &TIecNamedConstElement::StaticClass(),
                                            &TIecVarElement::StaticClass()}) {
            RegisterDragOutlinePainter(*data, DataOutline);
        }
    });
}

// TIecPinnedElement

TColor TIecPinnedElement::FrameColor() const {
    return AdjustColorBrightness(FillColor(), kFrameDarkening);
}

int TIecPinnedElement::PenWidth() const {
    const int width = RoundOutward(BorderWidth() * OrigSize().Scale());
    return width < 2 ? 1 : width;
}

void TIecPinnedElement::SetFramePen(TCanvas& canvas) {
    canvas.pen = TPen{.color = FrameColor(), .width = PenWidth()};
}

void TIecPinnedElement::DrawInputPins(TCanvas& canvas) {
    TIecElementFace& face = Face();
    const int left = ScaledRect(face.bodyRect).left;
    for (const TPoint input : face.inputPoints) {
        const TPoint end = ScaledPoint(input);
        PenLine(canvas, end, {left, end.y}, SmoothEdges());
    }
}

void TIecPinnedElement::DrawOutputPins(TCanvas& canvas) {
    TIecElementFace& face = Face();
    const int right = ScaledRect(face.bodyRect).right;
    for (const TPoint output : face.outputPoints) {
        const TPoint end = ScaledPoint(output);
        PenLine(canvas, {right, end.y}, end, SmoothEdges());
    }
}

void TIecPinnedElement::PaintMarks(TCanvas& canvas) {
    if (ShowDocks() != TShowDocksMode::sdNone) PaintDocks(canvas, DockColor(), DockedColor());
    if (Selected()) DrawAllElementCorners(canvas, *this);
}

void TIecPinnedElement::Paint(TCanvas& canvas) {
    if (Parent() == nullptr) return;
    canvas.font = ScaledFont();
    SetFramePen(canvas);
    DrawBody(canvas);
    SetFramePen(canvas);
    DrawInputPins(canvas);
    SetFramePen(canvas);
    DrawOutputPins(canvas);
    DrawCaption(canvas);
    DrawTitle(canvas);
    PaintMarks(canvas);
}

TPath TIecPinnedElement::GetBodyRegion() {
    const TRect body = ScaledRect(Face().bodyRect);
    TPath path;
    if (!body.Empty()) path.AddRect(ToFloat(body));
    return path;
}

std::vector<TRect> TIecPinnedElement::PinBands() {
    TIecElementFace& face = Face();
    const TRect body = ScaledRect(face.bodyRect);
    const int reach = OrigSize().ScaleValue(kPinReach);
    const int step = OrigSize().ScaleValue(kPinSpacing);
    std::vector<TRect> bands;
    if (!face.inputPoints.empty()) {
        const TPoint first = ScaledPoint(face.inputPoints.front());
        for (std::size_t i = 0; i < face.inputPoints.size(); ++i) {
            const int y = first.y + step * static_cast<int>(i);
            bands.push_back({first.x, y - reach, body.left, y + reach});
        }
    }
    if (!face.outputPoints.empty()) {
        const TPoint first = ScaledPoint(face.outputPoints.front());
        for (std::size_t i = 0; i < face.outputPoints.size(); ++i) {
            const int y = first.y + step * static_cast<int>(i);
            bands.push_back({body.right, y - reach, first.x, y + reach});
        }
    }
    return bands;
}

bool TIecPinnedElement::ContainsPoint(TPoint point) {
    const TRect title = ScaledRect(Face().titleRect);
    if (!title.Empty() && title.Contains(point)) return true;
    if (const TPath body = GetBodyRegion(); !body.Empty() && body.Contains(ToF(point))) return true;
    if (!Selected()) return false;
    const TRect client = ClientRect();
    for (const TPoint corner : {client.TopLeft(), TPoint{client.right - kCornerSide, client.top},
                                TPoint{client.left, client.bottom - kCornerSide},
                                TPoint{client.right - kCornerSide, client.bottom - kCornerSide}}) {
        if (TRect::At(corner, {kCornerSide, kCornerSide}).Contains(point)) return true;
    }
    return false;
}

bool TIecPinnedElement::ContainsPointExtra(TPoint point) {
    return std::ranges::any_of(PinBands(), [point](const TRect& band) { return band.Contains(point); });
}

bool TIecPinnedElement::IntersectsRect(const TRect& rect) {
    const TRect local = rect.Moved(-Left(), -Top());
    const TRect title = ScaledRect(Face().titleRect);
    if (!title.Empty() && title.Intersects(local)) return true;
    const TPath body = GetBodyRegion();
    if (body.Empty() || local.Empty()) return false;
    // The rectangle lies inside the body, or an edge of the body runs through it: a slanted corner is no hit.
    if (body.Contains(ToF(local.TopLeft()))) return true;
    const auto whole = [](TPointF point) {
        return TPoint{static_cast<int>(std::lround(point.x)), static_cast<int>(std::lround(point.y))};
    };
    for (const TPath::Figure& figure : body.Figures()) {
        const std::size_t count = figure.points.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (ClipLineToRect(local, whole(figure.points[i]), whole(figure.points[(i + 1) % count]))) return true;
        }
    }
    return false;
}

bool TIecPinnedElement::IntersectsRectExtra(const TRect& rect) {
    const TRect local = rect.Moved(-Left(), -Top());
    return std::ranges::any_of(PinBands(), [&](const TRect& band) { return band.Intersects(local); });
}

// TIecDataElement

TPath TIecDataElement::GetBodyRegion() {
    const std::vector<TPoint> outline = BuildOutline(ScaledRect(Face().bodyRect), ScaledAngle());
    TPath path;
    path.fillRule = TFillRule::Winding;
    if (!outline.empty()) path.AddPolygon(outline);
    return path;
}

void TIecDataElement::DrawBody(TCanvas& canvas) {
    TRect body = ScaledRect(Face().bodyRect);
    const int width = canvas.pen.width;
    if (width > 1) {
        body.top += width / 2;
        body.bottom -= width / 2;
        if (width % 2 == 0) {
            body.right -= 1;
            body.bottom -= 1;
        }
    }
    const std::vector<TPoint> outline = BuildOutline(body, ScaledAngle());
    if (outline.empty()) return;
    const TCanvas::InkScope ink{canvas};
    canvas.brush = TBrush{.color = FillColor()};
    if (SmoothEdges()) {
        canvas.SmoothPolygon(std::span<const TPoint>{outline});
    } else {
        canvas.Polygon(outline);
    }
}

void TIecDataElement::DrawCaption(TCanvas& canvas) {
    const TRect body = ScaledRect(Face().bodyRect);
    const int half = ScaledAngle() / 2;
    const TCanvas::InkScope ink{canvas};
    canvas.font = ScaledFont();
    DrawOneLine(canvas, {body.left + half, body.top, body.right - half, body.bottom}, Text(), TAlignment::taCenter);
    auto* const linked = static_cast<TIecLinkedElement*>(this);
    if (!linked->ShowTypeName() || !ShowsTypeName()) return;
    TFontData font = ScaledFont();
    font.height = RoundOutward(font.height * kTypeNameHeight);
    font.style = {};
    font.color = AdjustColorBrightness(FillColor(), kFrameDarkening);
    canvas.font = font;
    const int left = body.left + OrigSize().ScaleValue(kTypeNameLeft);
    const int bottom = body.bottom - OrigSize().ScaleValue(kTypeNameBottom);
    canvas.TextOut({left, bottom}, GetTypeNoText(TypeNo()), TTextAnchor::BottomLeft);
}

std::vector<TPoint> TIecVarElement::BuildOutline(const TRect& body, int angle) const {
    const int y = body.top + body.Height() / 2;
    return {{body.left, y},  {body.left + angle, body.top},     {body.right - angle, body.top},
            {body.right, y}, {body.right - angle, body.bottom}, {body.left + angle, body.bottom}};
}

std::vector<TPoint> TIecConstElement::BuildOutline(const TRect& body, int angle) const {
    return {{body.left, body.top},
            {body.right - angle, body.top},
            {body.right, body.top + body.Height() / 2},
            {body.right - angle, body.bottom},
            {body.left, body.bottom}};
}

// TIecExecElement

void TIecExecElement::Paint(TCanvas& canvas) {
    if (Parent() == nullptr) return;
    canvas.font = ScaledFont();
    SetFramePen(canvas);
    DrawBody(canvas);
    DrawTitle(canvas);
    SetFramePen(canvas);
    DrawInputPins(canvas);
    SetFramePen(canvas);
    DrawOutputPins(canvas);
    TFontData font = canvas.font;
    font.color = clWindowText;
    font.height = RoundOutward(kIndexFontHeight * OrigSize().Scale());
    font.style = {TFontStyle::fsBold};
    canvas.font = font;
    DrawInstanceLine(canvas);
    DrawBreakPoint(canvas);
    DrawExecIndex(canvas);
    PaintMarks(canvas);
}

void TIecExecElement::DrawFooter(TCanvas& canvas, const TRect& body, int penWidth) {
    TIecElementFace& face = Face();
    const int footerY = OrigSize().ScaleValue(face.footerY);
    const int footerX = OrigSize().ScaleValue(face.footerX);
    PenLine(canvas, {body.left, footerY}, {body.right - penWidth, footerY}, SmoothEdges());
    PenLine(canvas, {footerX, footerY}, {footerX, body.bottom - penWidth}, SmoothEdges());
}

void TIecExecElement::DrawBody(TCanvas& canvas) {
    TIecElementFace& face = Face();
    const TRect body = ScaledRect(face.bodyRect);
    canvas.FillRect(body, FillColor());
    DrawFooter(canvas, body, canvas.pen.width);
    {
        const TCanvas::InkScope ink{canvas};
        canvas.pen.width = FramePenWidth();
        canvas.pen.style = BorderStyle();
        FrameInside(canvas, body, SmoothEdges());
    }
    const TCanvas::InkScope ink{canvas};
    canvas.font = ScaledFont();
    DrawOneLine(canvas, TextInset(*this, face.textRect), Text(), TAlignment::taLeftJustify);
}

void TIecExecElement::DrawBreakPoint(TCanvas& canvas) {
    const TRect mark = ScaledRect(Face().markRect);
    if (!breakPoint_ || mark.Empty()) return;
    // The marks follow the diagram's images and the element's colours however they changed since.
    const TFbdContainer* const diagram = FastCast<TFbdContainer>(Owner());
    const TImageList* const images = diagram != nullptr ? diagram->BreakPointImages() : nullptr;
    if (markBitmap_.Empty() || images != markImages_.Get() || GetMarkBackColor() != markBack_) UpdateMarkBitmap();
    const int image = noCode_ ? 2 : current_ ? 1 : 0;
    const TCanvas::InkScope ink{canvas};
    canvas.brush.style = TBrushStyle::bsClear;
    canvas.StretchDraw(mark, markBitmap_.WithColorKey(GradientColor1()),
                       TRect::At({image * kMarkSide, 0}, {kMarkSide, kMarkSide}));
}

void TIecExecElement::DrawExecIndex(TCanvas& canvas) {
    const TRect index = Face().indexRect;
    if (!showExecIndex_ || index.Empty()) return;
    DrawOneLine(canvas, TextInset(*this, index), std::to_string(execIndex_), TAlignment::taRightJustify);
}

// TIecUnitElement

TColor TIecUnitElement::GetMarkBackColor() const {
    return Template() != nullptr ? Template()->Color() : FillColor();
}

TColor TIecUnitElement::FrameColor() const {
    return AdjustColorBrightness(GetMarkBackColor(), kFrameDarkening);
}

int TIecUnitElement::PinMarkOf(int pin, FbdPinSide side) const {
    const TCustomUnitTemplate* const unitTemplate = Template();
    if (unitTemplate == nullptr) return 0;
    const TVarList& list = side == FbdPinSide::Input ? unitTemplate->Inputs() : unitTemplate->Outputs();
    if (pin < 1 || pin > list.GetCount()) return 0;
    int mark = static_cast<int>(list.GetItem(pin - 1).PinParam());
    const bool negated = side == FbdPinSide::Input ? IsInputInverted(pin) : IsOutputInverted(pin);
    if (negated) mark = static_cast<int>(Mirrored(static_cast<FbdPinMark>(mark), true));
    return mark;
}

void TIecUnitElement::DrawBody(TCanvas& canvas) {
    TIecElementFace& face = Face();
    const TRect body = ScaledRect(face.bodyRect);
    canvas.GradientFill(BuildGradientMesh(TGradientKind::gkVert, body, GradientColor1(), GradientColor2()));
    DrawFooter(canvas, body, canvas.pen.width);
    const int pinY = OrigSize().ScaleValue(face.firstPinY);
    PenLine(canvas, {body.left, pinY}, {body.right - canvas.pen.width, pinY}, SmoothEdges());
    {
        const TCanvas::InkScope ink{canvas};
        canvas.pen.width = FramePenWidth();
        FrameInside(canvas, body, SmoothEdges());
    }
    if (Template() == nullptr || !ShowArgNames()) return;
    const TCanvas::InkScope ink{canvas};
    canvas.font = ScaledFont();
    const TVarList& inputs = Template()->Inputs();
    for (int i = 0; i < inputs.GetCount() && i < static_cast<int>(face.inputRects.size()); ++i) {
        DrawOneLine(canvas, TextInset(*this, face.inputRects[i]), inputs.GetItem(i).VarName(),
                    TAlignment::taLeftJustify);
    }
    const TVarList& outputs = Template()->Outputs();
    for (int j = 0; j < outputs.GetCount() && j < static_cast<int>(face.outputRects.size()); ++j) {
        DrawOneLine(canvas, TextInset(*this, face.outputRects[j]), outputs.GetItem(j).VarName(),
                    TAlignment::taRightJustify);
    }
}

TIecUnitElement::TTitleLayout TIecUnitElement::LayOutTitle() {
    const bool compact = Template() != nullptr && CompactView() && CompactViewSupports();
    TTitleLayout layout;
    layout.caption = Template() == nullptr ? GetDefaultCaption()
                     : compact             ? Template()->Group().groupName
                                           : GetFnName();
    const TRect inset = TextInset(*this, Face().textRect);
    layout.captionRect = inset;
    const IecTypeNo type = compact ? Template()->FnDataTypeNo() : kNoType;
    if (!ShowTypeName() || type == kNoType) return layout;

    layout.typeFont = ScaledFont();
    layout.typeFont.height = RoundOutward(layout.typeFont.height * kTypeNameHeight);
    layout.typeFont.style = {};
    layout.typeFont.color = FrameColor();
    const TFontMetrics& small = FontMetrics(layout.typeFont);
    const int captionWidth = std::min(FontMetrics(ScaledFont()).TextWidth(layout.caption), inset.Width());
    const TRect body = ScaledRect(Face().bodyRect);
    const int gap = std::max(1, OrigSize().ScaleValue(kResultTypeGap));
    const int typeLeft = body.left + OrigSize().ScaleValue(kResultTypeLeft);
    const int typeRoom = body.right - OrigSize().ScaleValue(kResultTypeRight) - typeLeft;
    layout.typeName = GetTypeNoText(type);
    const int typeEnd = typeLeft + small.TextWidth(layout.typeName);

    int captionLeft = inset.left + (inset.Width() - captionWidth) / 2;
    if (typeEnd + gap > captionLeft) {
        // Centred in the room right of the name, or against the right edge when that room is too small.
        const int room = inset.right - (typeEnd + gap);
        captionLeft = room >= captionWidth ? typeEnd + gap + (room - captionWidth) / 2 : inset.right - captionWidth;
    }
    layout.captionRect = {captionLeft, inset.top, captionLeft + captionWidth, inset.bottom};
    const int fit = small.TextFit(layout.typeName, std::min(typeRoom, captionLeft - gap - typeLeft));
    layout.typeName.resize(static_cast<std::size_t>(std::max(fit, 0)));
    const int bottom = inset.bottom;
    layout.typeRect = {typeLeft, bottom - small.height, typeLeft + small.TextWidth(layout.typeName), bottom};
    return layout;
}

void TIecUnitElement::DrawTitle(TCanvas& canvas) {
    const TCanvas::InkScope ink{canvas};
    const TTitleLayout layout = LayOutTitle();
    if (!layout.typeName.empty()) {
        canvas.font = layout.typeFont;
        DrawOneLine(canvas, layout.typeRect, layout.typeName, TAlignment::taLeftJustify);
    }
    canvas.font = ScaledFont();
    DrawOneLine(canvas, layout.captionRect, layout.caption, TAlignment::taCenter);
}

void TIecUnitElement::DrawInputPins(TCanvas& canvas) {
    Inherited::DrawInputPins(canvas);
    TIecElementFace& face = Face();
    const int left = ScaledRect(face.bodyRect).left;
    for (int pin = 1; pin <= static_cast<int>(face.inputPoints.size()); ++pin) {
        const auto mark = static_cast<FbdPinMark>(PinMarkOf(pin, FbdPinSide::Input));
        DrawMark(canvas, left, ScaledPoint(face.GetInputPoint(pin)).y, false, mark, OrigSize().Scale(), SmoothEdges());
    }
}

void TIecUnitElement::DrawOutputPins(TCanvas& canvas) {
    Inherited::DrawOutputPins(canvas);
    TIecElementFace& face = Face();
    const int right = ScaledRect(face.bodyRect).right;
    for (int pin = 1; pin <= static_cast<int>(face.outputPoints.size()); ++pin) {
        const auto mark = static_cast<FbdPinMark>(PinMarkOf(pin, FbdPinSide::Output));
        DrawMark(canvas, right, ScaledPoint(face.GetOutputPoint(pin)).y, false, mark, OrigSize().Scale(),
                 SmoothEdges());
    }
}

void TIecUnitElement::DrawInstanceLine(TCanvas& canvas) {
    auto* const block = dynamic_cast<TIecBlockElement*>(this);
    if (block == nullptr || block->BlockVarName().empty()) return;
    DrawOneLine(canvas, ScaledRect(Face().titleRect), block->BlockVarName(), TAlignment::taCenter);
}

// TIecLineCrossElement

void TIecLineCrossElement::Paint(TCanvas& canvas) {
    const TPoint centre = ClientRect().Center();
    const int r = RoundOutward(kCrossRadius * OrigSize().Scale());
    const TRect circle{centre.x - r, centre.y - r, centre.x + r, centre.y + r};
    const TCanvas::InkScope ink{canvas};
    canvas.brush = TBrush{.color = CrossColor()};
    canvas.pen = TPen{.color = CrossColor()};
    if (SmoothEdges()) {
        canvas.SmoothEllipse(ToFloat(circle));
    } else {
        canvas.Ellipse({circle.left, circle.top, circle.right + 1, circle.bottom + 1});
    }
    if (Selected()) DrawAllElementCorners(canvas, *this);
}

}  // namespace velmora
