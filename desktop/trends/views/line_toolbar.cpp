#include "desktop/trends/views/line_toolbar.h"

#include <array>
#include <cmath>

#include "desktop/trends/views/line_trends.h"
#include "desktop/trends/views/trend_legend.h"
#include "desktop/trends/views/trend_settings.h"
#include "platform/base/number_text.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/graphics/glyph_strip.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/controls/surface.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr int kSide = 16;
constexpr int kPictureCount = 48;
constexpr int kPaletteColumns = 5;
constexpr int kSampleWidth = 80;
constexpr int kSampleMarkerSize = 8;

// The pictures the items use, by their place in the strip.
enum Picture : int {
    kRefreshPicture = 18,
    kLockPicture = 19,
    kAddPicture = 24,
    kDeletePicture = 25,
    kDatePicture = 26,
    kStartPicture = 27,
    kBackPicture = 28,
    kForwardPicture = 31,
    kEndPicture = 32,
    kZoomInPicture = 33,
    kZoomOutPicture = 34,
    kMoreColorsPicture = 37,
    kLineColorPicture = 38,
    kMarkerColorPicture = 39,
    kLineWidthPicture = 40,
    kMarkerTypePicture = 42,
    kMarkerSizePicture = 43,
    kExactPicture = 44,
    kLinearPicture = 45,
    kScalePicture = 47,
};

constexpr std::array<TColor, 25> kPalette{
    TColor{0x0000FF}, TColor{0x0080FF}, TColor{0x008000}, TColor{0xFFFF00}, TColor{0xFF0000},
    TColor{0xFF00FF}, TColor{0x800080}, TColor{0x000080}, TColor{0x8000FF}, TColor{0x008080},
    TColor{0x808000}, TColor{0xFF8060}, TColor{0x800000}, TColor{0x000060}, TColor{0x006060},
    TColor{0x004080}, TColor{0x606000}, TColor{0x600000}, TColor{0x600060}, TColor{0x808080},
    TColor{0x00FF00}, TColor{0x00FFFF}, TColor{0xC0C0C0}, TColor{0x000000}, TColor{0xFFFFFF},
};

}  // namespace

std::span<const TColor> TrendPaletteColors() {
    return kPalette;
}

TBitmap TrendToolbarPictures() {
    TBitmap strip{kSide * kPictureCount, kSide, clFuchsia};
    GlyphStrip g{strip, kSide};
    // The commands of archive trends.
    g.Frame(kRefreshPicture, 3, 3, 12, 12, clGreen);
    g.Box(kRefreshPicture, 10, 1, 14, 4, clFuchsia);
    g.Line(kRefreshPicture, 10, 1, 13, 4, clGreen);
    g.Frame(kDatePicture, 2, 3, 13, 13, clBlack);
    g.Box(kDatePicture, 2, 3, 13, 5, clRed);
    for (int y = 7; y <= 11; y += 2) g.Box(kDatePicture, 4, y, 11, y, clGray);
    g.Arrow(kStartPicture, true, true, clNavy);
    g.Arrow(kBackPicture, true, false, clNavy);
    g.Arrow(kForwardPicture, false, false, clNavy);
    g.Arrow(kEndPicture, false, true, clNavy);
    g.Box(kLockPicture, 3, 7, 12, 14, TColor{0x00A0C0});
    g.Frame(kLockPicture, 3, 7, 12, 14, clBlack);
    g.Frame(kLockPicture, 5, 2, 10, 7, clBlack);
    g.Box(kAddPicture, 7, 3, 8, 12, clGreen);
    g.Box(kAddPicture, 3, 7, 12, 8, clGreen);
    g.Line(kDeletePicture, 3, 3, 12, 12, clRed);
    g.Line(kDeletePicture, 12, 3, 3, 12, clRed);
    for (const int picture : {kZoomInPicture, kZoomOutPicture}) {
        g.Frame(picture, 2, 2, 10, 10, clBlack);
        g.Line(picture, 10, 10, 14, 14, clBlack);
        g.Box(picture, 4, 6, 8, 6, clBlack);
    }
    g.Box(kZoomInPicture, 6, 4, 6, 8, clBlack);
    g.Box(kMoreColorsPicture, 2, 2, 7, 7, clRed);
    g.Box(kMoreColorsPicture, 8, 2, 13, 7, clLime);
    g.Box(kMoreColorsPicture, 2, 8, 7, 13, clBlue);
    g.Box(kMoreColorsPicture, 8, 8, 13, 13, clYellow);
    g.Line(kLineColorPicture, 2, 10, 13, 3, clBlack);
    g.Line(kLineColorPicture, 2, 11, 13, 4, clBlack);
    g.Box(kMarkerColorPicture, 4, 3, 11, 10, clWhite);
    g.Frame(kMarkerColorPicture, 4, 3, 11, 10, clBlack);
    g.Box(kLineWidthPicture, 2, 3, 13, 3, clBlack);
    g.Box(kLineWidthPicture, 2, 6, 13, 7, clBlack);
    g.Box(kLineWidthPicture, 2, 10, 13, 12, clBlack);
    g.Frame(kMarkerTypePicture, 2, 4, 7, 9, clBlack);
    g.Line(kMarkerTypePicture, 9, 4, 14, 9, clBlack);
    g.Line(kMarkerTypePicture, 14, 4, 9, 9, clBlack);
    g.Frame(kMarkerSizePicture, 2, 8, 5, 11, clBlack);
    g.Frame(kMarkerSizePicture, 7, 3, 14, 11, clBlack);
    g.Box(kExactPicture, 1, 11, 6, 11, clNavy);
    g.Box(kExactPicture, 6, 4, 6, 11, clNavy);
    g.Box(kExactPicture, 6, 4, 14, 4, clNavy);
    g.Line(kLinearPicture, 1, 12, 14, 3, clNavy);
    g.Box(kScalePicture, 5, 1, 5, 14, clBlack);
    for (int y = 2; y <= 14; y += 4) g.Box(kScalePicture, 6, y, 9, y, clBlack);
    return strip.WithColorKey(clFuchsia);
}

