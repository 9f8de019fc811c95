#include "desktop/mimic/controls/buttons.h"

#include "desktop/designer/base/design_utils.h"
#include "desktop/mimic/actions/action_item.h"
#include "desktop/mimic/controls/executor_binding.h"
#include "desktop/mimic/elements/context_menu.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/scheme/scheme.h"
#include "platform/base/string_list.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/published.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr int kContentInset = 5;

bool Runs(const TVelCustomEventExecutor* executor) {
    return executor != nullptr && !executor->Disabled();
}

}  // namespace

int TurnAngle(int angle) {
    if (angle >= 360) return angle % 360;
    if (angle <= -360) return -((-angle) % 360);
    return angle;
}

bool ButtonAllowsActionType(TActionType type) {
    using enum TActionType;
    constexpr TActionTypes kAllowed{atSendValue,   atSendStatus, atGotoScheme, atShowSchemePopup, atShowSchemeModal,
                                    atCloseScheme, atPassword,   atUserLogon,  atUserLogoff,      atConfirmation,
                                    atPrintScheme, atExit,       atRunProgram, atOpenFile};
    return kAllowed.Has(type);
}

std::string_view ButtonDownCaption() {
    return "Нажатие кнопки"_cp;
}

std::string_view ButtonUpCaption() {
    return "Отжатие кнопки"_cp;
}

VELMORA_DESCRIBE(TMsButtonClickEvent) {}
VELMORA_DESCRIBE(TMsSpeedButtonDownEvent) {}
VELMORA_DESCRIBE(TMsSpeedButtonUpEvent) {}
VELMORA_DESCRIBE(TMsSpeedButtonDownExecItem) {}

void TMsSpeedButtonDownExecItem::SetOwner(TComponent* owner) {
    if (owner == nullptr || dynamic_cast<TMsSpeedButton*>(owner) != nullptr) Inherited::SetOwner(owner);
}

// TButtonPicture

TPictureItem* TButtonPicture::Acquire(const TComponent& element, const TImageParam& image, bool grey) {
    if (picture_ || image.ImageId() <= 0) return picture_.Get();
    TCustomScheme* const scheme = FindOwnerScheme(&element);
    if (scheme == nullptr || scheme->ImageStore() == nullptr) return nullptr;
    picture_ = scheme->ImageStore()->GetPicture(image.ImageId(), image.Angle(), grey, image.MirrorV(), image.MirrorH());
    return picture_.Get();
}

void TButtonPicture::Release() {
    TPictureItem* const picture = picture_.Get();
    if (picture == nullptr) return;
    picture_ = nullptr;
    if (auto* const item = dynamic_cast<TImageStoreItem*>(picture->Owner())) item->ReleaseVariant(*picture);
}

// TMsCustomButton

template <class T>
void DescribeButton(ClassBuilder<T>& c) {
    c.Property("Caption", &T::Text, [](T& e, const std::string& text) { e.SetText(text); });
    c.Property("Enabled", &T::Enabled, &T::SetEnabled).Default(true);
    c.Property("Flat", &T::Flat, &T::SetFlat).Default(false);
    c.Property("ImageId", &T::ImageId, &T::SetImageId).Default(0);
    c.Object("Image", &T::Image, &T::SetImage);
    c.Property("Layout", &T::Layout, &T::SetLayout).Default(TButtonLayout::blGlyphLeft);
    c.Object("OrigFont", [](T& e) -> TElementFontParams& { return e.OrigFont(); }).StoredIf([](T& e) {
        return !e.UseParentFont();
    });
    c.Property("ShowAccelChar", &T::ShowAccelChar, &T::SetShowAccelChar).Default(true);
    c.Property("Spacing", &T::Spacing, &T::SetSpacing).Default(4);
    c.Redeclare("TabStop").Default(true);
    c.Property("UseParentFont", &T::UseParentFont, &T::SetUseParentFont).Default(true);
    c.Property("WordWrap", &T::WordWrap, &T::SetWordWrap).Default(true);
}

VELMORA_DESCRIBE(TMsCustomButton) {}

TMsCustomButton::TMsCustomButton() : image_{NewOwned<TImageParam>()} {
    image_->OnChange = [this](TObject&) {
        if (IsLoading()) return;
        ReleasePictures();
        UpdateLayout();
        Invalidate();
    };
    SetWordWrap(true);
    SetShowAccelChar(true);
    SetUseParentFont(true);
    SetTabStop(true);
}

