// The animation element: one of several pictures with captions ("frames"), chosen by a value read at run time.
// Each item tests the value and the point's status; the first item that passes is shown, and when the same item is
// chosen again it shows its next frame, so a changing value within one range runs through the frames. The default
// item is always last, has no tests, and is shown when nothing else matches.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/records/display.h"
#include "desktop/designer/base/element_palette.h"
#include "desktop/designer/elements/element.h"
#include "desktop/designer/model/run_mode.h"
#include "desktop/mimic/conditions/conditions.h"
#include "desktop/mimic/media/image_store.h"
#include "desktop/mimic/scheme/interfaces.h"
#include "platform/base/enum_set.h"
#include "platform/components/collection.h"

namespace velmora {

VELMORA_ENUM(TAniFrameCaptionKind, fckText, fckCurrentValue);
VELMORA_ENUM(TAniFillAndBorderKind, bfkNone, bfkParent, bfkCustom);
VELMORA_ENUM(TAniStatusColor, scBorder, scFill, scPattern, scFont);
using TAniStatusColors = EnumSet<TAniStatusColor>;
// Subranges, with the setters as their guard: a frame's font is its element's or its own (never none), and a picture
// is drawn once, stretched or tiled.
using TAniFontKind = TAniFillAndBorderKind;
using TAniDrawImageStyle = TDrawImageStyle;

// A picture of that size placed in the area by a place, as the column, row or centre it names.
TRect PlaceIn(const TRect& area, TSize size, TPlace place);

class TMsCustomAnimation;
class TMsAnimationItem;

// The position condition of the element; it has no behaviour of its own.
class TMsGetAnimPosExecItem : public TGetPositionExecItem {
    VELMORA_CLASS(TMsGetAnimPosExecItem, TGetPositionExecItem)
};

class TMsAniFrame : public TCollectionItem {
    VELMORA_CLASS(TMsAniFrame, TCollectionItem)

    TMsAniFrame();
    ~TMsAniFrame() override;

    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor color) { Change(borderColor_, color); }
    TPenStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TPenStyle style) { Change(borderStyle_, style); }
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int width) { Change(borderWidth_, width); }
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string_view caption);
    TAniFrameCaptionKind CaptionKind() const { return captionKind_; }
    void SetCaptionKind(TAniFrameCaptionKind kind) { Change(captionKind_, kind); }
    TColor FillColor() const { return fillColor_; }
    void SetFillColor(TColor color);
    TColor FillPatternColor() const { return fillPatternColor_; }
    void SetFillPatternColor(TColor color) { Change(fillPatternColor_, color); }
    TBrushStyle FillStyle() const { return fillStyle_; }
    void SetFillStyle(TBrushStyle style) { Change(fillStyle_, style); }
    TElementFontParams& FontParams() { return fontParams_; }
    void SetFontParams(const TElementFontParams& font) { fontParams_.Assign(font); }
    TAniFillAndBorderKind FrameBorder() const { return frameBorder_; }
    void SetFrameBorder(TAniFillAndBorderKind kind) { Change(frameBorder_, kind); }
    TAniFillAndBorderKind FrameFill() const { return frameFill_; }
    void SetFrameFill(TAniFillAndBorderKind kind) { Change(frameFill_, kind); }
    TAniFontKind FrameFont() const { return frameFont_; }
    void SetFrameFont(TAniFontKind kind);
    std::int32_t ImageId() const { return image_->ImageId(); }
    void SetImageId(std::int32_t id) { image_->SetImageId(id); }
    TImageParam& Image() { return *image_; }
    void SetImage(const TImageParam& image) { image_->Assign(image); }
    TAniStatusColors StatusColors() const { return statusColors_; }
    void SetStatusColors(TAniStatusColors colors) { Change(statusColors_, colors); }
    bool StatusColor(TAniStatusColor which) const { return statusColors_.Has(which); }
    void SetStatusColor(TAniStatusColor which, bool on);

    void Assign(const TPersistent& source) override;
    void DefineProperties(TFiler& filer) override;
    // The groups of old properties that were read become the three kinds.
    void ConvertLegacy();

    TMsAnimationItem* Item() const;
    TMsCustomAnimation* Element() const;
    // The picture of the frame's image, once loaded; released with ReleasePicture.
    TPictureItem* Picture() const { return picture_; }
    void SetPicture(TPictureItem* picture);
    void ReleasePicture();
    void LayoutText(const TRect& textArea);
    // The value that the frame shows at run time: its own text is laid out again, and nothing is signalled.
    void SetValueCaption(std::string_view text, const TRect& textArea);
    // The caption, or in the designer the mark of a value for a frame that shows the value.
    std::string ShownText() const;

    TRect pictureRect;  // scaled pixels, from the layout
    TWordBreakInfo textLayout;

