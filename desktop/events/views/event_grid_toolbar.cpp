#include "desktop/events/views/event_grid_toolbar.h"

#include "desktop/events/views/event_grid.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/glyph_strip.h"
#include "platform/controls/surface.h"

namespace velmora {
namespace {

constexpr int kSide = 16;
constexpr int kPictureCount = 36;

}  // namespace

TBitmap EventToolbarPictures() {
    TBitmap strip{kSide * kPictureCount, kSide, clFuchsia};
    GlyphStrip g{strip, kSide};
    g.Frame(kEventRefreshPicture, 3, 3, 12, 12, clGreen);
    g.Box(kEventRefreshPicture, 10, 1, 14, 4, clFuchsia);
    g.Line(kEventRefreshPicture, 10, 1, 13, 4, clGreen);
    g.Box(kEventLockPicture, 3, 7, 12, 14, TColor{0x00A0C0});
    g.Frame(kEventLockPicture, 3, 7, 12, 14, clBlack);
    g.Frame(kEventLockPicture, 5, 2, 10, 7, clBlack);
    for (int y = 2; y <= 8; ++y) g.Box(kEventFilterPicture, y - 1, y, 16 - y, y, clNavy);
    g.Box(kEventFilterPicture, 7, 9, 8, 14, clNavy);
    for (const int picture : {kEventAllPicture, kEventAlarmsPicture, kEventUnackedPicture}) {
        for (int y = 3; y <= 12; y += 3) g.Box(picture, 2, y, 13, y + 1, clGray);
    }
    g.Box(kEventAlarmsPicture, 2, 6, 13, 7, clRed);
    g.Box(kEventUnackedPicture, 2, 6, 13, 7, clRed);
    g.Box(kEventUnackedPicture, 2, 12, 13, 13, clRed);
    g.Line(kEventAckPicture, 2, 8, 6, 12, clGreen);
    g.Line(kEventAckPicture, 6, 12, 13, 3, clGreen);
    g.Frame(kEventDatePicture, 2, 3, 13, 13, clBlack);
    g.Box(kEventDatePicture, 2, 3, 13, 5, clRed);
    for (int y = 7; y <= 11; y += 2) g.Box(kEventDatePicture, 4, y, 11, y, clGray);
    g.Arrow(kEventStartPicture, true, true, clNavy);
    g.Arrow(kEventBackPicture, true, false, clNavy);
    g.Arrow(kEventForwardPicture, false, false, clNavy);
    g.Arrow(kEventEndPicture, false, true, clNavy);
    return strip.WithColorKey(clFuchsia);
}

VELMORA_DESCRIBE(TEventGridToolbar) {
    c.Property("AutoHide", &TEventGridToolbar::AutoHide, &TEventGridToolbar::SetAutoHide).Default(true);
    for (const char* name : {"Left", "Top", "Width", "Height", "Name"}) c.Redeclare(name).Stored(false);
}

TEventGridToolbar::TEventGridToolbar() = default;
TEventGridToolbar::~TEventGridToolbar() = default;

void TEventGridToolbar::Init() {
    Inherited::Init();
    SetColor(clBtnFace);
    SetAlign(TAlign::alTop);
    InitToolbar();
}

void TEventGridToolbar::InitToolbar() {
    images_ = std::make_unique<TImageList>();
    images_->Add(EventToolbarPictures());
    SetImages(images_.get());
}

TEventGrid* TEventGridToolbar::Grid() const {
    return dynamic_cast<TEventGrid*>(Parent());
}

void TEventGridToolbar::SetAutoHide(bool autoHide) {
    if (autoHide == autoHide_) return;
    autoHide_ = autoHide;
    UpdateActions();
}

void TEventGridToolbar::Loaded() {
    Inherited::Loaded();
    if (autoHide_ && Parent() != nullptr && Parent()->TabOrder() != 0) Hide();
}

void TEventGridToolbar::UpdateActions() {
    TEventGrid* const grid = Grid();
    if (grid == nullptr) return Inherited::UpdateActions();
    bool show = true;
    if (autoHide_ && !IsDesigning() && grid->Surface() != nullptr) {
        const TWinControl* const active = grid->Surface()->ActiveControl();
        show = active == grid || (active != nullptr && grid->ContainsControl(active));
    }
    SetVisible(show);
    Inherited::UpdateActions();
}

}  // namespace velmora