VELMORA_DESCRIBE(TLineTrendToolbar) {
    c.Property("AutoHide", &TLineTrendToolbar::AutoHide, &TLineTrendToolbar::SetAutoHide).Default(true);
    c.Property("Buttons", &TLineTrendToolbar::Buttons, &TLineTrendToolbar::SetButtons).Default(kAllTrendButtons);
    for (const char* name : {"Left", "Top", "Width", "Height"}) c.Redeclare(name).Stored(false);
}

TLineTrendToolbar::TLineTrendToolbar() = default;

void TLineTrendToolbar::Init() {
    Inherited::Init();
    SetColor(clBtnFace);
    SetAlign(TAlign::alTop);
    InitToolbar();
}

TLineTrendView* TLineTrendToolbar::View() const {
    return dynamic_cast<TLineTrendView*>(Parent());
}

TTrendViewChannel* TLineTrendToolbar::SelectedChannel() const {
    TLineTrendView* const view = View();
    if (view == nullptr || view->Channels().Count() == 0 || view->Legend() == nullptr) return nullptr;
    const TTrendLegend2& legend = *view->Legend();
    const int row = legend.CursorCell().Row;
    if (!legend.CursorSelected() || row < 0 || row >= view->Channels().Count()) return nullptr;
    return &view->Channels()[row];
}

int TLineTrendToolbar::AddItem(TToolItem item, std::optional<TLineTrendButton> group) {
    const int index = Add(std::move(item));
    entries_.push_back({index, group});
    return index;
}

