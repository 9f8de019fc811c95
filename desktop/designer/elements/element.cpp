#include "desktop/designer/elements/element.h"

#include <algorithm>
#include <utility>

#include "desktop/designer/base/design_utils.h"
#include "platform/components/class_builder.h"
#include "platform/components/filer.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/graphics/path.h"
#include "platform/controls/published.h"

namespace velmora {
namespace {

constexpr int kDefaultSide = 100;
constexpr int kHitBandExtra = 4;
// The half side of the area repainted about a dock, before scaling.
constexpr int kDockMarkReach = 3;
constexpr std::string_view kAutoSizeSample = "Wq";

template <class T>
const T* ValueOf(const std::any& value) {
    return std::any_cast<T>(&value);
}

TFont* FontOf(const std::any& value) {
    const auto* const font = std::any_cast<TFont*>(&value);
    return font != nullptr ? *font : nullptr;
}

}  // namespace

// TVelCustomElement

VELMORA_DESCRIBE(TVelCustomElement) {
    c.Object("OrigFont", [](TVelCustomElement& e) -> TElementFontParams& {
         return e.OrigFont();
     }).StoredIf([](TVelCustomElement& e) { return !e.UseParentFont(); });
    c.Property("UseParentFont", &TVelCustomElement::UseParentFont, &TVelCustomElement::SetUseParentFont).Default(true);
    c.Property("SmoothEdges", &TVelCustomElement::SmoothEdges, &TVelCustomElement::SetSmoothEdges)
        .StoredIf([](TVelCustomElement& e) { return !e.ParentSmoothEdges(); });
    c.Property("ParentSmoothEdges", &TVelCustomElement::ParentSmoothEdges, &TVelCustomElement::SetParentSmoothEdges)
        .Default(true);
    c.Property("GradientKind", &TVelCustomElement::GradientKind, &TVelCustomElement::SetGradientKind)
        .Default(TGradientKind::gkNone);
    c.Property("GradientColor1", &TVelCustomElement::GradientColor1, &TVelCustomElement::SetGradientColor1)
        .Default(clWhite);
    c.Property("GradientColor2", &TVelCustomElement::GradientColor2, &TVelCustomElement::SetGradientColor2)
        .Default(clBlack);
    c.Property("ShowDocks", &TVelCustomElement::ShowDocks, &TVelCustomElement::SetShowDocks)
        .Default(TShowDocksMode::sdNone);
    c.Property("DockColor", &TVelCustomElement::DockColor, &TVelCustomElement::SetDockColor).Default(clBlack);
    c.Property("DockedColor", &TVelCustomElement::DockedColor, &TVelCustomElement::SetDockedColor).Default(clBlack);
    publish::Visible(c);
    publish::ShowHint(c);
    publish::ParentShowHint(c);
}

TVelCustomElement::TVelCustomElement() {
    SetParentColor(false);
    ApplyScale();
}

void TVelCustomElement::Done() {
    ClearDocks();
    pendingLinks_.clear();
    FreeGradient();
    Inherited::Done();
}

void TVelCustomElement::SetGradientKind(TGradientKind kind) {
    if (SetAndInvalidate(gradientKind_, kind)) UpdateGradient();
}

void TVelCustomElement::SetGradientColor1(TColor color) {
    if (SetAndInvalidate(gradientColor1_, color)) UpdateGradient();
}

void TVelCustomElement::SetGradientColor2(TColor color) {
    if (SetAndInvalidate(gradientColor2_, color)) UpdateGradient();
}

void TVelCustomElement::BuildGradient(const TRect& rect) {
    gradientRect_ = rect;
    gradientPending_ = true;
}

const TMesh& TVelCustomElement::Gradient() const {
    if (gradient_ == nullptr) gradient_ = std::make_unique<TMesh>();
    if (std::exchange(gradientPending_, false)) {
        *gradient_ = BuildGradientMesh(gradientKind_, gradientRect_, gradientColor1_, gradientColor2_);
    }
    return *gradient_;
}

void TVelCustomElement::FreeGradient() {
    gradientPending_ = false;
    gradient_.reset();
}

void TVelCustomElement::ClearDocks() {
    // Each dock unlinks itself as it goes; take them out first so that nobody finds a half-freed one.
    std::vector<std::unique_ptr<TVelCustomDock>> docks = std::move(docks_);
    docks_.clear();
    docks.clear();
    // The emptied list keeps its room for the docks that a new template or a docking pass makes next.
    if (docks_.empty()) docks_.swap(docks);
    UpdateDocks();
}

TVelCustomDock& TVelCustomElement::AddDock(TDockKind kind) {
    // Room for a line's two ends or a call's pins at once, rather than growing the list a dock at a time.
    constexpr std::size_t kUsualDocks = 4;
    if (docks_.capacity() == 0) docks_.reserve(kUsualDocks);
    docks_.push_back(std::make_unique<TVelCustomDock>(*this, *this, GetDockCount() + 1, kind));
    return *docks_.back();
}

void TVelCustomElement::ReleaseDock(TVelCustomDock& dock) {
    for (int i = 0; i < dock.GetLinkCount(); ++i) {
        TControl* const peer = dock.GetLink(i).element.Get();
        if (auto* const tool = FastCast<IVelDockTool>(peer); tool != nullptr && !peer->IsDestroying()) {
            tool->FollowDock(dock);
        }
    }
}

bool TVelCustomElement::TryLinkDock(int dockIndex, TVelCustomDock& other) {
    for (const auto& dock : docks_) {
        if (dock->Index() != dockIndex || !dock->KindDiffers(other.Kind())) continue;
        const bool allowed = dock->Kind() == TDockKind::Single ? dock->GetLinkCount() == 0 : other.GetLinkCount() == 0;
        if (!allowed) return false;
        dock->AddLink(other.Owner(), other.Index());
        other.AddLink(*this, dockIndex);
        return true;
    }
    return false;
}

void TVelCustomElement::RemoveLinksTo(TVelCustomDock& other) {
    for (auto dock = docks_.rbegin(); dock != docks_.rend(); ++dock)
        (*dock)->RemoveLinkTo(&other.Owner(), other.Index());
}

void TVelCustomElement::UnlinkAllDocks() {
    for (const auto& dock : docks_) {
        dock->UnlinkAll();
        dock->ClearLinks();
    }
    UpdateDocks();
}

TVelCustomDock* TVelCustomElement::GetDock(int position) {
    return position >= 0 && position < GetDockCount() ? docks_[position].get() : nullptr;
}

bool TVelCustomElement::FindDocksAt(TPoint point, TDockList& docks) {
    docks.clear();
    for (const auto& dock : docks_) {
        if (dock->GetHitRect().Contains(point)) docks.push_back(dock.get());
    }
    return !docks.empty();
}

TRect TVelCustomElement::DockArea(const TVelCustomDock& dock) const {
    const TPoint position = dock.GetPosition();
    const TPoint scaled{OrigSize().ScaleValue(position.x), OrigSize().ScaleValue(position.y)};
    return TRect::At(scaled, {}).Inflated(OrigSize().ScaleSize(kDockMarkReach));
}

void TVelCustomElement::UpdateDocks() {
    TWinControl* const parent = Parent();
    if (parent == nullptr || !parent->HandleAllocated() || IsDestroying()) return;
    for (const auto& dock : docks_) parent->InvalidateRect(DockArea(*dock));
}

bool TVelCustomElement::HasDockAt(TPoint point) {
    return std::any_of(docks_.begin(), docks_.end(), [&](const auto& dock) { return DockArea(*dock).Contains(point); });
}

void TVelCustomElement::SetDockLink(TVelCustomDock& dock, bool link, const TControlCandidates* candidates) {
    if (link) {
        LinkCoincidingDocks(dock, candidates);
    } else {
        ReleaseDock(dock);
    }
    UpdateDocks();
}

void TVelCustomElement::SetAllDockLinks(bool link, const TControlCandidates* candidates) {
    for (int i = 0; i < GetDockCount(); ++i) SetDockLink(*docks_[i], link, candidates);
    UpdateDocks();
}

void TVelCustomElement::LinkCoincidingDocks(TVelCustomDock& dock, const TControlCandidates* candidates) {
    dock.ValidateLinks();
    TWinControl* const parent = Parent();
    if (parent == nullptr) return;
    const TPoint position = dock.GetPosition();
    const TControlCandidates all = candidates != nullptr ? *candidates : TControlCandidates{parent->Controls()};
    std::vector<Ref<TControl>> held(all.begin(), all.end());
    for (const Ref<TControl>& candidate : held) {
        TControl* const control = candidate.Get();
        if (control == nullptr || control == this || control->Parent() != parent || control->IsDestroying()) continue;
        auto* const tool = FastCast<IVelDockTool>(control);
        TDockList found;
        if (tool == nullptr || !tool->FindDocksAt(position, found)) continue;
        for (TVelCustomDock* const other : found) {
            if (dock.KindDiffers(other->Kind())) TryLinkDock(dock.Index(), *other);
        }
    }
}

bool TVelCustomElement::GetParam(std::any& value, TElementParamKinds kind) {
    if (kind != param_kind::kFont) return Inherited::GetParam(value, kind);
    TFont* const font = FontOf(value);
    if (font == nullptr) return false;
    OrigFont().ApplyToFont(*font);
    return true;
}

bool TVelCustomElement::SetParam(const std::any& value, TElementParamKinds kind) {
    if (kind != param_kind::kFont) return Inherited::SetParam(value, kind);
    TFont* const font = FontOf(value);
    if (font == nullptr) return false;
    OrigFont().AssignFromFont(font);
    return true;
}

void TVelCustomElement::DefineProperties(TFiler& filer) {
    Inherited::DefineProperties(filer);
    filer.DefineProperty(
        "Docks", [this](const TValueNode& value) { ReadDocks(value); }, [this] { return WriteDocks(); }, HasDocks());
}

TValueNode TVelCustomElement::WriteDocks() const {
    TTreeList<TValueNode> items;
    for (const auto& dock : docks_) {
        for (int i = 0; i < dock->GetLinkCount(); ++i) {
            const TDockLink& link = dock->GetLink(i);
            items.push_back(TValueNode::Integer(dock->Index()));
            items.push_back(TValueNode::String(link.element ? link.element->Name() : std::string{}));
            items.push_back(TValueNode::Integer(link.dockIndex));
        }
    }
    return TValueNode::List(std::move(items));
}

void TVelCustomElement::ReadDocks(const TValueNode& value) {
    pendingLinks_.clear();
    if (value.kind != TValueKind::List) return;
    const TTreeList<TValueNode>& items = value.elements;
    constexpr std::size_t kTriple = 3;
    pendingLinks_.reserve(items.size() / kTriple);
    for (std::size_t i = 0; i + kTriple <= items.size(); i += kTriple) {
        try {
            TPendingDockLink link{
                .ownIndex = items[i].AsInt(), .peerName = items[i + 1].AsString(), .peerIndex = items[i + 2].AsInt()};
            if (link.peerName.size() > TPendingDockLink::kNameLimit) link.peerName.resize(TPendingDockLink::kNameLimit);
            pendingLinks_.push_back(std::move(link));
        } catch (const Exception&) {
            // A triple that cannot be read is dropped, and reading goes on.
        }
    }
}

void TVelCustomElement::Loaded() {
    Inherited::Loaded();
    ApplyScaledFont();
}

void TVelCustomElement::OrigRectChanged() {
    const TRect before = BoundsRect();
    Inherited::OrigRectChanged();
    UpdateGradient();
    // Bounds that moved or changed size were repainted where they were and where they are now.
    if (BoundsRect() == before) Invalidate();
}

void TVelCustomElement::ScaleChanged() {
    ApplyScaledFont();
    Inherited::ScaleChanged();
}

void TVelCustomElement::PaintDocks(TCanvas& canvas, TColor freeColor, TColor linkedColor) {
    if (Parent() == nullptr || showDocks_ == TShowDocksMode::sdNone) return;
    const TCanvas::InkScope ink{canvas};
    const TRect& orig = OrigSize().OrigRect();
    for (const auto& dock : docks_) {
        const bool linked = dock->GetLinkCount() > 0;
        if (showDocks_ == TShowDocksMode::sdOnlyDocked && !linked) continue;
        const TRect mark = OrigSize().ScaleRect(dock->GetMarkRect().Moved(-orig.left, -orig.top));
        if (SmoothEdges()) {
            const TColor color = linked ? linkedColor : freeColor;
            canvas.pen = TPen{.color = color};
            canvas.brush = TBrush{.color = color};
            canvas.SmoothEllipse(ToFloat(mark));
        } else {
            const TColor color = linked ? dockedColor_ : dockColor_;
            canvas.pen = TPen{.color = color};
            canvas.brush = TBrush{.color = color};
            canvas.Ellipse({mark.left, mark.top, mark.right + 1, mark.bottom + 1});
        }
    }
}

void TVelCustomElement::PaintGradient(TCanvas& canvas) {
    if (gradientKind_ != TGradientKind::gkNone) canvas.GradientFill(Gradient());
}

// TVelCustomRect

VELMORA_DESCRIBE(TVelCustomRect) {
    c.Property("BorderType", &TVelCustomRect::BorderType, &TVelCustomRect::SetBorderType).Default(TBorderType::btFlat);
    c.Property("BorderStyle", &TVelCustomRect::BorderStyle, &TVelCustomRect::SetBorderStyle)
        .Default(TPenStyle::psSolid);
    c.Property("BorderColor", &TVelCustomRect::BorderColor, &TVelCustomRect::SetBorderColor).Default(clBlack);
    c.Property("BorderWidth", &TVelCustomRect::BorderWidth, &TVelCustomRect::SetBorderWidth).Default(1);
    c.Property("BorderCurvature", &TVelCustomRect::BorderCurvature, &TVelCustomRect::SetBorderCurvature).Default(7);
    c.Property("FillStyle", &TVelCustomRect::FillStyle, &TVelCustomRect::SetFillStyle).Default(TBrushStyle::bsSolid);
    c.Property("FillColor", &TVelCustomRect::FillColor, &TVelCustomRect::SetFillColor)
        .Default(clWhite)
        .StoredIf([](TVelCustomRect& e) { return !e.ParentColor(); });
    c.Property("FillPatternColor", &TVelCustomRect::FillPatternColor, &TVelCustomRect::SetFillPatternColor)
        .Default(clBlack);
    publish::ParentColor(c);
}

TVelCustomRect::TVelCustomRect() {
    SetColor(clWhite);
    SetParentColor(false);
    SetDefaultRect({0, 0, kDefaultSide, kDefaultSide}, true);
}

void TVelCustomRect::SetBorderType(TBorderType type) {
    if (SetAndInvalidate(borderType_, type)) BorderChanged();
}

void TVelCustomRect::SetBorderStyle(TPenStyle style) {
    if (SetAndInvalidate(borderStyle_, style)) BorderChanged();
}

void TVelCustomRect::SetBorderColor(TColor color) {
    if (SetAndInvalidate(borderColor_, color)) BorderChanged();
}

void TVelCustomRect::SetBorderWidth(int width) {
    if (width >= 1) StoreBorderWidth(width);
}

void TVelCustomRect::StoreBorderWidth(int width) {
    if (SetAndInvalidate(borderWidth_, width)) BorderChanged();
}

void TVelCustomRect::SetBorderCurvature(int curvature) {
    if (SetAndInvalidate(borderCurvature_, curvature)) BorderChanged();
}

void TVelCustomRect::SetFillStyle(TBrushStyle style) {
    if (SetAndInvalidate(fillStyle_, style)) FillChanged();
}

void TVelCustomRect::SetFillPatternColor(TColor color) {
    if (SetAndInvalidate(fillPatternColor_, color)) FillChanged();
}

int TVelCustomRect::HitBand() const {
    return OrigSize().ScaleValue(borderWidth_) + kHitBandExtra;
}

bool TVelCustomRect::ContainsPoint(TPoint point) {
    return fillStyle_ != TBrushStyle::bsClear && Inherited::ContainsPoint(point);
}

bool TVelCustomRect::ContainsPointExtra(TPoint point) {
    if (borderStyle_ == TPenStyle::psClear) return false;
    const TRect client = ClientRect();
    return client.Contains(point) && !client.Inflated(-HitBand()).Contains(point);
}

bool TVelCustomRect::IntersectsRect(const TRect& rect) {
    return fillStyle_ != TBrushStyle::bsClear && Inherited::IntersectsRect(rect);
}

bool TVelCustomRect::IntersectsRectExtra(const TRect& rect) {
    if (borderType_ == TBorderType::btNone) return false;
    const TRect local = rect.Moved(-Left(), -Top());
    const TRect c = ClientRect();
    const TRect i = c.Inflated(-HitBand());
    const TRect bands[] = {{c.left, c.top, c.right, i.top},
                           {i.right, c.top, c.right, c.bottom},
                           {c.left, i.bottom, c.right, c.bottom},
                           {c.left, c.top, i.left, c.bottom}};
    return std::any_of(std::begin(bands), std::end(bands), [&](const TRect& band) { return band.Intersects(local); });
}

bool TVelCustomRect::GetParam(std::any& value, TElementParamKinds kind) {
    if (kind == param_kind::kLine) {
        value = TElementLineParams{lineVariant_, borderStyle_, borderWidth_, borderColor_};
        return true;
    }
    if (kind == param_kind::kFill) {
        value = FillParamsOf(*this, fillVariant_);
        return true;
    }
    return Inherited::GetParam(value, kind);
}

bool TVelCustomRect::SetParam(const std::any& value, TElementParamKinds kind) {
    if (kind == param_kind::kLine) {
        return ApplyLineParams(value, [this](const TElementLineParams& line) {
            SetBorderStyle(line.style);
            SetBorderWidth(line.width);
            SetBorderColor(line.color);
        });
    }
    if (kind == param_kind::kFill) return ApplyFillParams(*this, value);
    return Inherited::SetParam(value, kind);
}

void TVelCustomRect::PaintBackground(TCanvas& canvas, TBrushStyle fillStyle, TColor fillColor, TColor patternColor) {
    const TRect client = ClientRect();
    const TCanvas::ClipScope clip{canvas, client};
    if (borderType_ == TBorderType::btFlatRound) {
        const auto diameter = static_cast<float>(OrigSize().ScaleSize(borderCurvature_));
        canvas.IntersectClip(TPath{}.AddRoundRect(ToFloat(client), {diameter, diameter}));
    }
    if (GradientKind() != TGradientKind::gkNone) {
        PaintGradient(canvas);
    } else {
        FillElementRect(canvas, fillStyle, fillColor, client, patternColor);
    }
}

TRect TVelCustomRect::PaintBorder(TCanvas& canvas) {
    TRect rect = ClientRect();
    const int width = OrigSize().ScaleSize(borderWidth_);
    const int diameter = OrigSize().ScaleSize(borderCurvature_);
    if (SmoothEdges()) {
        DrawBorderSmoothInRect(canvas, borderType_, borderStyle_, rect, diameter, borderColor_, width);
    } else {
        DrawBorderInRect(canvas, borderType_, borderStyle_, rect, diameter, borderColor_, width);
    }
    return rect;
}

void TVelCustomRect::Paint(TCanvas& canvas) {
    canvas.font = ScaledFont();
    PaintBackground(canvas, fillStyle_, FillColor(), fillPatternColor_);
    PaintBorder(canvas);
    if (Selected()) DrawAllElementCorners(canvas, *this);
}

// TVelCustomText

VELMORA_DESCRIBE(TVelCustomText) {
    c.Redeclare("BorderType").Default(TBorderType::btNone);
    c.Redeclare("FillStyle").Default(TBrushStyle::bsClear);
    c.Property("Text", &TVelCustomText::Text, &TVelCustomText::SetText);
    c.Property("TextAlignment", &TVelCustomText::TextAlignment, &TVelCustomText::SetTextAlignment)
        .Default(TAlignment::taLeftJustify);
    c.Property("TextLayout", &TVelCustomText::TextLayout, &TVelCustomText::SetTextLayout)
        .Default(TTextLayout::tlCenter);
    c.Property("AutoSize", &TVelCustomText::AutoSize, &TVelCustomText::SetAutoSize).Default(false);
    c.Property("WordWrap", &TVelCustomText::WordWrap, &TVelCustomText::SetWordWrap).Default(true);
}

TVelCustomText::TVelCustomText() {
    TVelCustomRect::SetBorderType(TBorderType::btNone);
    SetFillStyle(TBrushStyle::bsClear);
    SetParentColor(true);
}

void TVelCustomText::SetTextAlignment(TAlignment alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    TextChanged();
}

void TVelCustomText::SetTextLayout(TTextLayout layout) {
    if (layout == layout_) return;
    layout_ = layout;
    TextChanged();
}

void TVelCustomText::SetAutoSize(bool autoSize) {
    if (autoSize == autoSize_) return;
    autoSize_ = autoSize;
    TextChanged();
}

void TVelCustomText::SetWordWrap(bool wrap) {
    if (wrap == wordWrap_) return;
    wordWrap_ = wrap;
    TextChanged();
}

void TVelCustomText::SetBorderType(TBorderType type) {
    if (type == BorderType()) return;
    Inherited::SetBorderType(type);
    TextChanged();
}

void TVelCustomText::SetBorderWidth(int width) {
    if (width == BorderWidth()) return;
    StoreBorderWidth(width);
    TextChanged();
}

TRect TVelCustomText::GetTextRect() const {
    const TRect& orig = OrigSize().OrigRect();
    return TRect::At({}, orig.Size()).Inflated(-(BorderAllowance(BorderType(), BorderWidth()) + 1));
}

void TVelCustomText::BreakText() {
    if (!CanMeasureText()) return;
    if (!wordWrap_ || autoSize_) {
        wordBreak_.Measure(Text(), OrigFont().Data());
    } else {
        wordBreak_.BreakText(Text(), OrigFont().Data(), OrigSize().ScaleRect(GetTextRect()));
    }
}

void TVelCustomText::AdjustAutoSize() {
    if (IsLoading() || IsReading() || !autoSize_ || !CanMeasureText()) return;
    const int allowance = BorderAllowance(BorderType(), BorderWidth());
    TSize size = wordBreak_.LineCount() == 0 ? FontMetrics(ScaledFont()).TextExtent(kAutoSizeSample)
                                             : TSize{wordBreak_.GetTextWidth(), wordBreak_.GetTextHeight()};
    const int quarter = OrigFont().GetQuarter();
    if (quarter == 1 || quarter == 3) size = {size.height, size.width};
    const TRect& orig = OrigSize().OrigRect();
    OrigSize().SetOrigRect(
        {orig.left, orig.top, orig.left + 2 * allowance + size.width + 2, orig.top + 2 * allowance + size.height + 2});
    ApplyScale();
    UpdateGradient();
}

void TVelCustomText::TextChanged() {
    if (IsLoading() || IsReading()) return;
    BreakText();
    AdjustAutoSize();
    Invalidate();
}

void TVelCustomText::Relayout() {
    if (autoSize_) {
        TextChanged();
    } else {
        BreakText();
    }
}

void TVelCustomText::ScaleChanged() {
    wordBreak_.SetScale(GetScale());
    ApplyScaledFont();
    Relayout();
    Inherited::ScaleChanged();
}

void TVelCustomText::SetOrigRect(const TRect& rect) {
    const TRect previous = OrigSize().OrigRect();
    if (rect == previous) return;
    OrigSize().SetOrigRect(rect);
    if (rect.Size() != previous.Size()) Relayout();
    OrigRectChanged();
}

void TVelCustomText::UpdateScale() {
    Relayout();
    Inherited::UpdateScale();
}

void TVelCustomText::OrigFontChanged() {
    Inherited::OrigFontChanged();
    Relayout();
}

void TVelCustomText::Changed() {
    Inherited::Changed();
    TextChanged();
}

void TVelCustomText::Loaded() {
    Inherited::Loaded();
    wordBreak_.SetScale(GetScale());
    TextChanged();
}

bool TVelCustomText::GetParam(std::any& value, TElementParamKinds kind) {
    if (kind == param_kind::kText) {
        value = Text();
        return true;
    }
    if (kind == param_kind::kTextAlignment) {
        value = AlignmentToPlace(alignment_, layout_);
        return true;
    }
    return Inherited::GetParam(value, kind);
}

bool TVelCustomText::SetParam(const std::any& value, TElementParamKinds kind) {
    if (kind == param_kind::kText) {
        const auto* const text = ValueOf<std::string>(value);
        if (text == nullptr) return false;
        SetText(*text);
        return true;
    }
    if (kind == param_kind::kTextAlignment) {
        const auto* const place = ValueOf<TPlace>(value);
        if (place == nullptr) return false;
        TAlignment alignment{};
        TTextLayout layout{};
        PlaceToAlignment(*place, alignment, layout);
        alignment_ = alignment;
        layout_ = layout;
        TextChanged();
        return true;
    }
    return Inherited::SetParam(value, kind);
}

void TVelCustomText::Paint(TCanvas& canvas) {
    canvas.font = ScaledFont();
    PaintBackground(canvas, FillStyle(), FillColor(), FillPatternColor());
    const TRect content = PaintBorder(canvas);
    PaintContent(canvas, content, Text(), OrigFont().Color());
    if (Selected()) DrawAllElementCorners(canvas, *this);
}

void TVelCustomText::PaintContent(TCanvas& canvas, const TRect& rect, const std::string& text, TColor color) {
    const TCanvas::InkScope ink{canvas};
    const TCanvas::ClipScope clip{canvas, rect};
    canvas.font = ScaledFont();
    canvas.font.color = color;
    wordBreak_.DrawText(text, AlignmentToPlace(alignment_, layout_), rect, canvas);
}

}  // namespace velmora