void TMsCustomButton::Init() {
    Inherited::Init();
    SetDefaultRect(TRect::At({Left(), Top()}, {80, 30}), true);
}

void TMsCustomButton::InitNewElement() {
    SetText("Кнопка"_cp);
}

TMsButtonClickEvent& TMsCustomButton::GetClickEvent() {
    if (!click_) click_ = NewNamedExecutor<TMsButtonClickEvent>(this);
    return *click_;
}

void TMsCustomButton::SetDefault(bool value) {
    default_ = value;
    Invalidate();
}

void TMsCustomButton::SetFlat(bool value) {
    if (value == flat_) return;
    flat_ = value;
    UpdateLayout();
    Invalidate();
}

void TMsCustomButton::SetLayout(TButtonLayout layout) {
    if (layout == layout_) return;
    layout_ = layout;
    UpdateLayout();
    Invalidate();
}

void TMsCustomButton::SetSpacing(int spacing) {
    if (spacing == spacing_) return;
    spacing_ = spacing;
    UpdateLayout();
    Invalidate();
}

void TMsCustomButton::ChangeState(std::uint8_t state) {
    if (state == state_) return;
    state_ = state;
    Invalidate();
}

void TMsCustomButton::ReleasePictures() {
    picture_.Release();
}

void TMsCustomButton::SetEnabled(bool enabled) {
    const bool was = Enabled();
    Inherited::SetEnabled(enabled);
    // A disabled button shows its pictures grey.
    if (was != Enabled()) ReleasePictures();
}

bool TMsCustomButton::HasImage() {
    return picture_.Acquire(*this, *image_, !Enabled()) != nullptr;
}

TSize TMsCustomButton::PictureSize(TImageParam& image, TButtonPicture& picture) {
    TPictureItem* const item = picture.Acquire(*this, image, !Enabled());
    return item != nullptr ? item->Picture().Size() : TSize{};
}

TSize TMsCustomButton::GetImageSize(bool& available) {
    available = HasImage();
    return PictureSize(*image_, picture_);
}

TRect TMsCustomButton::GetContentRect() {
    const TRect rect = TRect::At({}, GetOrigRect().Size());
    return {rect.left + kContentInset, rect.top + kContentInset, rect.right - kContentInset,
            rect.bottom - kContentInset};
}

void TMsCustomButton::UpdateLayout() {
    const TRect content = GetContentRect();
    bool available = false;
    const TSize size = GetImageSize(available);
    TRect picture{};
    TRect text = content;
    if (available) {
        const int w = size.width;
        const int h = size.height;
        const int middleTop = content.top + content.Height() / 2 - h / 2;
        const int middleLeft = content.left + content.Width() / 2 - w / 2;
        switch (layout_) {
            case TButtonLayout::blGlyphLeft:
                picture = TRect::At({content.left, middleTop}, {w, h});
                text.left = std::min(content.right, content.left + w + spacing_);
                break;
            case TButtonLayout::blGlyphRight:
                picture = {content.right - w, middleTop, content.right, middleTop + h};
                text.right = std::max(content.left, content.right - (w + spacing_));
                break;
            case TButtonLayout::blGlyphTop:
                picture = TRect::At({middleLeft, content.top}, {w, h});
                text.top = std::min(content.bottom, content.top + h + spacing_);
                break;
            case TButtonLayout::blGlyphBottom:
                picture = {middleLeft, content.bottom - h, middleLeft + w, content.bottom};
                text.bottom = std::max(content.top, content.bottom - (h + spacing_));
                break;
        }
    }
    imageRect_ = OrigSize().ScaleRect(picture);
    scaledTextRect_ = OrigSize().ScaleRect(text);
    origTextRect_ = text;
    UpdateTextLayout();
}

void TMsCustomButton::ScaleHook() {
    UpdateLayout();
}

void TMsCustomButton::Loaded() {
    Inherited::Loaded();
    UpdateLayout();
}

void TMsCustomButton::SetImageStore(TImageStore* /*store*/) {
    ReleasePictures();
    UpdateLayout();
    Invalidate();
}

