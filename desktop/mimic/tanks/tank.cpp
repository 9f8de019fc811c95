#include "desktop/mimic/tanks/tank.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "desktop/designer/base/design_utils.h"
#include "desktop/designer/graphics/mimic_graphics.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/tanks/std_tanks.h"
#include "platform/base/exception.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"

namespace velmora {
namespace {

// A picture wider or higher than this is not shaded: the element keeps its size but shows nothing.
constexpr double kMaxImageSide = 16384;
// The contour is the material darkened by this much in each of red, green and blue.
constexpr int kContourDarkening = 150;
constexpr float kEqualJoints = 0.1f;
constexpr std::size_t kMaxReversed = 4;

int Clamped(double value) {
    return static_cast<int>(std::clamp(value, 0.0, 1e9));
}

TColor ContourColor(TColor material) {
    const TRgb rgb = ColorToRGB(material);
    const auto less = [](std::uint8_t channel) {
        return static_cast<std::uint8_t>(std::max(channel - kContourDarkening, 0));
    };
    return RgbColor(less(rgb.red), less(rgb.green), less(rgb.blue));
}

float Distance(const TSectionBoundLines::Line& line) {
    return static_cast<float>(PointDistance(line.begin, line.end));
}

}  // namespace

// TSectionBoundLines

void TSectionBoundLines::Add(const Line* first, const Line* second) {
    if (first == nullptr && second == nullptr) return;
    if (first == nullptr || second == nullptr) return lines_.push_back(first != nullptr ? *first : *second);
    const float a = Distance(*first);
    const float b = Distance(*second);
    lines_.push_back(std::fabs(a - b) < kEqualJoints || b > a ? *second : *first);
}

// TMsCustomTank

VELMORA_DESCRIBE(TMsCustomTank) {
    using T = TMsCustomTank;
    c.Property("ContextMenu", &T::ContextMenu, &T::SetContextMenu);
    c.Property("ContextMenuName", &T::ContextMenuName, &T::SetContextMenuName);
    c.Object("OrigSize", [](T& e) -> TOriginalSize& { return e.OrigSize(); });
    for (const std::string_view name :
         {"Left", "Top", "Width", "Height", "BorderType", "BorderStyle", "BorderColor", "BorderWidth",
          "BorderCurvature", "FillStyle", "FillColor", "FillPatternColor", "ParentColor"}) {
        c.Redeclare(name).Stored(false);
    }
}

TMsCustomTank::TMsCustomTank() {
    sections_.onUpdate = [this] {
        if (Ready()) RebuildImage();
    };
    SetMaterialColor(clBtnFace);
    SetBorderColor(clBlack);
    SetBorderWidth(1);
}

void TMsCustomTank::Init() {
    Inherited::Init();
    constructed_ = true;
    RebuildImage();
}

void TMsCustomTank::Loaded() {
    Inherited::Loaded();
    sections_.StoreOrient(orient_);
    RebuildImage();
}

void TMsCustomTank::SetOrient(TOrient orient) {
    if (IsLoading()) {
        orient_ = orient;
        sections_.StoreOrient(orient);
        return;
    }
    if (orient == orient_) return;
    orient_ = orient;
    InUpdate([&] { sections_.SetOrient(orient); });
    Invalidate();
}

void TMsCustomTank::SetDrawContour(bool draw) {
    if (IsLoading()) {
        drawContour_ = draw;
        return;
    }
    if (SetAndInvalidate(drawContour_, draw)) SetChanged(true);
}

void TMsCustomTank::SetBorderWidth(int width) {
    Inherited::SetBorderWidth(width);
    if (Ready()) RebuildImage();
}

void TMsCustomTank::ColorChanged() {
    if (Ready()) RebuildImage();
    Inherited::ColorChanged();
}

void TMsCustomTank::SetScale(double value) {
    if (value > 0 && std::isfinite(value)) Inherited::SetScale(value);
}

void TMsCustomTank::ScaleChanged() {
    ApplyScaledFont();
    UpdateGradient();
    sections_.SetScale(OrigSize().Scale());
    OrigRectChanged();
}

void TMsCustomTank::OrigRectChanged() {
    Inherited::OrigRectChanged();
}

void TMsCustomTank::RebuildImage() {
    edges_.clear();
    image_ = {};
    if (sections_.Count() == 0) return;
    const TGradients& gradients = GetGradients();
    const bool horizontal = orient_ == TOrient::oHorz;
    // Along the axis the sections add up; across it the widest one counts.
    double alongPixels = 0, acrossPixels = 0, alongUnits = 0, acrossUnits = 0;
    for (const TTankSection& section : sections_.Items()) {
        alongPixels = RoundPixels(alongPixels + section.ScaledLength());
        acrossPixels = std::max<double>(acrossPixels, RoundPixels(section.ScaledAcrossSize()));
        alongUnits += section.Length();
        acrossUnits = std::max<double>(acrossUnits, section.AcrossSize());
    }
    const int unitsWidth = Clamped((horizontal ? alongUnits : acrossUnits) + 2);
    const int unitsHeight = Clamped((horizontal ? acrossUnits : alongUnits) + 2);
    const double width = (horizontal ? alongPixels : acrossPixels) + 2;
    const double height = (horizontal ? acrossPixels : alongPixels) + 2;
    if (width <= kMaxImageSide && height <= kMaxImageSide) {
        const int w = static_cast<int>(width);
        const int h = static_cast<int>(height);
        std::vector<TPixel> pixels(static_cast<std::size_t>(w) * h, kClearPixel);
        int along = 0;
        for (const TTankSection& section : sections_.Items()) {
            const double middle = (horizontal ? h : w) / 2.0;
            const int offset = RoundPixels(middle - section.ScaledCentreAcross());
            const int alongSize = RoundPixels(section.ScaledLength());
            const int acrossSize = RoundPixels(section.ScaledAcrossSize());
            TankSectionPaintRec job{.kind = section.Kind(), .orient = orient_, .color = MaterialColor()};
            job.rect = horizontal ? TRect::At({along, offset}, {alongSize, acrossSize})
                                  : TRect::At({offset, along}, {acrossSize, alongSize});
            if (section.Kind() == TTankSectionKind::tsCylinder && section.Length() > 0 &&
                section.TopLeftRadius() != section.BottomRightRadius()) {
                const double slope =
                    std::atan((section.TopLeftRadius() - section.BottomRightRadius()) / 2.0 / section.Length());
                job.slope = RoundPixels(slope * 180 / std::numbers::pi);
            }
            job.profile = section.Profile();
            for (float& value : job.profile) value += static_cast<float>(offset);
            const float centreAlong = section.ScaledCentreAlong() + static_cast<float>(along);
            const float centreAcross = section.ScaledCentreAcross() + static_cast<float>(offset);
            job.centreX = horizontal ? centreAlong : centreAcross;
            job.centreY = horizontal ? centreAcross : centreAlong;
            job.radius = section.ScaledSphereRadius();
            job.width = w;
            job.height = h;
            job.bits = pixels;
            const auto kind = section.Kind() == TTankSectionKind::tsSphere ? ShadingBufferRec::Kind::Stepped
                                                                           : ShadingBufferRec::Kind::Straight;
            const int points = static_cast<int>(job.profile.size());
            ShadingBufferRec first = CreateShadingBuffer(kind, points);
            ShadingBufferRec second = CreateShadingBuffer(kind, points);
            RenderTankSection(gradients, job, &first, &second);
            edges_.push_back(std::move(first));
            edges_.push_back(std::move(second));
            along = RoundPixels(along + static_cast<double>(section.ScaledLength()));
        }
        // Black is the background: a black body is transparent, and only its outline shows.
        for (TPixel& pixel : pixels) {
            if ((pixel & ~kAlphaMask) == 0) pixel = kClearPixel;
        }
        image_ = TBitmap{w, h};
        std::copy(pixels.begin(), pixels.end(), image_.Pixels().begin());
    }
    const TRect& orig = OrigSize().OrigRect();
    OrigSize().SetOrigRect(TRect::At({orig.left, orig.top}, {unitsWidth, unitsHeight}));
    OrigRectChanged();
    Invalidate();
}

void TMsCustomTank::Paint(TCanvas& canvas) {
    if (sections_.Count() > 0 && !image_.Empty()) {
        canvas.Draw({0, 0}, image_);
        const TCanvas::InkScope ink{canvas};
        canvas.pen.width = std::max(1, RoundPixels(OrigSize().Scale()));
        canvas.pen.color = MaterialColor();
        const TColor contour = ContourColor(MaterialColor());
        PaintEdges(canvas, contour);
        if (drawContour_) {
            canvas.pen.color = contour;
            PaintJoints(canvas);
        }
    }
    if (Selected()) DrawAllElementCorners(canvas, *this);
}

void TMsCustomTank::PaintEdges(TCanvas& canvas, TColor contour) {
    const bool horizontal = orient_ == TOrient::oHorz;
    for (const ShadingBufferRec& edge : edges_) {
        if (edge.kind == ShadingBufferRec::Kind::Straight) {
            canvas.pen.color = drawContour_ ? contour : PixelToColor(edge.color);
            canvas.SmoothLine(edge.startPoint, edge.endPoint);
            continue;
        }
        if (drawContour_) canvas.pen.color = contour;
        const float start =
            horizontal ? std::min(edge.startPoint.x, edge.endPoint.x) : std::min(edge.startPoint.y, edge.endPoint.y);
        const std::size_t count = edge.positions.size();
        for (std::size_t i = 0; i + 1 < count; ++i) {
            const float a = start + static_cast<float>(i);
            const TPointF from = horizontal ? TPointF{a, edge.positions[i]} : TPointF{edge.positions[i], a};
            const TPointF to =
                horizontal ? TPointF{a + 1, edge.positions[i + 1]} : TPointF{edge.positions[i + 1], a + 1};
            if (!drawContour_) canvas.pen.color = PixelToColor(edge.colors[i]);
            canvas.SmoothLine(from, to);
        }
    }
}

void TMsCustomTank::PaintJoints(TCanvas& canvas) {
    joints_.Clear();
    const std::size_t sections = edges_.size() / 2;
    using Line = TSectionBoundLines::Line;
    const auto startLine = [&](std::size_t s) { return Line{edges_[2 * s].startPoint, edges_[2 * s + 1].endPoint}; };
    const auto endLine = [&](std::size_t s) { return Line{edges_[2 * s].endPoint, edges_[2 * s + 1].startPoint}; };
    for (std::size_t s = 0; s < sections; ++s) {
        const Line start = startLine(s);
        if (s == 0) {
            joints_.Add(&start, nullptr);
        } else {
            const Line previous = endLine(s - 1);
            joints_.Add(&previous, &start);
        }
        if (s + 1 == sections) {
            const Line end = endLine(s);
            joints_.Add(&end, nullptr);
        }
    }
    for (int i = 0; i < joints_.Count(); ++i) canvas.SmoothLine(joints_.Item(i).begin, joints_.Item(i).end);
}

void TMsCustomTank::AddToRadii(int delta) {
    if (delta == 0) return;
    InUpdate([&] {
        for (TTankSection& section : sections_.Items()) {
            TTankSection changed;
            changed.Assign(section);
            const auto grown = [&](int radius) {
                return resizeZeroRadiuses_ || radius != 0 ? std::max(AddHeld(radius, delta), 0) : radius;
            };
            changed.SetTopLeftRadius(grown(section.TopLeftRadius()));
            changed.SetBottomRightRadius(grown(section.BottomRightRadius()));
            section.Assign(changed);
        }
    });
}

void TMsCustomTank::AddToLength(int delta) {
    const int cylinders = sections_.CylinderCount();
    if (cylinders == 0 || delta / cylinders == 0) return;
    InUpdate([&] {
        for (TTankSection& section : sections_.Items()) {
            if (section.Kind() == TTankSectionKind::tsCylinder)
                section.SetLength(AddHeld(section.Length(), delta / cylinders));
        }
    });
}

void TMsCustomTank::ScaleSections(double factor) {
    if (!std::isfinite(factor)) return;
    InUpdate([&] {
        for (TTankSection& section : sections_.Items()) {
            section.SetLength(RoundPixels(factor * section.Length()));
            if (section.Index() == 0 || !section.PrevLinked()) {
                section.SetTopLeftRadius(RoundPixels(factor * section.TopLeftRadius()));
            }
            section.SetBottomRightRadius(RoundPixels(factor * section.BottomRightRadius()));
        }
    });
}

void TMsCustomTank::ResizeSections(int radiusDelta, int lengthDelta) {
    InUpdate([&] {
        AddToRadii(radiusDelta);
        AddToLength(lengthDelta);
    });
}

void TMsCustomTank::ReverseSections() {
    const int count = sections_.Count();
    InUpdate([&] {
        if (static_cast<std::size_t>(count) > kMaxReversed) throw EListError{"Range check error"};
        std::vector<TTankSection> snapshot(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const TTankSection& from = sections_[count - 1 - i];
            TTankSection& to = snapshot[static_cast<std::size_t>(i)];
            to.Assign(sections_[i]);
            to.SetKind(from.Kind());
            to.SetLength(from.Length());
            to.SetTopLeftRadius(from.BottomRightRadius());
            to.SetBottomRightRadius(from.TopLeftRadius());
            to.StorePrevLinked(from.NextLinked());
            to.StoreNextLinked(from.PrevLinked());
        }
        for (int i = 0; i < count; ++i) sections_[i].Assign(snapshot[static_cast<std::size_t>(i)]);
    });
}

void TMsCustomTank::SetOrigRect(const TRect& rect) {
    TRect wanted = rect;
    wanted.right = wanted.left + std::max(wanted.Width(), GetMinWidth());
    wanted.bottom = wanted.top + std::max(wanted.Height(), GetMinHeight());
    const TRect& current = OrigSize().OrigRect();
    if (wanted == current) return;
    if (sections_.Count() == 0) return Inherited::SetOrigRect(wanted);
    const int dw = wanted.Width() - current.Width();
    const int dh = wanted.Height() - current.Height();
    const bool horizontal = orient_ == TOrient::oHorz;
    if (!proportionalResize_) {
        InUpdate([&] {
            ResizeSections(horizontal ? dh / 2 : dw / 2, horizontal ? dw : dh);
            OrigSize().SetOrigRect(wanted);
        });
    } else if (dw != 0 || dh != 0) {
        const double factor = std::abs(dw) < std::abs(dh) ? static_cast<double>(wanted.Height()) / current.Height()
                                                          : static_cast<double>(wanted.Width()) / current.Width();
        InUpdate([&] {
            ScaleSections(factor);
            OrigSize().SetOrigRect(TRect::At({wanted.left, wanted.top}, current.Size()));
        });
    } else {
        Inherited::SetOrigRect(wanted);
    }
    // A change that left every section as it was rebuilds nothing, and the size must still follow the sections.
    RebuildImage();
}

void TMsCustomTank::Flip(TFlipType flip) {
    const bool reverses = (flip == TFlipType::fHorz && orient_ == TOrient::oHorz) ||
                          (flip == TFlipType::fVert && orient_ == TOrient::oVert);
    if (!reverses) return;
    ReverseSections();
    SectionsFlipped();
}

void TMsCustomTank::Rotate(TRotateType rotate) {
    if (rotate == TRotateType::rNone) return;
    const bool horizontal = orient_ == TOrient::oHorz;
    const bool reverses = rotate == TRotateType::rClockWise ? !horizontal : horizontal;
    InUpdate([&] {
        if (reverses) {
            ReverseSections();
            SectionsFlipped();
        }
        SetOrient(horizontal ? TOrient::oVert : TOrient::oHorz);
    });
}

void TMsCustomTank::AddHint(TStringList& lines) {
    if (IsDesignTime()) AddElementHint(lines, *this, ContextMenu(), StdTankCaption(Class()));
}

// TMsChangebleTank

VELMORA_DESCRIBE(TMsChangebleTank) {
    using T = TMsChangebleTank;
    c.Property("DrawContour", &T::DrawContour, &T::SetDrawContour).Default(true);
    c.Property("Orient", &T::Orient, &T::SetOrient).Default(TOrient::oVert);
    c.Property("ProportionalResize", &T::ProportionalResize, &T::SetProportionalResize).Default(false);
    c.Property("ResizeZeroRadiuses", &T::ResizeZeroRadiuses, &T::SetResizeZeroRadiuses).Default(false);
    c.Object(
        "Sections", [](T& e) -> TTankSections& { return e.Sections(); }, &T::SetSections);
    c.Property("MaterialColor", &T::MaterialColor, &T::SetMaterialColor).Default(clBtnFace);
}

TMsChangebleTank::TMsChangebleTank() {
    Sections().Add();
}

// TMsStdTank

VELMORA_DESCRIBE(TMsStdTank) {
    using T = TMsStdTank;
    c.Property("Orient", &T::Orient, &T::SetOrient).Default(TOrient::oVert);
    c.Redeclare("ParentSmoothEdges");
    c.Object(
        "Sections", [](T& e) -> TTankSections& { return e.Sections(); }, &T::SetSections);
    c.Redeclare("SmoothEdges");
    c.Property("MaterialColor", &T::MaterialColor, &T::SetMaterialColor).Default(clBtnFace);
    c.Property("DrawContour", &T::DrawContour, &T::SetDrawContour).Default(true);
}

TMsStdTank::TMsStdTank() {
    SetProportionalResize(true);
}

void TMsStdTank::SetShapeCode(std::uint8_t code) {
    const bool differs = code != ShapeCode();
    Inherited::SetShapeCode(code);
    if (differs) CreateDefaultSections();
}

void TMsStdTank::MakeSections(std::initializer_list<SectionShape> shapes) {
    InUpdate([&] {
        Sections().Clear();
        for (const SectionShape& shape : shapes) {
            TTankSection& section = Sections().Add();
            if (!shape.linkedBefore) section.SetPrevLinked(false);
            section.SetKind(shape.kind);
            section.SetLength(shape.length);
            section.SetTopLeftRadius(shape.topLeft);
            section.SetBottomRightRadius(shape.bottomRight);
            if (!shape.linkedAfter) section.SetNextLinked(false);
        }
    });
}

TTankSection& TMsStdTank::Section(int number) {
    if (number >= 1 && number <= Count()) return Sections()[number - 1];
    static TTankSection spare;
    static const TTankSection fresh;
    spare.Assign(fresh);
    return spare;
}

void TMsStdTank::SetRadii(TTankSection& section, int radius) {
    InUpdate([&] {
        section.SetTopLeftRadius(radius);
        section.SetBottomRightRadius(radius);
    });
}

void TMsStdTank::SectionsFlipped() {
    if (bool* const flag = EndFlag()) *flag = !*flag;
}

void TMsStdTank::SetEndFlag(bool& flag, bool value) {
    if (flag == value) return;
    flag = value;
    if (!Reading()) ReverseSections();
}

}  // namespace velmora
