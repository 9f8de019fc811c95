// Scheme buttons: the push button, which runs its click actions, and the latching button, which also runs press and
// release actions and shows itself down while its down condition holds (usually the point that its own actions
// write). Both draw a classic, flat or themed frame with an optional picture beside a wrapped caption.
#pragma once

#include "desktop/mimic/actions/event_executor.h"
#include "desktop/mimic/elements/control_element.h"
#include "desktop/mimic/media/image_store.h"
#include "platform/controls/graphics/parts.h"

namespace velmora {

VELMORA_ENUM(TButtonLayout, blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom);

// An angle turned by a quarter, kept within one turn either way.
int TurnAngle(int angle);

// What an operator's button may run.
bool ButtonAllowsActionType(TActionType type);

class TMsButtonClickEvent : public TVelOnClickEventExecutor {
    VELMORA_CLASS(TMsButtonClickEvent, TVelOnClickEventExecutor)

    bool AllowsActionType(TActionType type) const override { return ButtonAllowsActionType(type); }
};

// The captions of a latching button's two events, for the designer's event pages and hints.
std::string_view ButtonDownCaption();
std::string_view ButtonUpCaption();

class TMsSpeedButtonDownEvent : public TVelOnDownEventExecutor {
    VELMORA_CLASS(TMsSpeedButtonDownEvent, TVelOnDownEventExecutor)

    std::string GetCaption() const override { return std::string{ButtonDownCaption()}; }
    bool AllowsActionType(TActionType type) const override { return ButtonAllowsActionType(type); }
};

class TMsSpeedButtonUpEvent : public TVelOnUpEventExecutor {
    VELMORA_CLASS(TMsSpeedButtonUpEvent, TVelOnUpEventExecutor)

    std::string GetCaption() const override { return std::string{ButtonUpCaption()}; }
    bool AllowsActionType(TActionType type) const override { return ButtonAllowsActionType(type); }
};

class TMsSpeedButton;

// A picture of the scheme's image store as a button shows it, held while it is shown.
class TButtonPicture {
public:
    TButtonPicture() = default;
    TButtonPicture(const TButtonPicture&) = delete;
    TButtonPicture& operator=(const TButtonPicture&) = delete;
    ~TButtonPicture() { Release(); }

    TPictureItem* Acquire(const TComponent& element, const TImageParam& image, bool grey);
    void Release();
    TPictureItem* Get() const { return picture_.Get(); }

private:
    Ref<TPictureItem> picture_;
};

class TMsSpeedButtonDownExecItem : public TGetDownExecItem {
    VELMORA_CLASS(TMsSpeedButtonDownExecItem, TGetDownExecItem)

    // Only a latching button owns it.
    void SetOwner(TComponent* owner) override;
};

class TMsCustomButton : public TCustomControlElement, public IVelFlipTool, public ISchemeStoreLink {
    VELMORA_CLASS(TMsCustomButton, TCustomControlElement)

    // The drawing states.
    enum : std::uint8_t { kNormal = 0, kHot = 1, kPressed = 2, kDown = 5 };

    TMsCustomButton();