void TMsCustomButton::Flip(TFlipType flip) {
    if (flip == TFlipType::fHorz) image_->SetMirrorH(!image_->MirrorH());
    if (flip == TFlipType::fVert) image_->SetMirrorV(!image_->MirrorV());
}

void TMsCustomButton::Rotate(TRotateType rotate) {
    if (rotate == TRotateType::rClockWise) image_->SetAngle(TurnAngle(image_->Angle() + 90));
    if (rotate == TRotateType::rCounterClockWise) image_->SetAngle(TurnAngle(image_->Angle() - 90));
}

bool TMsCustomButton::GetParam(std::any& value, TElementParamKinds kind) {
    if (kind == param_kind::kImage) {
        value = image_->ImageId();
        return true;
    }
    return Inherited::GetParam(value, kind);
}

bool TMsCustomButton::SetParam(const std::any& value, TElementParamKinds kind) {
    if (kind == param_kind::kImage) {
        const auto* const id = std::any_cast<std::int32_t>(&value);
        if (id == nullptr) return false;
        SetImageId(*id);
        return true;
    }
    return Inherited::SetParam(value, kind);
}

std::string_view TMsCustomButton::Caption() const {
    return "Кнопка"_cp;
}

std::string_view TMsCustomButton::BlockedText() const {
    return "Кнопка \"%s\" БЛОКИРОВАНА"_cp;
}

std::string_view TMsCustomButton::ClickText() const {
    return "Кнопка \"%s\" ЩЕЛЧОК"_cp;
}

void TMsCustomButton::AddHint(TStringList& lines) {
    if (!IsDesignTime()) return;
    AddElementHint(lines, *this, ContextMenu(), Caption());
    if (auto* const latching = dynamic_cast<TMsSpeedButton*>(this)) {
        AddConditionHint(lines, &latching->DownConditions(), true);
    }
    AddConditionHint(lines, &EnableConditions(), true);
    std::vector<TVelCustomEventExecutor*> executors;
    if (click_) executors.push_back(click_.Get());
    if (auto* const latching = dynamic_cast<TMsSpeedButton*>(this)) {
        executors.push_back(latching->DownEvent());
        executors.push_back(latching->UpEvent());
    }
    for (TVelCustomEventExecutor* const executor : executors) {
        if (executor != nullptr) AddEventExecutorHint(lines, executor, true);
    }
}

void TMsCustomButton::VarDeleted(std::string_view name) {
    Inherited::VarDeleted(name);
    if (click_) click_->VarDeleted(name);
}

void TMsCustomButton::VarsDeleted(const TStringList& names) {
    Inherited::VarsDeleted(names);
    if (click_) click_->VarsDeleted(names);
}

void TMsCustomButton::VarRenamed(std::string_view oldName, std::string_view newName) {
    Inherited::VarRenamed(oldName, newName);
    if (click_) click_->VarRenamed(oldName, newName);
}

void TMsCustomButton::RemapObjectIds(TMediaKind kind, const TStringList& map) {
    if (kind == TMediaKind::Image) SetImageId(RemapId(ImageId(), map));
}

void TMsCustomButton::GetEventExecutors(std::vector<TVelCustomEventExecutor*>& executors) {
    executors.push_back(&GetClickEvent());
}

TVelCustomEventExecutor* TMsCustomButton::GetEventExecutor(std::uint8_t eventKind) {
    return eventKind == static_cast<std::uint8_t>(TElementEventType::Click) ? &GetClickEvent() : nullptr;
}

std::vector<TVelCustomEventExecutor*> TMsCustomButton::PreparedExecutors() {
    return {&GetClickEvent()};
}

bool TMsCustomButton::PrepareConditions() {
    EnableConditions().Prepare();
    return EnableConditions().ConfigError() && EnableConditions().DisableOwnerOnConfigError();
}