private:
    template <class Field, class Value>
    void Change(Field& field, Value value) {
        if (field == value) return;
        field = value;
        Changed();
    }

    TColor borderColor_ = clBlack;
    TPenStyle borderStyle_ = TPenStyle::psSolid;
    int borderWidth_ = 1;
    std::string caption_;
    TAniFrameCaptionKind captionKind_ = TAniFrameCaptionKind::fckText;
    TColor fillColor_ = clWhite;
    TColor fillPatternColor_ = clBlack;
    TBrushStyle fillStyle_ = TBrushStyle::bsSolid;
    TElementFontParams fontParams_;
    TAniFillAndBorderKind frameBorder_ = TAniFillAndBorderKind::bfkParent;
    TAniFillAndBorderKind frameFill_ = TAniFillAndBorderKind::bfkParent;
    TAniFillAndBorderKind frameFont_ = TAniFillAndBorderKind::bfkParent;
    Owned<TImageParam> image_;
    TAniStatusColors statusColors_;
    Ref<TPictureItem> picture_;
    // Old streams: ParentBorder, ParentFill, ParentFont, BorderIgnore, FillIgnore, and which groups were read.
    bool parentBorder_ = true, parentFill_ = true, parentFont_ = true, borderIgnore_ = false, fillIgnore_ = false;
    bool readBorder_ = false, readFill_ = false, readFont_ = false;
};

class TMsAniFrames : public TCollectionOf<TMsAniFrame> {
    VELMORA_CLASS(TMsAniFrames, TCollection)

    explicit TMsAniFrames(TPersistent* owner = nullptr) : TCollectionOf{owner} {}

    int FrameCount() const { return Count(); }
    void SetFrameCount(int count);
    void AddDefaultFrame();

protected:
    void Update(TCollectionItem* item) override;
};

class TMsAnimationItem : public TCollectionItem {
    VELMORA_CLASS(TMsAnimationItem, TCollectionItem)

    TMsAnimationItem();

    bool DefaultItem() const { return defaultItem_; }
    void SetDefaultItem(bool value);
    TMsAniFrames& Frames() { return frames_; }
    const TMsAniFrames& Frames() const { return frames_; }
    void SetFrames(const TMsAniFrames& frames) { frames_.Assign(frames); }
    std::uint32_t IntMask() const { return intMask_; }
    void SetIntMask(std::uint32_t mask) { Change(intMask_, mask); }
    TStatusCompareType StatusCompareType() const { return statusCompareType_; }
    void SetStatusCompareType(TStatusCompareType type) { Change(statusCompareType_, type); }
    std::uint32_t Statuses() const { return statuses_; }
    void SetStatuses(std::uint32_t statuses) { Change(statuses_, statuses); }
    bool UseIntMask() const { return useIntMask_; }
    void SetUseIntMask(bool use);
    TValueCompareType ValueCompareType() const { return valueCompareType_; }
    void SetValueCompareType(TValueCompareType type) { Change(valueCompareType_, type); }
    TBasicType ValueTypeNo() const { return valueType_; }
    void SetValueTypeNo(TBasicType type);
    const TBasicValue& Value1() const { return value1_; }
    const TBasicValue& Value2() const { return value2_; }
    // Stored with "." and the stored forms of times, read also as users type them.
    std::string ValueStr1() const { return BasicValueToStoredText(valueType_, value1_); }
    std::string ValueStr2() const { return BasicValueToStoredText(valueType_, value2_); }
    void SetValueStr1(std::string_view text) { SetValueText(value1_, text); }
    void SetValueStr2(std::string_view text) { SetValueText(value2_, text); }