void TLineTrendToolbar::InitToolbar() {
    images_ = std::make_unique<TImageList>();
    images_->Add(TrendToolbarPictures());
    SetImages(images_.get());
    AddLeadingItems();
    using enum TLineTrendButton;
    const auto withChannel = [this](TToolState& state) { state.enabled = SelectedChannel() != nullptr; };
    const auto button = [](int picture, std::string_view hint) {
        return TToolState{.hint = std::string{hint}, .imageIndex = picture};
    };

    AddItem({.state = button(kAddPicture, "Добавить канал"_cp)}, std::nullopt);
    AddItem({.state = button(kDeletePicture, "Удалить выделенный канал"_cp), .onUpdate = withChannel}, std::nullopt);
    AddSeparator();
    AddItem({.state = button(kLockPicture, "Заблокировать обновление тренда"_cp),
             .onUpdate =
                 [this](TToolState& state) {
                     state.checked = View() != nullptr && View()->LockState() != TTrendLock::Live;
                 },
             .onClick = [this] { ToggleLock(); }},
            tbLock);
    AddSeparator();
    AddItem({.state = button(kZoomInPicture, "Увеличить масштаб"_cp),
             .onUpdate =
                 [this](TToolState& state) { state.enabled = View() != nullptr && View()->Zoom() < View()->ZoomMax(); },
             .onClick =
                 [this] {
                     if (View() != nullptr) View()->ZoomIn();
                 }},
            tbZoom);
    AddItem({.state = button(kZoomOutPicture, "Уменьшить масштаб"_cp),
             .onUpdate =
                 [this](TToolState& state) { state.enabled = View() != nullptr && View()->ZoomMin() < View()->Zoom(); },
             .onClick =
                 [this] {
                     if (View() != nullptr) View()->ZoomOut();
                 }},
            tbZoom);
    AddSeparator();
    AddItem({.state = button(kScalePicture, "Диапазон шкалы значений"_cp), .dropDown = [this] { return ScaleMenu(); }},
            tbScale);
    AddSeparator();
    AddItem({.state = button(kLineColorPicture, "Цвет линии"_cp),
             .onUpdate =
                 [this](TToolState& state) {
                     const TTrendViewChannel* const channel = SelectedChannel();
                     state.enabled = channel != nullptr;
                     state.colorBar = channel != nullptr ? channel->Color() : clNone;
                 },
             .dropDown = [this] { return ColorMenu(false); }},
            tbLineColor);
    AddItem({.state = button(kLineWidthPicture, "Толщина линии"_cp),
             .onUpdate = withChannel,
             .dropDown = [this] { return WidthMenu(); }},
            tbLineWidth);
    AddItem({.state = button(kMarkerTypePicture, "Тип маркера"_cp),
             .onUpdate = withChannel,
             .dropDown = [this] { return MarkerTypeMenu(); }},
            tbMarkerType);
    AddItem({.state = button(kMarkerSizePicture, "Размер маркера"_cp),
             .onUpdate = withChannel,
             .dropDown = [this] { return MarkerSizeMenu(); }},
            tbMarkerSize);
    AddItem({.state = button(kMarkerColorPicture, "Цвет маркера"_cp),
             .onUpdate =
                 [this](TToolState& state) {
                     const TTrendViewChannel* const channel = SelectedChannel();
                     state.enabled = channel != nullptr;
                     state.colorBar = channel != nullptr ? channel->MarkerFillColor() : clNone;
                 },
             .dropDown = [this] { return ColorMenu(true); }},
            tbMarkerColor);
    AddSeparator();
    const auto interpolation = [this](TChannelInterpolation value) {
        return TToolItem{.state = {},
                         .onUpdate =
                             [this, value](TToolState& state) {
                                 const TTrendViewChannel* const channel = SelectedChannel();
                                 state.enabled = channel != nullptr;
                                 state.checked = channel != nullptr && channel->Interpolation() == value;
                             },
                         .onClick =
                             [this, value] {
                                 if (TTrendViewChannel* const channel = SelectedChannel())
                                     channel->SetInterpolation(value);
                             }};
    };
    TToolItem exact = interpolation(TChannelInterpolation::ciNone);
    exact.state = button(kExactPicture, "Точный график"_cp);
    AddItem(std::move(exact), tbInterpolation);
    TToolItem linear = interpolation(TChannelInterpolation::ciLine);
    linear.state = button(kLinearPicture, "Линейная интерполяция"_cp);
    AddItem(std::move(linear), tbInterpolation);
    AddSeparator();
    AddItem({.kind = TToolItem::Kind::Label, .state = {.caption = " Шкала: "_cp}, .onUpdate = withChannel}, tbMinMax);
    const auto limitEdit = [this](bool maximum) {
        return TToolItem{.kind = TToolItem::Kind::Edit,
                         .state = {.hint = maximum ? "Пользовательский максимум"_cp : "Пользовательский минимум"_cp},
                         .onUpdate =
                             [this, maximum](TToolState& state) {
                                 const TTrendViewChannel* const channel = SelectedChannel();
                                 state.enabled = channel != nullptr;
                                 state.caption = channel == nullptr
                                                     ? std::string{}
                                                     : FloatToStr(maximum ? channel->ScaleMax() : channel->ScaleMin());
                             },
                         .onAccept = [this, maximum](std::string_view text) { return AcceptLimit(text, maximum); }};
    };
    AddItem(limitEdit(false), tbMinMax);
    AddItem({.kind = TToolItem::Kind::Label, .state = {.caption = ":"}, .onUpdate = withChannel}, tbMinMax);
    AddItem(limitEdit(true), tbMinMax);
    ApplyButtons();
}

void TLineTrendToolbar::ApplyButtons() {
    for (const Entry& entry : entries_) {
        TToolState state = State(entry.index);
        state.visible = entry.group.has_value() && buttons_.Has(*entry.group);
        SetState(entry.index, state);
    }
}

void TLineTrendToolbar::SetButtons(TLineTrendButtons buttons) {
    if (buttons == buttons_) return;
    buttons_ = buttons;
    ApplyButtons();
}