void TMsCustomButton::Prepare() {
    // Run again after each change of the configuration: everything is worked out afresh.
    SetDisabledByConfig(true);
    TCustomScheme* const scheme = FindOwnerScheme(this);
    if (!IsRunTime() || scheme == nullptr) return;
    bool blocked = PrepareConditions();
    bool acting = false;
    for (TVelCustomEventExecutor* const executor : PreparedExecutors()) {
        executor->Prepare();
        blocked = blocked || executor->DisabledByConfig();
        acting = acting || (Runs(executor) && executor->GetActionCount() > 0);
    }
    SetDisabledByConfig(blocked);
    SetEnabled(!blocked);
    if (blocked) {
        SetCursor(TCursor::crDefault);
        scheme->LogWarningFmt(BlockedText(), GetNamePath());
        return;
    }
    SetCursor(acting || HasUsableMenu(ContextMenu()) ? TCursor::crHandPoint : TCursor::crDefault);
}

void TMsCustomButton::UpdateEnabled() {
    if (DisabledByConfig()) return;
    std::vector<TVelCustomEventExecutor*> executors;
    GetEventExecutors(executors);
    for (TVelCustomEventExecutor* const executor : executors) {
        if (Runs(executor) && executor->DisablesOwner()) {
            SetEnabled(false);
            return;
        }
    }
    // A broken enable condition counts as enabled.
    SetEnabled(EnableConditions().ConfigError() || EnableConditions().IsEnabled());
}

bool TMsCustomButton::Acts() const {
    // Nothing runs from a disabled button, whatever the input came from.
    return FindOwnerScheme(this) != nullptr && Enabled() && !DisabledByConfig();
}

void TMsCustomButton::DoClick() {
    TCustomScheme* const scheme = FindOwnerScheme(this);
    if (!Acts() || !Runs(click_.Get())) return;
    scheme->LogTraceFmt(ClickText(), GetNamePath());
    click_->Execute();
}

void TMsCustomButton::ClickAtCentre() {
    SetLastClickPoint(ClientToScreen({Width() / 2, Height() / 2}));
    DoClick();
}

bool TMsCustomButton::Over(TPoint point) const {
    return TRect::At({}, BoundsRect().Size()).Contains(point);
}

void TMsCustomButton::DoAccelerator() {
    if (CanFocus()) SetFocus();
    ClickAtCentre();
}

void TMsCustomButton::FocusChanged(bool focused) {
    Inherited::FocusChanged(focused);
    TComponent* const root =
        FindOwnerScheme(this) != nullptr ? static_cast<TComponent*>(FindOwnerScheme(this)) : Owner();
    if (root == nullptr) return;
    const bool takes = focused && takesDefaultOnFocus_;
    if (!focused && !takesDefaultOnFocus_) return;
    for (int index = 0; index < root->ComponentCount(); ++index) {
        auto* const button = dynamic_cast<TMsCustomButton*>(root->Components()[index]);
        if (button == nullptr) continue;
        const bool active = takes ? button == this : button->default_;
        if (active != button->activeDefault_) {
            button->activeDefault_ = active;
            button->Invalidate();
        }
    }
}

bool TMsCustomButton::DialogKey(const TKeyEvent& event) {
    const bool plain =
        !event.shift.Has(TShift::ssShift) && !event.shift.Has(TShift::ssCtrl) && !event.shift.Has(TShift::ssAlt);
    const bool wanted = (event.key == TKey::Return && activeDefault_) || (event.key == TKey::Escape && cancel_);
    if (!plain || !wanted || !CanFocus() || event.repeat) return Inherited::DialogKey(event);
    ClickAtCentre();
    return true;
}

// A press that lost its capture or focus ends without a click.
void TMsCustomButton::CaptureLost() {
    Inherited::CaptureLost();
    if (state_ == kPressed) ChangeState(RestingState());
}

void TMsCustomButton::SetFocused(bool focused) {
    Inherited::SetFocused(focused);
    if (!focused && state_ == kPressed) ChangeState(RestingState());
}

void TMsCustomButton::RunMouseDown(const TMouseEvent& event) {
    // The press that opened the context menu does not also push the button.
    const bool menuShown = TakePopupShown();
    if (Over(event.position) && event.IsLeft() && !event.IsDouble() && !menuShown) {
        state_ = kPressed;
        if (CanFocus()) SetFocus();
        Invalidate();
    }
}

void TMsCustomButton::RunMouseMove(const TMouseEvent& event) {
    const bool over = Over(event.position);
    ChangeState(MouseCapture() ? (over ? kPressed : kHot) : (over ? kHot : kNormal));
}

void TMsCustomButton::RunMouseLeave() {
    state_ = MouseCapture() ? kHot : kNormal;
    Invalidate();
}

