#include "desktop/iec/fbd/line_elements.h"

#include "desktop/designer/base/design_utils.h"
#include "desktop/iec/fbd/fbd_container.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/components/class_builder.h"

namespace velmora {
namespace {

// Half the side of the square in which a crossing is hit, unscaled.
constexpr int kCrossReach = 5;

}  // namespace

// TIecLineElement

VELMORA_DESCRIBE(TIecLineElement) {
    for (const std::string_view name : {"FillColor", "FillStyle", "ParentColor", "GradientKind", "GradientColor1",
                                        "GradientColor2", "DockColor", "DockedColor", "OrigFont", "UseParentFont"}) {
        c.Redeclare(name).Stored(false);
    }
}

TIecLineElement::TIecLineElement() {
    SetVisible(false);
}

// Hidden while the constructors set it up, so that no change asks for a repaint.
void TIecLineElement::Init() {
    Inherited::Init();
    SetVisible(true);
}

TPoint TIecLineElement::GetVertex(int index, bool absolute) {
    if (index < 0 || index >= GetNodeCount()) throw EListError{Format("Недопустимый индекс (%d)"_cp, index)};
    const TPoint node = Points()[index];
    return absolute ? node + OrigSize().OrigRect().TopLeft() : node;
}

TPoint TIecLineElement::GetDockPoint(int dockIndex) {
    const TPoint origin = OrigSize().OrigRect().TopLeft();
    if (Points().empty() || (dockIndex != 1 && dockIndex != 2)) return origin;
    return (dockIndex == 1 ? Points().front() : Points().back()) + origin;
}

void TIecLineElement::CreateDocks() {
    ClearDocks();
    if (GetNodeCount() < MinNodeCount()) return;
    AddDock(TDockKind::Single);
    AddDock(TDockKind::Single);
}

void TIecLineElement::FollowDock(TVelCustomDock& dock) {
    for (int position = 0; position < GetDockCount(); ++position) {
        TVelCustomDock* const end = GetDock(position);
        if (end == nullptr || end->IndexOfLink(&dock.Owner(), dock.Index()) < 0) continue;
        const TPoint shift = dock.GetPosition() - end->GetPosition();
        SetNode(position == 0 ? 0 : GetNodeCount() - 1, shift.x, shift.y);
    }
}

TElementParamKinds TIecLineElement::GetParamKinds() {
    return param_kind::kInsertNode | param_kind::kContinueLine;
}

// TIecLineCrossElement

VELMORA_DESCRIBE(TIecLineCrossElement) {
    for (const std::string_view name :
         {"BorderType", "BorderStyle", "BorderColor", "BorderWidth", "BorderCurvature", "FillStyle", "FillColor",
          "FillPatternColor", "ParentColor", "GradientKind", "GradientColor1", "GradientColor2", "ShowDocks",
          "DockColor", "DockedColor", "OrigFont", "UseParentFont"}) {
        c.Redeclare(name).Stored(false);
    }
    c.Property("CrossColor", &TIecLineCrossElement::CrossColor, &TIecLineCrossElement::SetCrossColor).Default(clBlack);
}

TIecLineCrossElement::TIecLineCrossElement() {
    SetVisible(false);
    SetBorderStyle(TPenStyle::psClear);
    SetFillStyle(TBrushStyle::bsClear);
    SetUseParentFont(false);
    SetParentColor(false);
    const TRect made{0, 0, kMadeSide, kMadeSide};
    SetDefaultRect(made, true);
}

void TIecLineCrossElement::Init() {
    Inherited::Init();
    SetVisible(true);
}

TPoint TIecLineCrossElement::Centre() const {
    const TRect& rect = OrigSize().OrigRect();
    return {rect.left + rect.Width() / 2, rect.top + rect.Height() / 2};
}

void TIecLineCrossElement::SetOrigRect(const TRect& rect) {
    const TRect placed = TRect::At(rect.TopLeft(), {kPlacedSide, kPlacedSide});
    if (placed == OrigSize().OrigRect()) return;
    Inherited::SetOrigRect(placed);
}

void TIecLineCrossElement::MoveTo(TPoint centre) {
    const TRect& rect = OrigSize().OrigRect();
    SetOrigRect(TRect::At({centre.x - rect.Width() / 2, centre.y - rect.Height() / 2}, rect.Size()));
}

void TIecLineCrossElement::ResolveLink(const TControl* element) {
    link_ = ResolveLinkAt(element, Centre(), element == this);
}

TPoint TIecLineCrossElement::GetDockPoint(int /*dockIndex*/) {
    return Centre();
}

void TIecLineCrossElement::CreateDocks() {
    ClearDocks();
    AddDock(TDockKind::Multiple);
}

TRect TIecLineCrossElement::HitRect() const {
    const TRect& rect = OrigSize().OrigRect();
    const TRect square{rect.Width() / 2 - kCrossReach, rect.Height() / 2 - kCrossReach, rect.Width() / 2 + kCrossReach,
                       rect.Height() / 2 + kCrossReach};
    return OrigSize().ScaleRect(square);
}

bool TIecLineCrossElement::DockAt(TPoint point, bool mode) {
    const TRect hit = HitRect();
    return mode && TRect::At(BoundsRect().TopLeft() + hit.TopLeft(), hit.Size()).Contains(point);
}

bool TIecLineCrossElement::ContainsPoint(TPoint point) {
    return HitRect().Contains(point);
}

// The rectangle is the diagram's, as a rubber band gives it.
bool TIecLineCrossElement::IntersectsRect(const TRect& rect) {
    return HitRect().Moved(Left(), Top()).Intersects(rect);
}

// TIecTextElement

VELMORA_DESCRIBE(TIecTextElement) {
    for (const std::string_view name : {"BorderCurvature", "FillPatternColor", "GradientKind", "GradientColor1",
                                        "GradientColor2", "ShowDocks", "DockColor", "DockedColor"}) {
        c.Redeclare(name).Stored(false);
    }
}

TIecTextElement::TIecTextElement() {
    SetVisible(false);
    lineVariant_ = 7;
    fillVariant_ = 7;
    SetText("Введите текст комментария здесь"_cp);
    SetDefaultRect({0, 0, 101, 31}, true);
}

void TIecTextElement::Init() {
    Inherited::Init();
    SetVisible(true);
}

TElementParamKinds TIecTextElement::GetParamKinds() {
    return param_kind::kText | param_kind::kTextAlignment | param_kind::kLine | param_kind::kFill | param_kind::kFont;
}

void TIecTextElement::AddHint(TStringList& lines) {
    lines.Add("Текст: "_cp + Name());
}

}  // namespace velmora