    bool Default() const { return default_; }
    void SetDefault(bool value);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool value) { cancel_ = value; }
    bool Flat() const { return flat_; }
    void SetFlat(bool value);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout layout);
    int Spacing() const { return spacing_; }
    void SetSpacing(int spacing);
    TImageParam& Image() { return *image_; }
    void SetImage(const TImageParam& image) { image_->Assign(image); }
    std::int32_t ImageId() const { return image_->ImageId(); }
    void SetImageId(std::int32_t id) { image_->SetImageId(id); }
    std::uint8_t DrawState() const { return state_; }
    bool ActiveDefault() const { return activeDefault_; }
    const TRect& ImageRect() const { return imageRect_; }
    const TRect& OrigTextRect() const { return origTextRect_; }

    TMsButtonClickEvent& GetClickEvent();
    TMsButtonClickEvent* ClickEvent() const { return click_.Get(); }
    // The click: the trace line and the click actions.
    virtual void DoClick();
    void UpdateLayout();
    virtual bool HasImage();
    virtual TSize GetImageSize(bool& available);

    TRect GetContentRect() override;
    TRect GetTextRect() override { return origTextRect_; }
    bool GetParam(std::any& value, TElementParamKinds kind) override;
    bool SetParam(const std::any& value, TElementParamKinds kind) override;
    void InitNewElement() override;
    void SetEnabled(bool enabled) override;

    // IVelFlipTool
    bool CanFlip(TFlipType /*flip*/) override { return true; }
    bool CanRotate(TRotateType /*rotate*/) override { return true; }
    void Flip(TFlipType flip) override;
    void Rotate(TRotateType rotate) override;
    // ISchemeStoreLink
    void SetImageStore(TImageStore* store) override;

    void AddHint(TStringList& lines) override;
    void VarDeleted(std::string_view name) override;
    void VarsDeleted(const TStringList& names) override;
    void VarRenamed(std::string_view oldName, std::string_view newName) override;
    void RemapObjectIds(TMediaKind kind, const TStringList& map) override;
    void GetEventExecutors(std::vector<TVelCustomEventExecutor*>& executors) override;
    int GetEventExecutorCount() override { return 1; }
    TVelCustomEventExecutor* GetEventExecutor(std::uint8_t eventKind) override;
    void Prepare() override;
    void UpdateEnabled() override;

    void GetChildren(TComponentList& children, const TComponent* root) override;
    TComponent* GetChildOwner() override { return this; }

protected:
    void Init() override;
    void Loaded() override;
    void Notification(TComponent& component, TOperation operation) override;
    void ScaleHook() override;
    void ChangeState(std::uint8_t state);
    virtual void ReleasePictures();
    // Every button of the scheme takes the default role for Enter from this one's focus.
    void FocusChanged(bool focused) override;
    bool DialogKey(const TKeyEvent& event) override;
    void CaptureLost() override;
    void SetFocused(bool focused) override;
    virtual std::uint8_t RestingState() const { return kNormal; }

    void DoAccelerator() override;
    void RunKeyDown(TKeyEvent& event) override;
    void RunKeyUp(TKeyEvent& event) override;
    void RunMouseDown(const TMouseEvent& event) override;
    void RunMouseLeave() override;
    void RunMouseMove(const TMouseEvent& event) override;
    void RunMouseUp(const TMouseEvent& event) override;

    void PaintBackground(TCanvas& canvas) override;
    void PaintFocus(TCanvas& canvas) override;
    void PaintImage(TCanvas& canvas) override;
    void PaintText(TCanvas& canvas) override;
    void PaintPicture(TCanvas& canvas, TImageParam& image, TButtonPicture& picture);
    TSize PictureSize(TImageParam& image, TButtonPicture& picture);
    TButtonPicture& PictureOf() { return picture_; }
    TPartStates ThemedStates() const;
    bool Shifted() const;
    bool Acts() const;
    bool Over(TPoint point) const;
    // Keyboard clicks act at the middle of the button.
    void ClickAtCentre();
    // The executors that the button prepares, in order, and whether any can run something.
    virtual std::vector<TVelCustomEventExecutor*> PreparedExecutors();
    virtual bool PrepareConditions();
    virtual std::string_view Caption() const;
    virtual std::string_view BlockedText() const;
    virtual std::string_view ClickText() const;

    bool takesDefaultOnFocus_ = false;

private:
    bool default_ = false;
    bool cancel_ = false;
    bool activeDefault_ = false;
    bool flat_ = false;
    TButtonLayout layout_ = TButtonLayout::blGlyphLeft;
    int spacing_ = 4;
    std::uint8_t state_ = kNormal;
    TRect imageRect_;
    TRect scaledTextRect_;
    TRect origTextRect_;
    Owned<TImageParam> image_;
    TButtonPicture picture_;
    Ref<TMsButtonClickEvent> click_;
};