void TMsCustomButton::RunMouseUp(const TMouseEvent& event) {
    const bool over = Over(event.position);
    if (!over || !event.IsLeft() || event.IsDouble()) {
        state_ = kNormal;
    } else if (state_ == kPressed) {
        // The click leaves the button as if the pointer had gone: a new window may come over it.
        RunMouseLeave();
        state_ = kPressed;
        SetLastClickPoint(ClientToScreen(event.position));
        DoClick();
    } else {
        state_ = kHot;
    }
    Invalidate();
}

void TMsCustomButton::RunKeyDown(TKeyEvent& event) {
    if (FindOwnerScheme(this) == nullptr) return;
    switch (event.key) {
        case TKey::Return:
            event.handled = true;
            if (!event.repeat) ClickAtCentre();
            break;
        case TKey::Escape:
            event.handled = true;
            if (cancel_ && !event.repeat) ClickAtCentre();
            break;
        case TKey::Space:
            event.handled = true;
            ChangeState(kPressed);
            break;
        default: break;
    }
}

void TMsCustomButton::RunKeyUp(TKeyEvent& event) {
    if (FindOwnerScheme(this) == nullptr || event.key != TKey::Space) return;
    event.handled = true;
    if (state_ != kPressed) return;
    state_ = kNormal;
    ClickAtCentre();
    Invalidate();
}

bool TMsCustomButton::Shifted() const {
    return (state_ == kPressed || state_ == kDown) && (flat_ || !UseThemes());
}

TPartStates TMsCustomButton::ThemedStates() const {
    TPartStates states;
    if (!Enabled()) {
        states.Include(TPartState::Disabled);
        return states;
    }
    if (state_ == kHot) states.Include(TPartState::Hot);
    if (state_ == kPressed || state_ == kDown) states.Include(flat_ ? TPartState::Checked : TPartState::Pressed);
    if (state_ == kNormal && !flat_ && activeDefault_) states.Include(TPartState::Default);
    return states;
}

void TMsCustomButton::PaintBackground(TCanvas& canvas) {
    const TRect client = ClientRect();
    canvas.FillRect(client, Color());
    const bool pushed = state_ == kPressed || state_ == kDown;
    if (UseThemes()) {
        DrawPart(canvas, flat_ ? TPart::ToolButton : TPart::PushButton, client, ThemedStates(), TLook::Themed);
    } else if (flat_) {
        if (pushed || (Hover() && Enabled()) || IsDesigning()) {
            DrawEdge(canvas, client, pushed ? TEdge::SunkenOuter : TEdge::RaisedInner);
        }
    } else {
        TPartStates states;
        if (pushed) states.Include(TPartState::Pressed);
        DrawPart(canvas, TPart::PushButton, client, states, TLook::Classic);
    }
}

void TMsCustomButton::PaintPicture(TCanvas& canvas, TImageParam& image, TButtonPicture& picture) {
    TPictureItem* const item = imageRect_.Empty() ? nullptr : picture.Acquire(*this, image, !Enabled());
    if (item == nullptr) return;
    const TRect target = Shifted() ? imageRect_.Moved({1, 1}) : imageRect_;
    canvas.StretchDraw(target, item->Picture());
}

void TMsCustomButton::PaintImage(TCanvas& canvas) {
    PaintPicture(canvas, *image_, picture_);
}

void TMsCustomButton::PaintText(TCanvas& canvas) {
    if (scaledTextRect_.Empty()) return;
    const TRect rect = Shifted() ? scaledTextRect_.Moved({1, 1}) : scaledTextRect_;
    if (!Enabled()) canvas.font.color = clGrayText;
    const TPlace place = layout_ == TButtonLayout::blGlyphTop      ? TPlace::pTopCenter
                         : layout_ == TButtonLayout::blGlyphBottom ? TPlace::pBottomCenter
                                                                   : TPlace::pCenter;
    canvas.IntersectClip(rect);
    CaptionLayout().DrawText(ShownText(), place, rect, canvas);
}

void TMsCustomButton::PaintFocus(TCanvas& canvas) {
    if (!Focused() || IsDesigning()) return;
    TRect client = ClientRect();
    client = {client.left + 4, client.top + 4, client.right - 4, client.bottom - 4};
    canvas.DrawFocusRect(Shifted() ? client.Moved({1, 1}) : client);
}

