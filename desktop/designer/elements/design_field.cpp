#include "desktop/designer/elements/design_field.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "desktop/designer/base/design_utils.h"
#include "desktop/designer/elements/element_roots.h"
#include "desktop/designer/model/run_mode.h"
#include "platform/base/wait_cursor.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/published.h"
#include "platform/controls/surface.h"

namespace velmora {
namespace {

// The half side of the square in which a hint over a polyline stays.
constexpr int kNodeHintReach = 2;

int Snap(int value, int step) {
    const int snapped = value / step * step;
    return value % step > step / 2 ? snapped + step : snapped;
}

void VisitOwned(TComponent& root, const std::function<void(TComponent&)>& visit) {
    for (TComponent* const component : TComponentList{root.Components()}) {
        visit(*component);
        VisitOwned(*component, visit);
    }
}

}  // namespace

TColor GridLineColor(TColor background) {
    constexpr int kRedWeight = 54;
    constexpr int kGreenWeight = 183;
    constexpr int kBlueWeight = 19;
    constexpr int kMiddle = 128;
    constexpr int kSteps = 8;
    constexpr int kLeastShift = 10;
    constexpr int kFlatShift = 15;
    const TRgb rgb = ColorToRGB(background);
    const int lightness = (kRedWeight * rgb.red + kGreenWeight * rgb.green + kBlueWeight * rgb.blue) / 256;
    int shift = (kMiddle - lightness) / kSteps;
    if (shift == 0) {
        shift = kFlatShift;
    } else if (std::abs(shift) < kLeastShift) {
        shift = shift < 0 ? -kLeastShift : kLeastShift;
    }
    return AdjustColorBrightness(RgbColor(rgb.red, rgb.green, rgb.blue), shift);
}

VELMORA_DESCRIBE(TVelDesignField) {
    publish::Color(c).Default(clBtnFace);
    c.Property("GridStepX", &TVelDesignField::GridStepX, &TVelDesignField::SetGridStepX).Default(kDefaultGridStep);
    c.Property("GridStepY", &TVelDesignField::GridStepY, &TVelDesignField::SetGridStepY).Default(kDefaultGridStep);
    c.Property("Options", &TVelDesignField::Options, &TVelDesignField::SetOptions).NoDefault();
    c.Object("OrigFont", [](TVelDesignField& field) -> TElementFontParams& { return field.OrigFont(); });
    publish::ParentColor(c);
    c.Property("ReadOnly", &TVelDesignField::ReadOnly, &TVelDesignField::SetReadOnly).Default(false);
    c.Property("Scale", &TVelDesignField::GetScale, &TVelDesignField::SetScale);
    c.Property("ShowGrid", &TVelDesignField::GetShowGrid, &TVelDesignField::SetShowGrid).Stored(false);
    c.Property("SmoothEdges", &TVelDesignField::SmoothEdges, &TVelDesignField::SetSmoothEdges).Default(true);
    c.Property("SnapToGrid", &TVelDesignField::GetSnapToGrid, &TVelDesignField::SetSnapToGrid).Stored(false);
    publish::Visible(c);
}

TVelDesignField::TVelDesignField() {
    SetControlOption(TControlOption::csAcceptsControls);
    SetControlOption(TControlOption::csOpaque);
    SetColor(clBtnFace);
    SetParentColor(true);
    SetParentFont(false);
    origFont_.OnChange = [this](TObject&) { OrigFontChanged(); };
}

void TVelDesignField::SetOptions(TDesignFieldOptions options) {
    if (options == options_) return;
    options_ = options;
    Invalidate();
    SetModified(true);
}

void TVelDesignField::SetShowGrid(bool show) {
    options_.Set(TDesignFieldOption::dfoShowGrid, show);
    Invalidate();
}

void TVelDesignField::SetSnapToGrid(bool snap) {
    options_.Set(TDesignFieldOption::dfoSnapToGrid, snap);
}

void TVelDesignField::ToggleSnapToGrid() {
    TDesignFieldOptions options = options_;
    options.Set(TDesignFieldOption::dfoSnapToGrid, !GetSnapToGrid());
    SetOptions(options);
}

void TVelDesignField::SetGridStepX(int step) {
    if (step <= 1 || step == gridStepX_) return;
    gridStepX_ = step;
    Invalidate();
}

void TVelDesignField::SetGridStepY(int step) {
    if (step <= 1 || step == gridStepY_) return;
    gridStepY_ = step;
    Invalidate();
}

void TVelDesignField::SetModified(bool value) {
    modified_ = value && !readOnly_;
    if (modified_ && updateCount_ == 0) Fire(OnModified, *this);
}

void TVelDesignField::EndUpdate() {
    if (updateCount_ < 1) return;
    if (--updateCount_ == 0) SetModified(true);
}

void TVelDesignField::SetSmoothEdges(bool smooth) {
    if (smooth == smoothEdges_) return;
    smoothEdges_ = smooth;
    Invalidate();
    TellChildren(&IElementParentNotices::ParentSmoothEdgesChanged);
}

std::string TVelDesignField::UniqueName(std::string_view baseName) {
    return MakeUniqueComponentName(*this, baseName);
}

int TVelDesignField::SnapX(int value) const {
    return Snap(value, gridStepX_);
}

int TVelDesignField::SnapY(int value) const {
    return Snap(value, gridStepY_);
}

TRect TVelDesignField::SnapRectPosition(const TRect& rect) const {
    return TRect::At({SnapX(rect.left), SnapY(rect.top)}, rect.Size());
}

TRect TVelDesignField::SnapRectSize(const TRect& rect, bool addOne) const {
    const int extra = addOne ? 1 : 0;
    return {rect.left, rect.top, rect.left + SnapX(rect.Width()) + extra, rect.top + SnapY(rect.Height()) + extra};
}

void TVelDesignField::SetScale(double value) {
    const double scale = ClampScale(value);
    if (scale == scale_) return;
    scale_ = scale;
    Font().SetData(origFont_.ScaledData(scale_));
    {
        const WaitCursor busy;
        for (TComponent* const component : TComponentList{Components()}) {
            if (auto* const tool = FastCast<IVelScaleTool>(component)) tool->SetScale(scale_);
        }
        for (TComponent* const component : TComponentList{Components()}) {
            if (auto* const tool = FastCast<IVelDockTool>(component)) tool->SetAllDockLinks(false, nullptr);
        }
    }
    Invalidate();
}

void TVelDesignField::Loaded() {
    Inherited::Loaded();
    Font().SetData(origFont_.ScaledData(scale_));
    geometryPending_ = true;
    if (!TOffscreenLoad::Active()) ApplyGeometry();
}

void TVelDesignField::ParentChanged() {
    Inherited::ParentChanged();
    if (Parent() != nullptr) ApplyGeometry();
}

void TVelDesignField::ApplyGeometry() {
    if (!std::exchange(geometryPending_, false)) return;
    VisitOwned(*this, [this](TComponent& component) {
        if (auto* const tool = FastCast<IVelScaleTool>(&component)) {
            tool->UpdateScale();
            tool->SetScale(scale_);
        }
    });
}

void TVelDesignField::OrigFontChanged() {
    if (IsLoading()) return;
    Font().SetData(origFont_.Data());
    Invalidate();
    TellChildren(&IElementParentNotices::ParentOrigFontChanged);
}

void TVelDesignField::ParentFontChanged() {
    Inherited::ParentFontChanged();
    if (ParentFont() && Parent() != nullptr) origFont_.AssignFromFont(&Parent()->Font());
}

void TVelDesignField::TellChildren(void (IElementParentNotices::*notice)()) {
    for (TControl* const child : TControlList{Controls()}) {
        if (auto* const element = FastCast<IElementParentNotices>(child)) (element->*notice)();
    }
}

void TVelDesignField::GetChildren(TComponentList& children, const TComponent* root) {
    if (root == this) {
        for (TComponent* const component : Components()) {
            if (FastCast<TControl>(component) == nullptr && !component->IsSubComponent()) {
                children.push_back(component);
            }
        }
    }
    Inherited::GetChildren(children, root);
}

TKeyWishes TVelDesignField::WantedKeys() const {
    return {TKeyWish::Arrows, TKeyWish::Tab, TKeyWish::ReturnAndEscape};
}

void TVelDesignField::SetFocus() {
    if (!IsDesigning()) return Inherited::SetFocus();
    if (TSurface* const form = Surface()) form->SetFocus();
}

bool TVelDesignField::GetHint(THintInfo& info) {
    if (IsRunTime()) return Inherited::GetHint(info);
    const TControlSearch search{.allowDisabled = true,
                                .skip = [](const TControl& control) { return IsAuxiliaryControl(control); }};
    TControl* const found = ControlAtPos(info.position, search);
    info.text.clear();
    if (found == nullptr || found == this) return true;  // no hint
    info.text = GetElementHintText(*found);
    info.hideTimeout = kElementHintTimeout;
    if (dynamic_cast<IVelNodeTool*>(found) != nullptr) {
        info.cursorRect = TRect::At(info.position, {}).Inflated(kNodeHintReach);
    } else {
        const TPoint origin = found->MapTo(*this, {});
        info.cursorRect = TRect::At(origin, found->BoundsRect().Size());
    }
    return true;
}

void TVelDesignField::PaintGrid(TCanvas& canvas) {
    const TSize cell{RoundOutward(gridStepX_ * scale_), RoundOutward(gridStepY_ * scale_)};
    const TColor background = Color();
    const TPixel line = ToPixel(GridLineColor(background));
    if (!gridCell_ || gridCell_->Size() != cell || gridCellColor_ != background) {
        auto bitmap = std::make_shared<TBitmap>(cell.width, cell.height, background);
        // One column and one row of line a cell: the lattice of full lines at every step.
        for (int y = 0; y < cell.height; ++y) bitmap->SetPixel(0, y, line);
        for (int x = 0; x < cell.width; ++x) bitmap->SetPixel(x, 0, line);
        gridCell_ = std::move(bitmap);
        gridCellColor_ = background;
    }
    const TCanvas::InkScope ink{canvas};
    canvas.brush = TBrush{.color = background, .pattern = gridCell_};
    canvas.FillRect(canvas.ClipRect());
}

void TVelDesignField::Paint(TCanvas& canvas) {
    if (GetShowGrid()) {
        PaintGrid(canvas);
    } else {
        canvas.FillRect(canvas.ClipRect(), Color());
    }
    PaintOverlay(canvas);
}

}  // namespace velmora
