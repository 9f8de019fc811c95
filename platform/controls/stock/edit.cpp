#include "platform/controls/stock/edit.h"

#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/graphics/text_block.h"
#include "platform/controls/popup_menu.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/controls/surface.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr TSize kDefaultSize{121, 21};
constexpr int kTextMargin = 2;
constexpr char kPasswordMark = '*';

TMenuItems EditingMenu(TCustomEdit& edit) {
    const auto item = [alive = Ref{&edit}](const char* caption, auto command, bool enabled) {
        const auto run = [alive, command] {
            if (alive) std::invoke(command, *alive);
        };
        return TMenuItem{.caption = caption, .onClick = run, .enabled = enabled};
    };
    const bool writable = !edit.ReadOnly();
    const bool copyable = edit.Selection().length > 0 && !edit.Password();
    return {item("&Отменить"_cp, &TCustomEdit::Undo, writable && edit.CanUndo()),
            TMenuItem::Separator(),
            item("&Вырезать"_cp, &TCustomEdit::CutToClipboard, writable && copyable),
            item("&Копировать"_cp, &TCustomEdit::CopyToClipboard, copyable),
            item("Вст&авить"_cp, &TCustomEdit::PasteFromClipboard, writable && Clipboard().HasText()),
            TMenuItem::Separator(),
            item("Выделить в&се"_cp, &TCustomEdit::SelectAll, !edit.Text().empty())};
}

}  // namespace

VELMORA_DESCRIBE(TCustomEdit) {}

void TCustomEdit::Init() {
    Inherited::Init();
    SetSize(kDefaultSize);
    SetBorderStyle(TBorderStyle::bsSingle);
    SetParentColor(false);
    SetTabStop(true);
    SetCursor(TCursor::crIBeam);
}

void TCustomEdit::Done() {
    peer_.reset();
    Inherited::Done();
}

void TCustomEdit::Loaded() {
    Inherited::Loaded();
    AdjustHeight();
}

// The text

void TCustomEdit::SetText(std::string_view text) {
    modified_ = false;
    if (text == Text()) return;
    selection_ = {};
    if (peer_) peer_->SetText(text);
    Inherited::SetText(text);
}

void TCustomEdit::TextEdited(std::string_view text) {
    if (text == Text()) return;
    const Pin pin{*this};
    modified_ = true;
    Inherited::SetText(text);
}

void TCustomEdit::TextChanged() {
    Inherited::TextChanged();
    if (!IsLoading()) Change();
}

TTextSelection TCustomEdit::Selection() const {
    const TTextSelection raw = peer_ ? peer_->Selection() : selection_;
    const int size = static_cast<int>(Text().size());
    const int start = std::clamp(raw.start, 0, size);
    return {start, std::clamp(raw.length, 0, size - start)};
}

void TCustomEdit::Select(TTextSelection selection) {
    const int size = static_cast<int>(Text().size());
    selection_.start = std::clamp(selection.start, 0, size);
    selection_.length = std::clamp(selection.length, 0, size - selection_.start);
    if (peer_) peer_->Select(selection_);
}

std::string TCustomEdit::SelText() const {
    return Text().substr(Selection().start, Selection().length);
}

void TCustomEdit::SetSelText(std::string_view text) {
    if (peer_) return peer_->ReplaceSelection(text);
    const auto [start, length] = Selection();
    std::string edited = std::string{Text()}.replace(start, length, text);
    if (maxLength_ > 0 && std::ssize(edited) > maxLength_) edited.resize(maxLength_);
    selection_ = {start + static_cast<int>(text.size()), 0};
    TextEdited(edited);
}

void TCustomEdit::CopyToClipboard() const {
    if (Selection().length > 0 && !password_) Clipboard().SetText(SelText());
}

void TCustomEdit::CutToClipboard() {
    CopyToClipboard();
    if (!readOnly_) SetSelText({});
}

void TCustomEdit::PasteFromClipboard() {
    if (!readOnly_ && Clipboard().HasText()) SetSelText(Clipboard().Text());
}

void TCustomEdit::Undo() {
    if (peer_) peer_->Undo();
}

// Size and look

void TCustomEdit::SetMultiLine(bool multiLine) {
    if (!SetAndInvalidate(multiLine_, multiLine)) return;
    const bool hadPeer = peer_ != nullptr;
    KeepPeer(false);
    KeepPeer(hadPeer);
    AdjustHeight();
}

void TCustomEdit::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    AdjustHeight();
}

void TCustomEdit::FrameChanged() {
    Inherited::FrameChanged();
    AdjustHeight();
}

void TCustomEdit::FontChanged() {
    Inherited::FontChanged();
    AdjustHeight();
}

void TCustomEdit::AdjustHeight() {
    if (!autoSize_ || multiLine_ || IsLoading() || !CanMeasureText()) return;
    const int frame = ClientInsets().top + ClientInsets().bottom;
    SetHeight(FontMetrics(Font().Data()).height + (frame > 0 ? frame + 2 * kTextMargin : 0));
}

void TCustomEdit::Paint(TCanvas& canvas) {
    if (!EnabledWithParents()) canvas.font.color = clGrayText;
    const TTextFormat format{.alignment = alignment_,
                             .layout = multiLine_ ? TTextLayout::tlTop : TTextLayout::tlCenter,
                             .multiLine = multiLine_,
                             .wordWrap = multiLine_ && wordWrap_};
    const std::string shown = password_ ? std::string(Text().size(), kPasswordMark) : Text();
    DrawText(canvas, TextArea().Inflated(-kTextMargin, 0), shown, format);
}

// Input

void TCustomEdit::DoEnter() {
    if (autoSelect_ && !multiLine_) SelectAll();
    Inherited::DoEnter();
}

void TCustomEdit::ActiveControlChanged(TWinControl* active) {
    KeepPeer(active == this && !IsDesigning());
}

void TCustomEdit::SyncPeer() {
    if (peer_) peer_->Sync();
}

void TCustomEdit::KeepPeer(bool wanted) {
    if (wanted == (peer_ != nullptr)) return;
    selection_ = Selection();
    peer_.reset();
    if (!wanted || Surface() == nullptr || Surface()->Host() == nullptr) return;
    peer_ = Surface()->Host()->CreateEditPeer(*this);
    peer_->Sync();
    peer_->SetText(Text());
    peer_->Select(selection_);
}

TKeyWishes TCustomEdit::WantedKeys() const {
    TKeyWishes wishes{TKeyWish::Arrows};
    wishes.Set(TKeyWish::ReturnAndEscape, multiLine_);
    return wishes;
}

void TCustomEdit::MouseDown(const TMouseEvent& event) {
    if (!Focused()) {
        SetFocus();
        if (peer_ && event.IsLeft()) peer_->PlaceCaret(ClientToScreen(event.position));
    }
    if (!IsDestroying()) Inherited::MouseDown(event);
}

bool TCustomEdit::ContextPopup(std::optional<TPoint> position) {
    if (!Inherited::ContextPopup(position))
        ShowPopupMenu(EditingMenu(*this), ClientToScreen(position.value_or(TPoint{})));
    return true;
}

}  // namespace velmora