void TMsCustomButton::GetChildren(TComponentList& children, const TComponent* root) {
    Inherited::GetChildren(children, root);
    children.push_back(&GetClickEvent());
}

void TMsCustomButton::Notification(TComponent& component, TOperation operation) {
    Inherited::Notification(component, operation);
    BindExecutor<TMsButtonClickEvent>(click_, *this, component, operation);
}

// TMsButton

VELMORA_DESCRIBE(TMsButton) {
    DescribeButton(c);
    c.Property("Cancel", &TMsButton::Cancel, &TMsButton::SetCancel).Default(false);
    c.Property("Default", &TMsButton::Default, &TMsButton::SetDefault).Default(false);
}

TElementParamKinds TMsButton::GetParamKinds() {
    return param_kind::kText | param_kind::kFont | param_kind::kImage | param_kind::kEnabledCondition;
}

TElementParamKinds TMsButton::GetParamKinds2() {
    return param_kind::kText;
}

// TMsSpeedButton

VELMORA_DESCRIBE(TMsSpeedButton) {
    using T = TMsSpeedButton;
    DescribeButton(c);
    c.Property("AllowAllUp", &T::AllowAllUp, &T::SetAllowAllUp).Default(false);
    c.Property("Down", &T::Down, &T::SetDown).Default(false);
    c.Object("DownConditions", &T::DownConditions, &T::SetDownConditions);
    c.Property("DownImageId", &T::DownImageId, &T::SetDownImageId).Default(0);
    c.Object("DownImage", &T::DownImage, &T::SetDownImage);
    c.Property("DownText", &T::DownText, &T::SetDownText);
    c.Property("GroupIndex", &T::GroupIndex, &T::SetGroupIndex).Default(0);
}

TMsSpeedButton::TMsSpeedButton() : downImage_{NewOwned<TImageParam>()} {
    downImage_->OnChange = [this](TObject&) {
        if (IsLoading()) return;
        downPicture_.Release();
        UpdateLayout();
        Invalidate();
    };
    downConditions_.SetOwner(this);
    takesDefaultOnFocus_ = true;
}

TMsSpeedButtonDownEvent& TMsSpeedButton::GetDownEvent() {
    if (!downEvent_) downEvent_ = NewNamedExecutor<TMsSpeedButtonDownEvent>(this);
    return *downEvent_;
}

TMsSpeedButtonUpEvent& TMsSpeedButton::GetUpEvent() {
    if (!upEvent_) upEvent_ = NewNamedExecutor<TMsSpeedButtonUpEvent>(this);
    return *upEvent_;
}

std::vector<TMsSpeedButton*> TMsSpeedButton::Group() {
    std::vector<TMsSpeedButton*> group;
    if (Parent() == nullptr || groupIndex_ == 0) return group;
    for (int index = 0; index < Parent()->ControlCount(); ++index) {
        auto* const button = dynamic_cast<TMsSpeedButton*>(Parent()->Controls()[index]);
        if (button != nullptr && button != this && button->groupIndex_ == groupIndex_) group.push_back(button);
    }
    return group;
}

void TMsSpeedButton::SetGroupIndex(int index) {
    if (index < 0 || index == groupIndex_) return;
    groupIndex_ = index;
    for (TMsSpeedButton* const button : Group()) {
        button->allowAllUp_ = allowAllUp_;
        button->Invalidate();
    }
    Invalidate();
}

void TMsSpeedButton::SetAllowAllUp(bool allow) {
    for (TMsSpeedButton* const button : Group()) button->allowAllUp_ = allow;
    allowAllUp_ = allow;
    Invalidate();
}

void TMsSpeedButton::SetDown(bool down) {
    const bool changed = down != down_;
    down_ = down;
    ChangeState(down ? kDown : kNormal);
    if (changed && !downText_.empty()) UpdateLayout();
    Invalidate();
}

void TMsSpeedButton::SetDownText(std::string_view text) {
    downText_ = text;
    if (down_) UpdateLayout();
    Invalidate();
}

std::string TMsSpeedButton::ShownText() const {
    return down_ && !downText_.empty() ? downText_ : Text();
}