void TLineTrendToolbar::SetAutoHide(bool autoHide) {
    if (autoHide == autoHide_) return;
    autoHide_ = autoHide;
    UpdateActions();
}

void TLineTrendToolbar::Loaded() {
    Inherited::Loaded();
    if (autoHide_ && Parent() != nullptr && Parent()->TabOrder() != 0) Hide();
}

void TLineTrendToolbar::UpdateActions() {
    TLineTrendView* const view = View();
    if (view == nullptr) return;
    bool show = true;
    if (autoHide_ && !IsDesigning() && view->LockState() != TTrendLock::User && view->Surface() != nullptr) {
        const TWinControl* const active = view->Surface()->ActiveControl();
        const auto inside = [&](const TControl* part) {
            return part != nullptr && active != nullptr && (active == part || part->ContainsControl(active));
        };
        show = inside(view->TrendField()) || inside(view->ValueScale()) || inside(view->Legend()) || inside(this);
    }
    SetVisible(show);
    Inherited::UpdateActions();
}

void TLineTrendToolbar::ToggleLock() {
    TLineTrendView* const view = View();
    if (view == nullptr) return;
    view->SetLockState(view->LockState() != TTrendLock::Live ? TTrendLock::Live : TTrendLock::User);
    if (view->TrendField() != nullptr && view->TrendField()->CanFocus()) view->TrendField()->SetFocus();
}

bool TLineTrendToolbar::AcceptLimit(std::string_view text, bool maximum) {
    const std::optional<double> value = TryStrToFloat(text);
    if (!value) return false;
    TTrendViewChannel* const channel = SelectedChannel();
    if (channel == nullptr) return true;
    maximum ? channel->SetUserMax(*value) : channel->SetUserMin(*value);
    View()->SetScaleMode(TTrendScaleMode::tsmUser);
    return true;
}

TMenuItems TLineTrendToolbar::ScaleMenu() {
    TMenuItems items;
    TLineTrendView* const view = View();
    const auto entry = [&](std::string_view caption, TTrendScaleMode mode) {
        items.push_back({.caption = std::string{caption},
                         .onClick =
                             [this, mode] {
                                 if (View() != nullptr) View()->SetScaleMode(mode);
                             },
                         .kind = TMenuItem::Kind::Radio,
                         .checked = view != nullptr && view->ScaleMode() == mode});
    };
    entry("Технические единицы"_cp, TTrendScaleMode::tsmTE);
    entry("Автоматический выбор"_cp, TTrendScaleMode::tsmAuto);
    entry("Пользовательский диапазон"_cp, TTrendScaleMode::tsmUser);
    return items;
}

TMenuItems TLineTrendToolbar::ColorMenu(bool marker) {
    TTrendViewChannel* const channel = SelectedChannel();
    if (channel == nullptr) return {};
    const TColor current = marker ? channel->MarkerFillColor() : channel->Color();
    const auto set = [this, marker](TColor color) {
        if (TTrendViewChannel* const selected = SelectedChannel()) {
            marker ? selected->SetMarkerFillColor(color) : selected->SetColor(color);
        }
    };
    TMenuItems items;
    items.push_back({.caption = marker ? "Цвет маркера"_cp : "Цвет линии"_cp, .kind = TMenuItem::Kind::Heading});
    items.push_back({.grid = ColorPalette({kPalette.begin(), kPalette.end()}, kPaletteColumns, current, set)});
    items.push_back(TMenuItem::Separator());
    items.push_back({.caption = "Другие цвета..."_cp,
                     .onClick =
                         [current, set] {
                             TColor color = current;
                             if (ChooseColor(color)) set(color);
                         },
                     .image = images_->Image(kMoreColorsPicture)});
    return items;
}

void TLineTrendToolbar::AskNumber(std::string_view caption, std::string_view prompt, const std::function<int()>& get,
                                  const std::function<void(int)>& set) {
    std::string text = std::to_string(get());
    if (!Dialogs().InputQuery(caption, prompt, text)) return;
    if (const std::optional<std::int32_t> value = TryStrToInt(text)) set(*value);
}

namespace {

TBitmap SamplePicture(const std::function<void(TCanvas&, const TRect&)>& draw) {
    TBitmap picture{kSampleWidth, kSide, clWhite};
    TBitmapCanvas canvas{picture};
    draw(canvas, picture.Rect());
    return picture;
}

}  // namespace

