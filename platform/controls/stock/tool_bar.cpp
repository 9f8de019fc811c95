#include "platform/controls/stock/tool_bar.h"

#include "platform/base/scope_exit.h"
#include "platform/base/sequence.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/graphics/text_block.h"
#include "platform/controls/surface.h"

namespace velmora {
namespace {

using Kind = TToolItem::Kind;

constexpr int kBarMargin = 2;
constexpr int kPadding = 3;
constexpr int kSeparatorWidth = 7;
constexpr int kArrowWidth = 8;
constexpr int kArrowRows = 3;
constexpr int kColorBarHeight = 4;

}  // namespace

VELMORA_DESCRIBE(TToolBar) {}

void TToolBar::Init() {
    Inherited::Init();
    SetColor(clBtnFace);
    SetShowHint(true);
    SetAlign(TAlign::alTop);
    Realign();
}

void TToolBar::SetImages(TImageList* images) {
    if (images_) images_->UnregisterChanges(*this);
    images_ = images;
    if (images_) images_->RegisterChanges(*this, [this] { FontChanged(); });
    FontChanged();
}

void TToolBar::FontChanged() {
    Inherited::FontChanged();
    Realign();
}

// Items

int TToolBar::Add(TToolItem item) {
    const int index = ItemCount();
    slots_.push_back({std::move(item)});
    if (slots_.back().item.kind == Kind::Edit) MakeEdit(index);
    Realign();
    return index;
}

void TToolBar::SetState(int index, const TToolState& state) {
    Slot& slot = slots_.at(index);
    if (state == slot.item.state) return;
    slot.item.state = state;
    SyncEdit(slot);
    InvalidateRect(slot.rect);
    Realign();
}

void TToolBar::UpdateActions() {
    const AlignLock lock{*this};
    for (int index = 0; index < ItemCount(); ++index) {
        const TToolItem& item = slots_[index].item;
        if (!item.onUpdate) continue;
        TToolState state = item.state;
        item.onUpdate(state);
        SetState(index, state);
    }
}

void TToolBar::Activate(int index) {
    const Pin pin{*this};
    UpdateActions();
    const Slot& slot = slots_.at(index);
    if (!slot.item.state.enabled) return;
    if (slot.item.dropDown) {
        ShowPopupMenu(slot.item.dropDown(), ClientToScreen({slot.rect.left, slot.rect.bottom}));
    } else if (slot.item.onClick) {
        slot.item.onClick();
    }
    if (!IsDestroying()) UpdateActions();
}

// Edits

void TToolBar::MakeEdit(int index) {
    Slot& slot = slots_[index];
    slot.edit = New<TCustomEdit>(nullptr);
    slot.edit->SetAutoSize(false);
    slot.edit->SetTabStop(false);
    slot.edit->SetParent(this);
    slot.edit->OnKeyDown = [this, index](TObject&, TKeyEvent& event) { EditKeyDown(index, event); };
    slot.edit->OnExit = [&slot](TObject&) { slot.edit->SetText(slot.item.state.caption); };
    SyncEdit(slot);
}

// What the user is typing is left alone.
void TToolBar::SyncEdit(Slot& slot) {
    if (!slot.edit) return;
    slot.edit->SetEnabled(slot.item.state.enabled);
    slot.edit->SetHint(slot.item.state.hint);
    if (!slot.edit->Modified()) slot.edit->SetText(slot.item.state.caption);
}

void TToolBar::EditKeyDown(int index, TKeyEvent& event) {
    if (event.key != TKey::Return && event.key != TKey::Escape) return;
    const Pin pin{*this};
    event.handled = true;
    Slot& slot = slots_[index];
    if (event.key == TKey::Return) {
        const std::string text = slot.edit->Text();
        const bool accepted = !slot.item.onAccept || slot.item.onAccept(text);
        if (IsDestroying()) return;
        if (!accepted) return slot.edit->SelectAll();
        slot.item.state.caption = text;
    }
    if (Surface() != nullptr)
        Surface()->SetActiveControl(focusOwner_ && focusOwner_->CanFocus() ? focusOwner_ : nullptr);
    UpdateActions();
}

void TToolBar::ActiveControlChanged(TWinControl* active) {
    if (!ContainsControl(active)) focusOwner_ = active;
}

// Layout

int TToolBar::RowHeight() const {
    const int image = images_ ? images_->Height() : TImageList::kDefaultSide;
    return std::max(image, FontMetrics(Font().Data()).height) + 2 * kPadding;
}

int TToolBar::WidthOf(const TToolItem& item) const {
    if (item.kind == Kind::Separator) return kSeparatorWidth;
    if (item.kind == Kind::Edit) return item.editWidth;
    const int text = FontMetrics(Font().Data()).TextWidth(item.state.caption);
    const int image = images_ && item.state.imageIndex >= 0 ? images_->Width() : 0;
    const int gap = text > 0 && image > 0 ? kPadding : 0;
    return 2 * kPadding + image + gap + text + (item.dropDown ? kArrowWidth : 0);
}

void TToolBar::AlignControls(TRect& /*rect*/) {
    std::vector<TRect> rects(slots_.size());
    TPoint next{kBarMargin, kBarMargin};
    const auto place = [&](int index) {
        rects[index] = TRect::At(next, {WidthOf(slots_[index].item), RowHeight()});
        next.x = rects[index].right;
    };
    int separator = kNoItem;
    for (int index = 0; index < ItemCount(); ++index) {
        const TToolItem& item = slots_[index].item;
        if (!item.state.visible) continue;
        if (item.kind == Kind::Separator) {
            separator = index;
            continue;
        }
        const int end = next.x + (separator != kNoItem ? kSeparatorWidth : 0) + WidthOf(item);
        if (next.x > kBarMargin && end > ClientWidth()) next = {kBarMargin, next.y + RowHeight()};
        if (separator != kNoItem && next.x > kBarMargin) place(separator);
        separator = kNoItem;
        place(index);
    }

    for (int index = 0; index < ItemCount(); ++index) {
        Slot& slot = slots_[index];
        SetAndInvalidate(slot.rect, rects[index]);
        if (!slot.edit) continue;
        slot.edit->SetVisible(!slot.rect.Empty());
        slot.edit->SetBounds(slot.rect.Inflated(0, -1));
    }
    SetHeight(next.y + RowHeight() + kBarMargin + 1);
}

// Painting

void TToolBar::Paint(TCanvas& canvas) {
    canvas.FillRect({0, ClientHeight() - 1, ClientWidth(), ClientHeight()}, clBtnShadow);
    for (int index = 0; index < ItemCount(); ++index) {
        if (canvas.IsVisible(slots_[index].rect) && !slots_[index].edit) PaintItem(canvas, index);
    }
}

void TToolBar::PaintItem(TCanvas& canvas, int index) {
    const auto& [item, rect, edit] = slots_[index];
    if (item.kind == Kind::Separator)
        return canvas.FillRect(rect.Centered({1, rect.Height() - 2 * kPadding}), clSilver);

    TToolState state = item.state;
    state.enabled = state.enabled && EnabledWithParents();
    TPartStates look;
    look.Set(TPartState::Checked, state.checked);
    look.Set(TPartState::Hot, state.enabled && hot_ == index);
    look.Set(TPartState::Pressed, pressed_ == index && (hot_ == index || item.dropDown));
    if (!look.Empty()) DrawPart(canvas, TPart::ToolButton, rect, look);

    TRect content = rect.Inflated(-kPadding, 0);
    canvas.font.color = state.enabled ? Font().Color() : clGrayText;
    if (item.dropDown) {
        const TRect arrow{content.right - kArrowWidth + kPadding, content.top, content.right, content.bottom};
        DrawArrow(canvas, arrow, TDirection::Down, canvas.font.color, kArrowRows);
    }
    if (images_ && state.imageIndex >= 0) PaintImage(canvas, content, state);
    DrawText(canvas, content, state.caption, {.layout = TTextLayout::tlCenter});
}

// Takes the picture's room from the content.
void TToolBar::PaintImage(TCanvas& canvas, TRect& content, const TToolState& state) const {
    const TRect picture = TRect::At({content.left, content.Centered(images_->Size()).top}, images_->Size());
    images_->Draw(canvas, picture.TopLeft(), state.imageIndex, state.enabled);
    if (state.enabled) canvas.FillRect(picture.Shrunk({.top = picture.Height() - kColorBarHeight}), state.colorBar);
    content.left = picture.right + kPadding;
}

// The mouse

int TToolBar::ButtonAt(TPoint point) const {
    return IndexWhere(slots_,
                      [&](const Slot& slot) { return slot.item.kind == Kind::Button && slot.rect.Contains(point); });
}

void TToolBar::Mark(int& which, int index) {
    if (which == index) return;
    if (which != kNoItem) InvalidateRect(slots_[which].rect);
    which = index;
    if (which != kNoItem) InvalidateRect(slots_[which].rect);
}

bool TToolBar::GetHint(THintInfo& info) {
    if (const int index = ButtonAt(info.position); index != kNoItem) {
        info.text = GetShortHint(State(index).hint);
        info.cursorRect = ItemRect(index);
    }
    return true;
}

void TToolBar::MouseDown(const TMouseEvent& event) {
    const int index = ButtonAt(event.position);
    if (!event.IsLeft() || index == kNoItem || !State(index).enabled) return Inherited::MouseDown(event);
    Mark(hot_, index);
    Mark(pressed_, index);
    if (!slots_[index].item.dropDown) return;
    SetMouseCapture(false);
    const ScopeExit closed{[this] { Mark(pressed_, kNoItem); }};
    Activate(index);
}

void TToolBar::MouseMove(const TMouseEvent& event) {
    Mark(hot_, ButtonAt(event.position));
    Inherited::MouseMove(event);
}

void TToolBar::MouseUp(const TMouseEvent& event) {
    const int index = pressed_;
    if (!event.IsLeft() || index == kNoItem) return Inherited::MouseUp(event);
    Mark(pressed_, kNoItem);
    if (ButtonAt(event.position) == index) Activate(index);
}

}  // namespace velmora