bool TMsSpeedButton::HasImage() {
    const bool normal = Inherited::HasImage();
    return downPicture_.Acquire(*this, *downImage_, !Enabled()) != nullptr || normal;
}

TSize TMsSpeedButton::GetImageSize(bool& available) {
    available = HasImage();
    const TSize normal = PictureSize(Image(), PictureOf());
    const TSize down = PictureSize(*downImage_, downPicture_);
    return {std::max(normal.width, down.width), std::max(normal.height, down.height)};
}

void TMsSpeedButton::PaintImage(TCanvas& canvas) {
    if (down_) {
        PaintPicture(canvas, *downImage_, downPicture_);
    } else {
        Inherited::PaintImage(canvas);
    }
}

void TMsSpeedButton::ReleasePictures() {
    Inherited::ReleasePictures();
    downPicture_.Release();
}

void TMsSpeedButton::Toggle() {
    if (!Acts()) return;
    if (groupIndex_ != 0 && !down_) {
        for (TMsSpeedButton* const button : Group()) {
            if (button->down_) button->Release();
        }
        Press();
    } else if (groupIndex_ != 0) {
        if (allowAllUp_) Release();
    } else if (down_) {
        Release();
    } else {
        Press();
    }
}

void TMsSpeedButton::Press() {
    TCustomScheme* const scheme = FindOwnerScheme(this);
    if (!Acts() || down_ || !Runs(downEvent_.Get())) return;
    scheme->LogTraceFmt("Кнопка \"%s\" НАЖАТА"_cp, GetNamePath());
    downEvent_->Execute();
    Invalidate();
}

// Also for a button of the group that its enable condition turns off: pressing another one lets it go. A blocked
// one sends nothing.
void TMsSpeedButton::Release() {
    TCustomScheme* const scheme = FindOwnerScheme(this);
    if (scheme == nullptr || DisabledByConfig() || !down_ || !Runs(upEvent_.Get())) return;
    scheme->LogTraceFmt("Кнопка \"%s\" ОТПУЩЕНА"_cp, GetNamePath());
    down_ = false;
    ChangeState(kNormal);
    UpdateLayout();
    upEvent_->Execute();
    Invalidate();
}

void TMsSpeedButton::RunMouseLeave() {
    ChangeState(down_ ? kDown : (MouseCapture() ? kHot : kNormal));
}

void TMsSpeedButton::RunMouseMove(const TMouseEvent& event) {
    const bool over = Over(event.position);
    ChangeState(MouseCapture() ? (over ? kPressed : (down_ ? kDown : kHot))
                               : (down_ ? kDown : (over ? kHot : kNormal)));
}

void TMsSpeedButton::RunMouseUp(const TMouseEvent& event) {
    if (!Over(event.position)) {
        ChangeState(RestingState());
    } else if (DrawState() == kPressed && event.IsLeft() && !event.IsDouble()) {
        RunMouseLeave();
        SetLastClickPoint(ClientToScreen(event.position));
        DoClick();
        Toggle();
        ChangeState(RestingState());
    }
    Invalidate();
}

void TMsSpeedButton::RunKeyDown(TKeyEvent& event) {
    if (FindOwnerScheme(this) == nullptr) return;
    if (event.key == TKey::Return) {
        event.handled = true;
        if (event.repeat) return;
        ClickAtCentre();
        Toggle();
    } else {
        Inherited::RunKeyDown(event);
    }
}

void TMsSpeedButton::RunKeyUp(TKeyEvent& event) {
    if (FindOwnerScheme(this) == nullptr || event.key != TKey::Space) return;
    event.handled = true;
    if (DrawState() != kPressed) return;
    ClickAtCentre();
    // Space never toggles a grouped button that must keep one down.
    if (groupIndex_ == 0 || allowAllUp_) Toggle();
    ChangeState(RestingState());
    Invalidate();
}

bool TMsSpeedButton::GetParam(std::any& value, TElementParamKinds kind) {
    if (kind == param_kind::kPressedImage) {
        value = downImage_->ImageId();
        return true;
    }
    if (kind == param_kind::kPressedCondition) {
        value = static_cast<TVelCustomGetStateExecItem*>(&downConditions_);
        return true;
    }
    return Inherited::GetParam(value, kind);
}