    bool Matches(TBasicType type, const TBasicValue& value, std::uint32_t status) const;
    int FrameIndex() const { return frameIndex_; }
    void SetFrameIndex(int index) { frameIndex_ = index; }
    void NextFrame();
    TMsAniFrame* CurrentFrame() const;
    TMsCustomAnimation* Element() const;
    void Layout();
    void FramesChanged();

    void Assign(const TPersistent& source) override;
    void DefineProperties(TFiler& filer) override;
    void SetIndex(int index) override;

    TRect pictureArea;     // unscaled, from the layout
    TRect textArea;        // unscaled
    TRect scaledTextArea;  // pixels
    bool preview = false;
    std::uint32_t previewStatus = 0;

private:
    template <class Field, class Value>
    void Change(Field& field, Value value) {
        if (field == value) return;
        field = value;
        Changed();
    }
    friend class TMsAnimationItems;
    void SetValueText(TBasicValue& value, std::string_view text);
    TSize MaxImageSize();

    bool defaultItem_ = false;
    TMsAniFrames frames_{this};
    std::uint32_t intMask_ = 0xFFFFFFFF;
    TStatusCompareType statusCompareType_ = TStatusCompareType::sctAny;
    std::uint32_t statuses_ = 0;
    bool useIntMask_ = false;
    TValueCompareType valueCompareType_ = TValueCompareType::vctInterval;
    TBasicType valueType_ = TBasicType::Lreal;
    TBasicValue value1_;
    TBasicValue value2_;
    int frameIndex_ = 0;
};

class TMsAnimationItems : public TCollectionOf<TMsAnimationItem> {
    VELMORA_CLASS(TMsAnimationItems, TCollection)

    explicit TMsAnimationItems(TPersistent* owner = nullptr);

    int ItemCount() const { return Count(); }
    void SetItemCount(int count);
    TMsAnimationItem* FindDefault() const;
    // The matching item, else the default item; the frame of a matched item advances when it matched last time.
    TMsAnimationItem* FindByValue(TBasicType type, const TBasicValue& value, std::uint32_t status);
    void KeepDefaultLast();
    void DeleteItem(int index);
    void ResetToDefault();
    void Assign(const TPersistent& source) override;

    TBasicType valueType = TBasicType::Lreal;
    int lastMatched = -1;

protected:
    void Added(TCollectionItem& item) override;
    void Update(TCollectionItem* item) override;

private:
    void AddDefaultItem();
};