class TMsButton : public TMsCustomButton {
    VELMORA_CLASS(TMsButton, TMsCustomButton)

    TMsButton() { takesDefaultOnFocus_ = true; }

    TElementParamKinds GetParamKinds() override;
    TElementParamKinds GetParamKinds2() override;
};

class TMsSpeedButton : public TMsCustomButton {
    VELMORA_CLASS(TMsSpeedButton, TMsCustomButton)

    TMsSpeedButton();

    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index);
    bool Down() const { return down_; }
    void SetDown(bool down);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool allow);
    TImageParam& DownImage() { return *downImage_; }
    void SetDownImage(const TImageParam& image) { downImage_->Assign(image); }
    std::int32_t DownImageId() const { return downImage_->ImageId(); }
    void SetDownImageId(std::int32_t id) { downImage_->SetImageId(id); }
    const std::string& DownText() const { return downText_; }
    void SetDownText(std::string_view text);
    TMsSpeedButtonDownExecItem& DownConditions() { return downConditions_; }
    void SetDownConditions(const TMsSpeedButtonDownExecItem& conditions) { downConditions_.Assign(conditions); }

    TMsSpeedButtonDownEvent& GetDownEvent();
    TMsSpeedButtonUpEvent& GetUpEvent();
    TMsSpeedButtonDownEvent* DownEvent() const { return downEvent_.Get(); }
    TMsSpeedButtonUpEvent* UpEvent() const { return upEvent_.Get(); }

    void Toggle();
    void Press();
    void Release();

    std::string ShownText() const override;
    bool HasImage() override;
    TSize GetImageSize(bool& available) override;
    bool GetParam(std::any& value, TElementParamKinds kind) override;
    bool SetParam(const std::any& value, TElementParamKinds kind) override;
    void AddHint(TStringList& lines) override;
    void VarDeleted(std::string_view name) override;
    void VarsDeleted(const TStringList& names) override;
    void VarRenamed(std::string_view oldName, std::string_view newName) override;
    void RemapPointIds(const TStringList& map) override;
    void RemapObjectIds(TMediaKind kind, const TStringList& map) override;
    void GetEventExecutors(std::vector<TVelCustomEventExecutor*>& executors) override;
    int GetEventExecutorCount() override { return static_cast<int>(std::size(kEvents)); }
    TVelCustomEventExecutor* GetEventExecutor(std::uint8_t eventKind) override;
    void UpdateEnabled() override;
    void GetChildren(TComponentList& children, const TComponent* root) override;

protected:
    void Notification(TComponent& component, TOperation operation) override;
    void ReleasePictures() override;
    void RunKeyDown(TKeyEvent& event) override;
    void RunKeyUp(TKeyEvent& event) override;
    void RunMouseLeave() override;
    void RunMouseMove(const TMouseEvent& event) override;
    void RunMouseUp(const TMouseEvent& event) override;
    void PaintImage(TCanvas& canvas) override;
    std::vector<TVelCustomEventExecutor*> PreparedExecutors() override;
    bool PrepareConditions() override;
    std::string_view Caption() const override;

private:
    static constexpr TElementEventType kEvents[] = {TElementEventType::Click, TElementEventType::Down,
                                                    TElementEventType::Up};
    std::vector<TMsSpeedButton*> Group();
    std::uint8_t RestingState() const override { return down_ ? kDown : kNormal; }

    Owned<TImageParam> downImage_;
    TButtonPicture downPicture_;
    int groupIndex_ = 0;
    bool down_ = false;
    bool allowAllUp_ = false;
    std::string downText_;
    TMsSpeedButtonDownExecItem downConditions_;
    Ref<TMsSpeedButtonDownEvent> downEvent_;
    Ref<TMsSpeedButtonUpEvent> upEvent_;
};

class TMsCheckButton : public TMsSpeedButton {
    VELMORA_CLASS(TMsCheckButton, TMsSpeedButton)

    TElementParamKinds GetParamKinds() override;
    TElementParamKinds GetParamKinds2() override;
};

}  // namespace velmora