bool TMsSpeedButton::SetParam(const std::any& value, TElementParamKinds kind) {
    if (kind == param_kind::kPressedImage) {
        const auto* const id = std::any_cast<std::int32_t>(&value);
        if (id == nullptr) return false;
        SetDownImageId(*id);
        return true;
    }
    return Inherited::SetParam(value, kind);
}

std::string_view TMsSpeedButton::Caption() const {
    return "Кнопка с фиксацией"_cp;
}

void TMsSpeedButton::AddHint(TStringList& lines) {
    Inherited::AddHint(lines);
}

void TMsSpeedButton::VarDeleted(std::string_view name) {
    Inherited::VarDeleted(name);
    downConditions_.VarDeleted(name);
    if (downEvent_) downEvent_->VarDeleted(name);
    if (upEvent_) upEvent_->VarDeleted(name);
}

void TMsSpeedButton::VarsDeleted(const TStringList& names) {
    Inherited::VarsDeleted(names);
    downConditions_.VarsDeleted(names);
    if (downEvent_) downEvent_->VarsDeleted(names);
    if (upEvent_) upEvent_->VarsDeleted(names);
}

void TMsSpeedButton::VarRenamed(std::string_view oldName, std::string_view newName) {
    Inherited::VarRenamed(oldName, newName);
    downConditions_.VarRenamed(oldName, newName);
    if (downEvent_) downEvent_->VarRenamed(oldName, newName);
    if (upEvent_) upEvent_->VarRenamed(oldName, newName);
}

void TMsSpeedButton::RemapPointIds(const TStringList& map) {
    Inherited::RemapPointIds(map);
    downConditions_.RemapPointIds(map);
}

void TMsSpeedButton::RemapObjectIds(TMediaKind kind, const TStringList& map) {
    Inherited::RemapObjectIds(kind, map);
    if (kind == TMediaKind::Image) SetDownImageId(RemapId(DownImageId(), map));
}

void TMsSpeedButton::GetEventExecutors(std::vector<TVelCustomEventExecutor*>& executors) {
    Inherited::GetEventExecutors(executors);
    executors.push_back(&GetDownEvent());
    executors.push_back(&GetUpEvent());
}

TVelCustomEventExecutor* TMsSpeedButton::GetEventExecutor(std::uint8_t eventKind) {
    if (eventKind == static_cast<std::uint8_t>(TElementEventType::Down)) return &GetDownEvent();
    if (eventKind == static_cast<std::uint8_t>(TElementEventType::Up)) return &GetUpEvent();
    return Inherited::GetEventExecutor(eventKind);
}

std::vector<TVelCustomEventExecutor*> TMsSpeedButton::PreparedExecutors() {
    return {&GetDownEvent(), &GetUpEvent(), &GetClickEvent()};
}

bool TMsSpeedButton::PrepareConditions() {
    const bool blocked = Inherited::PrepareConditions();
    downConditions_.Prepare();
    return blocked || (downConditions_.ConfigError() && downConditions_.DisableOwnerOnConfigError());
}

void TMsSpeedButton::UpdateEnabled() {
    if (DisabledByConfig()) return;
    Inherited::UpdateEnabled();
    const bool down = !downConditions_.ConfigError() && downConditions_.IsDown();
    if (down != down_) SetDown(down);
}

void TMsSpeedButton::GetChildren(TComponentList& children, const TComponent* root) {
    Inherited::GetChildren(children, root);
    children.push_back(&GetDownEvent());
    children.push_back(&GetUpEvent());
}

void TMsSpeedButton::Notification(TComponent& component, TOperation operation) {
    Inherited::Notification(component, operation);
    BindExecutor<TMsSpeedButtonDownEvent>(downEvent_, *this, component, operation);
    BindExecutor<TMsSpeedButtonUpEvent>(upEvent_, *this, component, operation);
}

// TMsCheckButton

VELMORA_DESCRIBE(TMsCheckButton) {}

TElementParamKinds TMsCheckButton::GetParamKinds() {
    return param_kind::kText | param_kind::kFont | param_kind::kImage | param_kind::kPressedImage |
           param_kind::kPressedCondition | param_kind::kEnabledCondition;
}

TElementParamKinds TMsCheckButton::GetParamKinds2() {
    return param_kind::kText;
}

}  // namespace velmora