class TMsCustomAnimation : public TVelCustomRect,
                           public IElementHint,
                           public IElementValueTypes,
                           public ISchemeObjectNotify,
                           public ISchemeStoreLink,
                           public ISchemeRefresh,
                           public IAnimated {
    VELMORA_CLASS(TMsCustomAnimation, TVelCustomRect)

    static constexpr int kElementType = 51;

    TMsCustomAnimation();
    ~TMsCustomAnimation() override;

    TMsAnimationItems& AniItems() { return items_; }
    void SetAniItems(const TMsAnimationItems& items);
    TMsGetAnimPosExecItem& CurrentValConditions() { return condition_; }
    void SetCurrentValConditions(const TMsGetAnimPosExecItem& condition) { condition_.Assign(condition); }
    TAniDrawImageStyle ImageDrawStyle() const { return imageDrawStyle_; }
    void SetImageDrawStyle(TAniDrawImageStyle style);
    TPlace ImagePlace() const { return imagePlace_; }
    void SetImagePlace(TPlace place) { Relayout(imagePlace_, place); }
    int Margin() const { return margin_; }
    void SetMargin(int margin) { Relayout(margin_, margin); }
    int Spacing() const { return spacing_; }
    void SetSpacing(int spacing) { Relayout(spacing_, spacing); }
    TPlace TextPlace() const { return textPlace_; }
    void SetTextPlace(TPlace place) { Relayout(textPlace_, place); }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wrap) { Relayout(wordWrap_, wrap); }
    std::uint16_t ValueTypeNo() const { return static_cast<std::uint16_t>(valueType_); }
    void SetValueTypeNo(std::uint16_t type);

    int SelectedIndex() const { return selected_; }
    void SetSelectedIndex(int index) { selected_ = index; }
    TMsAnimationItem* ShownItem() const;
    bool Disabled() const { return disabled_; }
    // How often it asked to be painted again.
    int Invalidations() const { return invalidations_; }
    void Invalidate() override;

    void LayoutItems();
    void ReleaseFrameImages();
    bool EnsureFrameImage(TMsAniFrame& frame);
    std::optional<TColor> StatusColor(const TMsAnimationItem& item) const;
    TRect InnerRect() const;
    // The designer's animation dialog.
    void SetPreview(bool on);
    void PreviewStep(std::uint32_t status);
    void SetDesignStatusBits(std::span<const StatusBitRecord> bits) { designStatusBits_ = bits; }

    void Assign(const TPersistent& source) override;
    void DefineProperties(TFiler& filer) override;

    // ISchemeRefresh
    void Refresh() override;
    bool WantsRefresh() override;
    void Prepare() override;
    // IAnimated: the shown item moves to its next frame.
    void AnimateStep() override;
    // IElementHint
    void AddHint(TStringList& lines) override;
    // IElementValueTypes
    std::uint16_t GetElementValueTypes() override { return kAllValueTypes; }
    TBasicType GetElementValueType() override { return valueType_; }
    // ISchemeObjectNotify
    void VarDeleted(std::string_view name) override { condition_.VarDeleted(name); }
    void VarsDeleted(const TStringList& names) override { condition_.VarsDeleted(names); }
    void VarRenamed(std::string_view oldName, std::string_view newName) override {
        condition_.VarRenamed(oldName, newName);
    }
    void RemapPointIds(const TStringList& map) override { condition_.RemapPointIds(map); }
    void RemapObjectIds(TMediaKind kind, const TStringList& map) override;
    // ISchemeStoreLink
    void SetImageStore(TImageStore* store) override;

    TElementParamKinds GetParamKinds() override;
    TElementParamKinds GetParamKinds2() override;
    bool GetParam(std::any& value, TElementParamKinds kind) override;
    bool SetParam(const std::any& value, TElementParamKinds kind) override;
    bool ContainsPoint(TPoint point) override { return ClientRect().Contains(point); }
    bool IntersectsRect(const TRect& rect) override;

    void ItemsChanged();

protected:
    void Loaded() override;
    void Notification(TComponent& component, TOperation operation) override;
    void Paint(TCanvas& canvas) override;
    void OrigRectChanged() override;
    void Changed() override;
    void ColorChanged() override;

private:
    template <class Field, class Value>
    void Relayout(Field& field, Value value) {
        if (field == value) return;
        field = value;
        ItemsChanged();
    }
    void OnConditionValue();
    void ApplyValue(TBasicType type, const TBasicValue& value, std::uint32_t status);
    // True when the shown caption changed.
    bool UpdateFrameCaption(TMsAnimationItem& item);
    void LayoutRects(TMsAnimationItem& item, TSize picture);
    void PaintFrame(TCanvas& canvas, TMsAnimationItem& item, TMsAniFrame& frame);
    void DrawFrameImage(TCanvas& canvas, TMsAniFrame& frame);
    void DrawCaption(TCanvas& canvas, std::string_view text, TRect rect);
    void DrawDesignFrame(TCanvas& canvas);

    TMsGetAnimPosExecItem condition_;
    TDrawImageStyle imageDrawStyle_ = TDrawImageStyle::disSingle;
    TPlace imagePlace_ = TPlace::pCenterLeft;
    int margin_ = 0;
    int spacing_ = 4;
    TPlace textPlace_ = TPlace::pCenterLeft;
    bool wordWrap_ = false;
    TBasicType valueType_ = TBasicType::Lreal;

    int selected_ = -1;
    TBasicType currentType_ = TBasicType::Lreal;
    TBasicValue currentValue_;
    std::uint32_t currentStatus_ = 0;
    bool force_ = true;
    bool disabled_ = false;
    bool preview_ = false;
    int invalidations_ = 0;
    Ref<TImageStore> imageStore_;
    std::span<const StatusBitRecord> designStatusBits_;
    // Last: the default item that the collection makes at once lays itself out with the fields above.
    TMsAnimationItems items_{this};
};

class TMsAnimation : public TMsCustomAnimation {
    VELMORA_CLASS(TMsAnimation, TMsCustomAnimation)
};

// The palette's entry for the element.
class TMsAnimationElementItem : public TElementItem {
public:
    TMsAnimationElementItem();
};

}  // namespace velmora