TMenuItems TLineTrendToolbar::WidthMenu() {
    TTrendViewChannel* const channel = SelectedChannel();
    if (channel == nullptr) return {};
    TMenuItems items;
    items.push_back({.caption = "Толщина линии"_cp, .kind = TMenuItem::Kind::Heading});
    TStringList widths;
    FillLineWidths(widths);
    for (int i = 0; i < widths.Count(); ++i) {
        const int width = LineWidthOfIndex(i);
        items.push_back({.caption = widths[i],
                         .onClick =
                             [this, width] {
                                 if (TTrendViewChannel* const selected = SelectedChannel())
                                     selected->SetLineWidth(width);
                             },
                         .kind = TMenuItem::Kind::Radio,
                         .checked = i == IndexOfLineWidth(channel->LineWidth()),
                         .image = SamplePicture(
                             [&](TCanvas& canvas, const TRect& rect) { DrawLineSample(canvas, rect, width, ""); })});
    }
    items.push_back(TMenuItem::Separator());
    items.push_back({.caption = "Другая толщина..."_cp,
                     .onClick =
                         [this] {
                             AskNumber(
                                 "Толщина"_cp, "Толщина линии:"_cp,
                                 [this] { return SelectedChannel() ? SelectedChannel()->LineWidth() : 1; },
                                 [this](int width) {
                                     if (SelectedChannel()) SelectedChannel()->SetLineWidth(width);
                                 });
                         },
                     .image = images_->Image(kLineWidthPicture)});
    return items;
}

TMenuItems TLineTrendToolbar::MarkerTypeMenu() {
    TTrendViewChannel* const channel = SelectedChannel();
    if (channel == nullptr) return {};
    TMenuItems items;
    items.push_back({.caption = "Тип маркера"_cp, .kind = TMenuItem::Kind::Heading});
    TStringList types;
    FillMarkerTypes(types, false);
    for (int i = 0; i < types.Count(); ++i) {
        const TChannelMarkerType type = MarkerTypeOfIndex(i + 1);
        items.push_back({.caption = types[i],
                         .onClick =
                             [this, type] {
                                 if (TTrendViewChannel* const selected = SelectedChannel())
                                     selected->SetMarkerType(type);
                             },
                         .kind = TMenuItem::Kind::Radio,
                         .checked = i == IndexOfMarkerType(channel->MarkerType()) - 1,
                         .image = SamplePicture([&](TCanvas& canvas, const TRect& rect) {
                             DrawMarkerSample(canvas, rect, type, "", kSampleMarkerSize);
                         })});
    }
    items.push_back(TMenuItem::Separator());
    items.push_back({.caption = "Нет маркера"_cp,
                     .onClick =
                         [this] {
                             if (TTrendViewChannel* const selected = SelectedChannel()) {
                                 selected->SetMarkerType(TChannelMarkerType::mtNone);
                             }
                         },
                     .kind = TMenuItem::Kind::Check,
                     .checked = channel->MarkerType() == TChannelMarkerType::mtNone});
    return items;
}

TMenuItems TLineTrendToolbar::MarkerSizeMenu() {
    TTrendViewChannel* const channel = SelectedChannel();
    const TChannelMarkerType type = channel == nullptr ? TChannelMarkerType::mtNone : channel->MarkerType();
    TMenuItems items;
    items.push_back({.caption = "Размер маркера"_cp, .kind = TMenuItem::Kind::Heading});
    TStringList sizes;
    FillMarkerSizes(sizes);
    for (int i = 0; i < sizes.Count(); ++i) {
        const int size = MarkerSizeOfIndex(i);
        items.push_back({.caption = sizes[i],
                         .onClick =
                             [this, size] {
                                 if (TTrendViewChannel* const selected = SelectedChannel())
                                     selected->SetMarkerSize(size);
                             },
                         .kind = TMenuItem::Kind::Radio,
                         .checked = channel != nullptr && i == IndexOfMarkerSize(channel->MarkerSize()),
                         .image = SamplePicture([&](TCanvas& canvas, const TRect& rect) {
                             DrawMarkerSample(canvas, rect, type, "", size);
                         })});
    }
    items.push_back(TMenuItem::Separator());
    items.push_back({.caption = "Другой размер..."_cp,
                     .onClick =
                         [this] {
                             AskNumber(
                                 "Размер"_cp, "Размер маркера:"_cp,
                                 [this] { return SelectedChannel() ? SelectedChannel()->MarkerSize() : 5; },
                                 [this](int size) {
                                     if (SelectedChannel()) SelectedChannel()->SetMarkerSize(size);
                                 });
                         },
                     .image = images_->Image(kMarkerSizePicture)});
    return items;
}

}  // namespace velmora
