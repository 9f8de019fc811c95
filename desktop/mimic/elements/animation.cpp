#include "desktop/mimic/elements/animation.h"

#include <algorithm>

#include "core/points/display_defaults.h"
#include "desktop/designer/base/design_utils.h"
#include "desktop/mimic/actions/action_item.h"
#include "desktop/mimic/elements/context_menu.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/scheme/scheme.h"
#include "desktop/mimic/values/point_vocabulary.h"
#include "platform/base/string_list.h"
#include "platform/components/class_builder.h"
#include "platform/components/filer.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/graphics/text_block.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

using enum TAniFillAndBorderKind;

TRect ScaledOutward(const TRect& rect, double scale) {
    return {RoundOutward(rect.left * scale), RoundOutward(rect.top * scale), RoundOutward(rect.right * scale),
            RoundOutward(rect.bottom * scale)};
}

bool InLeftColumn(TPlace place) {
    return place == TPlace::pTopLeft || place == TPlace::pCenterLeft || place == TPlace::pBottomLeft;
}

bool InRightColumn(TPlace place) {
    return place == TPlace::pTopRight || place == TPlace::pCenterRight || place == TPlace::pBottomRight;
}

TTextFormat OneLineFormat(TPlace place) {
    TTextFormat format;
    const int code = static_cast<int>(place);
    format.alignment = code % 3 == 0   ? TAlignment::taLeftJustify
                       : code % 3 == 1 ? TAlignment::taCenter
                                       : TAlignment::taRightJustify;
    format.layout = code / 3 == 0 ? TTextLayout::tlTop : code / 3 == 1 ? TTextLayout::tlCenter : TTextLayout::tlBottom;
    return format;
}

// The identifiers of old streams, by position.
template <class Target>
void ReadLegacyIdent(const TValueNode& value, std::initializer_list<std::string_view> names, Target& target) {
    int index = 0;
    for (const std::string_view name : names) {
        if (EqualsNoCase(value.AsIdentifier(), name)) {
            target = static_cast<Target>(index);
            return;
        }
        ++index;
    }
}

template <class Read>
void ReadIgnoringErrors(Read read) {
    try {
        read();
    } catch (const Exception&) {
    }
}

}  // namespace

TRect PlaceIn(const TRect& area, TSize size, TPlace place) {
    const int cx = (area.left + area.right) / 2;
    const int cy = (area.top + area.bottom) / 2;
    int x = area.left;
    int y = area.top;
    switch (place) {
        case TPlace::pTopLeft: break;
        case TPlace::pCenterLeft: y = cy - size.height / 2; break;
        case TPlace::pBottomLeft: y = area.bottom - size.height; break;
        case TPlace::pTopRight: x = area.right - size.width; break;
        case TPlace::pCenterRight: x = area.right - size.width, y = cy - size.height / 2; break;
        case TPlace::pBottomRight: x = area.right - size.width, y = area.bottom - size.height; break;
        case TPlace::pTopCenter: x = cx - size.width / 2; break;
        case TPlace::pBottomCenter: x = cx - size.width / 2, y = area.bottom - size.height; break;
        default: x = cx - size.width / 2, y = cy - size.height / 2; break;
    }
    return TRect::At({x, y}, size);
}

VELMORA_DESCRIBE(TMsGetAnimPosExecItem) {}

// TMsAniFrame

VELMORA_DESCRIBE(TMsAniFrame) {
    using T = TMsAniFrame;
    c.Property("BorderColor", &T::BorderColor, &T::SetBorderColor).Default(clBlack);
    c.Property("BorderStyle", &T::BorderStyle, &T::SetBorderStyle).Default(TPenStyle::psSolid);
    c.Property("BorderWidth", &T::BorderWidth, &T::SetBorderWidth).Default(1);
    c.Property("Caption", &T::Caption, &T::SetCaption);
    c.Property("CaptionKind", &T::CaptionKind, &T::SetCaptionKind).Default(TAniFrameCaptionKind::fckText);
    c.Property("FillColor", &T::FillColor, &T::SetFillColor).Default(clWhite);
    c.Property("FillPatternColor", &T::FillPatternColor, &T::SetFillPatternColor).Default(clBlack);
    c.Property("FillStyle", &T::FillStyle, &T::SetFillStyle).Default(TBrushStyle::bsSolid);
    c.Object("FontParams", &T::FontParams, &T::SetFontParams);
    c.Property("FrameBorder", &T::FrameBorder, &T::SetFrameBorder).Default(bfkParent);
    c.Property("FrameFill", &T::FrameFill, &T::SetFrameFill).Default(bfkParent);
    c.Property("FrameFont", &T::FrameFont, &T::SetFrameFont).Default(bfkParent);
    c.Property("ImageId", &T::ImageId, &T::SetImageId).Default(0);
    c.Object("Image", &T::Image, &T::SetImage);
    c.Property("StatusColors", &T::StatusColors, &T::SetStatusColors).Default(TAniStatusColors{});
    const auto view = [&c](std::string_view name, TAniStatusColor which) {
        c.Property(
             name, [which](T& f) { return f.StatusColor(which); },
             [which](T& f, bool on) { f.SetStatusColor(which, on); })
            .Stored(false);
    };
    view("StatusBorderColor", TAniStatusColor::scBorder);
    view("StatusFillColor", TAniStatusColor::scFill);
    view("StatusFillPatternColor", TAniStatusColor::scPattern);
    view("StatusTextColor", TAniStatusColor::scFont);
}

TMsAniFrame::TMsAniFrame() : image_{NewOwned<TImageParam>()} {
    image_->OnChange = [this](TObject&) {
        ReleasePicture();
        Changed();
    };
    fontParams_.OnChange = [this](TObject&) { Changed(); };
}

TMsAniFrame::~TMsAniFrame() {
    ReleasePicture();
}

void TMsAniFrame::SetCaption(std::string_view caption) {
    if (caption_ == caption) return;
    caption_ = caption;
    Changed();
}

void TMsAniFrame::SetValueCaption(std::string_view text, const TRect& textArea) {
    caption_ = text;
    LayoutText(textArea);
}

void TMsAniFrame::SetFillColor(TColor color) {
    if (fillColor_ == color) return;
    fillColor_ = color;
    if (frameFill_ != bfkParent) Changed();
}

void TMsAniFrame::SetFrameFont(TAniFontKind kind) {
    Change(frameFont_, kind == bfkNone ? bfkParent : kind);
}

void TMsAniFrame::SetStatusColor(TAniStatusColor which, bool on) {
    TAniStatusColors colors = statusColors_;
    colors.Set(which, on);
    SetStatusColors(colors);
}

void TMsAniFrame::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TMsAniFrame*>(&source);
    if (other == nullptr) return Inherited::Assign(source);
    if (other == this) return;
    image_->Assign(*other->image_);
    captionKind_ = other->captionKind_;
    caption_ = other->caption_;
    fontParams_.Assign(other->fontParams_);
    statusColors_ = other->statusColors_;
    frameBorder_ = other->frameBorder_;
    frameFill_ = other->frameFill_;
    frameFont_ = other->frameFont_;
    borderColor_ = other->borderColor_;
    borderStyle_ = other->borderStyle_;
    borderWidth_ = other->borderWidth_;
    fillStyle_ = other->fillStyle_;
    fillColor_ = other->fillColor_;
    fillPatternColor_ = other->fillPatternColor_;
    Changed();
}

void TMsAniFrame::DefineProperties(TFiler& filer) {
    Inherited::DefineProperties(filer);
    const auto legacy = [&](std::string_view name, bool& target, bool& group) {
        filer.DefineProperty(
            name,
            [&target, &group](const TValueNode& value) {
                ReadIgnoringErrors([&] {
                    target = value.AsBoolean();
                    group = true;
                });
            },
            nullptr, false);
    };
    legacy("ParentBorder", parentBorder_, readBorder_);
    legacy("BorderIgnore", borderIgnore_, readBorder_);
    legacy("ParentFill", parentFill_, readFill_);
    legacy("FillIgnore", fillIgnore_, readFill_);
    legacy("ParentFont", parentFont_, readFont_);
}

void TMsAniFrame::ConvertLegacy() {
    if (readBorder_) frameBorder_ = parentBorder_ ? bfkParent : borderIgnore_ ? bfkNone : bfkCustom;
    if (readFill_) frameFill_ = parentFill_ ? bfkParent : fillIgnore_ ? bfkNone : bfkCustom;
    if (readFont_) frameFont_ = parentFont_ ? bfkParent : bfkCustom;
    readBorder_ = readFill_ = readFont_ = false;
}

TMsAnimationItem* TMsAniFrame::Item() const {
    return Collection() != nullptr ? dynamic_cast<TMsAnimationItem*>(Collection()->Owner()) : nullptr;
}

TMsCustomAnimation* TMsAniFrame::Element() const {
    TMsAnimationItem* const item = Item();
    return item != nullptr ? item->Element() : nullptr;
}

void TMsAniFrame::SetPicture(TPictureItem* picture) {
    ReleasePicture();
    picture_ = picture;
}

void TMsAniFrame::ReleasePicture() {
    TPictureItem* const picture = picture_;
    if (picture == nullptr) return;
    picture_ = nullptr;
    if (auto* const item = dynamic_cast<TImageStoreItem*>(picture->Owner())) item->ReleaseVariant(*picture);
}

std::string TMsAniFrame::ShownText() const {
    if (captionKind_ == TAniFrameCaptionKind::fckCurrentValue && IsDesignTime()) return "<Значение>"_cp;
    return caption_;
}

void TMsAniFrame::LayoutText(const TRect& textArea) {
    TMsCustomAnimation* const element = Element();
    if (element == nullptr) return;
    const std::string text = ShownText();
    const TFontData& font = frameFont_ == bfkCustom ? fontParams_.Data() : element->OrigFont().Data();
    textLayout.SetScale(element->OrigSize().Scale());
    if (element->WordWrap()) {
        textLayout.BreakText(text, font, ScaledOutward(textArea, element->OrigSize().Scale()));
    } else {
        textLayout.Measure(text, font);
    }
}

// TMsAniFrames

VELMORA_DESCRIBE(TMsAniFrames) {
    c.Property("FrameCount", &TMsAniFrames::FrameCount, &TMsAniFrames::SetFrameCount).Stored(false);
}

void TMsAniFrames::SetFrameCount(int count) {
    if (count < 0 || count == Count()) return;
    SetCount(count);
}

void TMsAniFrames::AddDefaultFrame() {
    Add().SetCaption("Анимация"_cp);
}

void TMsAniFrames::Update(TCollectionItem*) {
    if (auto* const item = dynamic_cast<TMsAnimationItem*>(Owner())) item->FramesChanged();
}

// TMsAnimationItem

VELMORA_DESCRIBE(TMsAnimationItem) {
    using T = TMsAnimationItem;
    c.Property("DefaultItem", &T::DefaultItem, &T::SetDefaultItem).Default(false);
    c.Object(
        "Frames", [](T& i) -> TMsAniFrames& { return i.Frames(); }, &T::SetFrames);
    c.Property("IntMask", &T::IntMask, &T::SetIntMask).Default(0xFFFFFFFFu);
    c.Property("StatusCompareType", &T::StatusCompareType, &T::SetStatusCompareType)
        .Default(TStatusCompareType::sctAny);
    c.Property("Statuses", &T::Statuses, &T::SetStatuses).Default(0u);
    c.Property("UseIntMask", &T::UseIntMask, &T::SetUseIntMask).Default(false);
    c.Property("ValueCompareType", &T::ValueCompareType, &T::SetValueCompareType)
        .Default(TValueCompareType::vctInterval);
    c.Property(
         "ValueTypeNo", [](T& i) { return static_cast<std::uint16_t>(i.ValueTypeNo()); },
         [](T& i, std::uint16_t type) { i.SetValueTypeNo(static_cast<TBasicType>(type)); })
        .Default(std::uint16_t{3});
    // A bound set back to zero is stored as such, so that it does not yield to a template's.
    c.Property("ValueStr1", &T::ValueStr1, &T::SetValueStr1).DefaultFrom([](T&) { return std::string{"0"}; });
    c.Property("ValueStr2", &T::ValueStr2, &T::SetValueStr2).DefaultFrom([](T&) { return std::string{"0"}; });
}

TMsAnimationItem::TMsAnimationItem() = default;

TMsCustomAnimation* TMsAnimationItem::Element() const {
    return Collection() != nullptr ? dynamic_cast<TMsCustomAnimation*>(Collection()->Owner()) : nullptr;
}

void TMsAnimationItem::SetDefaultItem(bool value) {
    TMsCustomAnimation* const element = Element();
    if (element == nullptr || element->IsLoading()) defaultItem_ = value;
}

void TMsAnimationItem::SetUseIntMask(bool use) {
    if (defaultItem_ || use == useIntMask_) return;
    useIntMask_ = use;
    if (use) {
        SetValueTypeNo(TBasicType::Dint);
    } else {
        TMsCustomAnimation* const element = Element();
        SetValueTypeNo(element != nullptr ? static_cast<TBasicType>(element->ValueTypeNo()) : TBasicType::Lreal);
    }
    Changed();
}

void TMsAnimationItem::SetValueTypeNo(TBasicType type) {
    if (useIntMask_) type = TBasicType::Dint;
    const int code = static_cast<int>(type);
    if (type == valueType_ || code < 1 || code > 7 || !IsBasicTypeSupported(code)) return;
    value1_ = ConvertBasicValueDef(valueType_, type, value1_);
    value2_ = ConvertBasicValueDef(valueType_, type, value2_);
    valueType_ = type;
    Changed();
}

void TMsAnimationItem::SetValueText(TBasicValue& value, std::string_view text) {
    std::optional<TBasicValue> parsed;
    try {
        parsed = StoredTextToBasicValue(valueType_, text);
    } catch (const Exception&) {
    }
    if (!parsed) parsed = TryStrToBasicValue(valueType_, text).value;
    if (!parsed || *parsed == value) return;
    value = *parsed;
    Changed();
}

bool TMsAnimationItem::Matches(TBasicType type, const TBasicValue& value, std::uint32_t status) const {
    if (GetTypeConversionKind(static_cast<int>(type), static_cast<int>(valueType_)) == 0) return false;
    TBasicValue compared;
    if (useIntMask_) {
        const TBasicValue dint = ConvertBasicValueDef(type, TBasicType::Dint, value);
        compared = ConvertBasicValueDef(TBasicType::Dint, valueType_,
                                        TBasicValue::FromInt32(static_cast<std::int32_t>(dint.AsUInt32() & intMask_)));
    } else {
        // A pair that passes the type check but does not convert (TIME to DINT) holds only for any value.
        const auto converted = ConvertBasicValue(type, value, valueType_);
        if (!converted)
            return valueCompareType_ == TValueCompareType::vctAny && statusCompareType_ == TStatusCompareType::sctAny;
        compared = *converted;
    }
    const auto against = [&](const TBasicValue& bound) { return CompareBasicValues(valueType_, compared, bound); };
    bool passes = false;
    switch (valueCompareType_) {
        case TValueCompareType::vctAny: passes = true; break;
        case TValueCompareType::vctEqual: passes = against(value1_) == 0; break;
        case TValueCompareType::vctNotEqual: passes = against(value1_) != 0; break;
        case TValueCompareType::vctLessThan: passes = against(value1_) < 0; break;
        case TValueCompareType::vctLessOrEqual: passes = against(value1_) <= 0; break;
        case TValueCompareType::vctGreaterThan: passes = against(value1_) > 0; break;
        case TValueCompareType::vctGreaterOrEqual: passes = against(value1_) >= 0; break;
        case TValueCompareType::vctInterval: passes = against(value1_) >= 0 && against(value2_) <= 0; break;
    }
    if (!passes || statusCompareType_ == TStatusCompareType::sctAny) return passes;
    const std::uint32_t selected = statuses_;
    switch (statusCompareType_) {
        case TStatusCompareType::sctAnySelected: return (status & selected) != 0;
        case TStatusCompareType::sctAnyNonSelected: return (~status & selected) != 0;
        case TStatusCompareType::sctAllSelected: return (status & selected) == selected;
        case TStatusCompareType::sctAllNonSelected: return (GetStatusBitsMask() & ~selected) == (status & ~selected);
        default: return false;
    }
}

void TMsAnimationItem::NextFrame() {
    if (frames_.Count() == 0) return;
    frameIndex_ = frameIndex_ + 1 >= frames_.Count() ? 0 : frameIndex_ + 1;
}

TMsAniFrame* TMsAnimationItem::CurrentFrame() const {
    if (frames_.Count() == 0) return nullptr;
    return &frames_[std::clamp(frameIndex_, 0, frames_.Count() - 1)];
}

TSize TMsAnimationItem::MaxImageSize() {
    TSize size{};
    TMsCustomAnimation* const element = Element();
    if (element == nullptr) return size;
    for (TMsAniFrame& frame : frames_.Items()) {
        if (!element->EnsureFrameImage(frame)) continue;
        const TBitmap& picture = frame.Picture()->Picture();
        size.width = std::max(size.width, picture.Width());
        size.height = std::max(size.height, picture.Height());
    }
    return size;
}

void TMsAnimationItem::Layout() {
    TMsCustomAnimation* const element = Element();
    if (element == nullptr) return;
    const TSize picture = MaxImageSize();
    const double scale = element->OrigSize().Scale();
    const int spacing = picture.width != 0 && picture.height != 0 ? element->Spacing() : 0;
    const TRect inner = element->InnerRect();
    const TPlace place = element->ImagePlace();
    if (element->ImageDrawStyle() != TDrawImageStyle::disSingle) {
        pictureArea = inner;
        textArea = inner;
    } else {
        pictureArea = PlaceIn(inner, picture, place);
        textArea = inner;
        if (InLeftColumn(place)) {
            textArea.left = std::min(pictureArea.right + spacing, inner.right);
        } else if (InRightColumn(place)) {
            textArea.right = std::max(pictureArea.left - spacing, inner.left);
        } else if (place == TPlace::pTopCenter) {
            textArea.top = std::min(pictureArea.bottom + spacing, inner.bottom);
        } else if (place == TPlace::pBottomCenter) {
            textArea.bottom = std::max(pictureArea.top - spacing, inner.top);
        }
    }
    scaledTextArea = ScaledOutward(textArea, scale);
    for (TMsAniFrame& frame : frames_.Items()) {
        frame.pictureRect = {};
        if (frame.Picture() != nullptr) {
            const TRect area = element->ImageDrawStyle() == TDrawImageStyle::disSingle
                                   ? PlaceIn(pictureArea, frame.Picture()->Picture().Size(), place)
                                   : pictureArea;
            frame.pictureRect = ScaledOutward(area, scale);
        }
        frame.LayoutText(textArea);
    }
}

void TMsAnimationItem::FramesChanged() {
    Changed();
}

void TMsAnimationItem::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TMsAnimationItem*>(&source);
    if (other == nullptr) return Inherited::Assign(source);
    if (other == this) return;
    valueCompareType_ = other->valueCompareType_;
    valueType_ = other->valueType_;
    value1_ = other->value1_;
    value2_ = other->value2_;
    intMask_ = other->intMask_;
    useIntMask_ = other->useIntMask_;
    statuses_ = other->statuses_;
    statusCompareType_ = other->statusCompareType_;
    frames_.Assign(other->frames_);
    defaultItem_ = other->defaultItem_;
    Layout();
    Changed();
}

void TMsAnimationItem::DefineProperties(TFiler& filer) {
    Inherited::DefineProperties(filer);
    filer.DefineProperty(
        "UseStatuses",
        [this](const TValueNode& value) {
            ReadIgnoringErrors([&] {
                statusCompareType_ =
                    value.AsBoolean() ? TStatusCompareType::sctAnySelected : TStatusCompareType::sctAny;
            });
        },
        nullptr, false);
    filer.DefineProperty(
        "CmpStatusType",
        [this](const TValueNode& value) {
            ReadIgnoringErrors([&] {
                ReadLegacyIdent(
                    value, {"cstAny", "cstAnySelected", "cstAnyNonSelected", "cstAllSelected", "cstAllNonSelected"},
                    statusCompareType_);
            });
        },
        nullptr, false);
    filer.DefineProperty(
        "CmpType",
        [this](const TValueNode& value) {
            ReadIgnoringErrors([&] {
                ReadLegacyIdent(value, {"ctAny", "ctEQ", "ctNE", "ctLT", "ctLE", "ctGT", "ctGE", "ctIn"},
                                valueCompareType_);
            });
        },
        nullptr, false);
}

void TMsAnimationItem::SetIndex(int index) {
    if (Collection() == nullptr) return;
    const int last = Collection()->Count() - 1;
    Inherited::SetIndex(defaultItem_ ? last : std::min(index, std::max(last - 1, 0)));
    static_cast<TMsAnimationItems*>(Collection())->KeepDefaultLast();
}

// TMsAnimationItems

VELMORA_DESCRIBE(TMsAnimationItems) {
    c.Property("ItemCount", &TMsAnimationItems::ItemCount, &TMsAnimationItems::SetItemCount).Stored(false);
}

TMsAnimationItems::TMsAnimationItems(TPersistent* owner) : TCollectionOf{owner} {
    AddDefaultItem();
}

void TMsAnimationItems::AddDefaultItem() {
    BeginUpdate();
    TMsAnimationItem& item = Add();
    item.defaultItem_ = true;
    item.Frames().AddDefaultFrame();
    KeepDefaultLast();
    EndUpdate();
}

TMsAnimationItem* TMsAnimationItems::FindDefault() const {
    for (TMsAnimationItem& item : Items()) {
        if (item.DefaultItem()) return &item;
    }
    return nullptr;
}

void TMsAnimationItems::KeepDefaultLast() {
    TMsAnimationItem* const item = FindDefault();
    if (item != nullptr && item->Index() != Count() - 1) item->TCollectionItem::SetIndex(Count() - 1);
}

void TMsAnimationItems::Added(TCollectionItem& added) {
    auto& item = static_cast<TMsAnimationItem&>(added);
    item.valueType_ = valueType;
    KeepDefaultLast();
}

void TMsAnimationItems::SetItemCount(int count) {
    if (count <= 0 || count == Count()) return;
    BeginUpdate();
    while (Count() < count) Add();
    while (Count() > count) {
        const int before = Count() - 2;
        if (before < 0) break;
        DeleteItem((*this)[Count() - 1].DefaultItem() ? before : Count() - 1);
    }
    KeepDefaultLast();
    EndUpdate();
}

void TMsAnimationItems::DeleteItem(int index) {
    if (index < 0 || index >= Count() || (*this)[index].DefaultItem()) return;
    if (lastMatched == index) lastMatched = -1;
    Delete(index);
}

void TMsAnimationItems::ResetToDefault() {
    BeginUpdate();
    if (FindDefault() == nullptr) AddDefaultItem();
    for (int index = Count() - 1; index >= 0; --index) DeleteItem(index);
    lastMatched = -1;
    EndUpdate();
}

void TMsAnimationItems::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TMsAnimationItems*>(&source);
    if (other == nullptr) return Inherited::Assign(source);
    if (other == this) return;
    Inherited::Assign(source);
    valueType = other->valueType;
    lastMatched = -1;
}

TMsAnimationItem* TMsAnimationItems::FindByValue(TBasicType type, const TBasicValue& value, std::uint32_t status) {
    for (TMsAnimationItem& item : Items()) {
        if (item.DefaultItem() || !item.Matches(type, value, status)) continue;
        if (item.Index() == lastMatched) {
            item.NextFrame();
        } else {
            item.SetFrameIndex(0);
        }
        lastMatched = item.Index();
        return &item;
    }
    return FindDefault();
}

void TMsAnimationItems::Update(TCollectionItem*) {
    if (auto* const element = dynamic_cast<TMsCustomAnimation*>(Owner())) element->ItemsChanged();
}

// TMsCustomAnimation

VELMORA_DESCRIBE(TMsCustomAnimation) {
    c.Redeclare("Height").Default(30).Stored(false);
    c.Redeclare("Width").Default(120).Stored(false);
}

TMsCustomAnimation::TMsCustomAnimation() {
    condition_.SetOwner(this);
    condition_.OnApplyValue = [this](TVelCustomGetStateExecItem&, TComponent&) { OnConditionValue(); };
    lineVariant_ = 7;
    fillVariant_ = 7;
    SetDefaultRect(TRect::At({Left(), Top()}, {120, 30}), true);
}

TMsCustomAnimation::~TMsCustomAnimation() {
    ReleaseFrameImages();
}

void TMsCustomAnimation::SetAniItems(const TMsAnimationItems& items) {
    items_.Assign(items);
}

void TMsCustomAnimation::SetImageDrawStyle(TAniDrawImageStyle style) {
    if (static_cast<int>(style) > static_cast<int>(TDrawImageStyle::disTile)) return;
    Relayout(imageDrawStyle_, style);
}

void TMsCustomAnimation::SetValueTypeNo(std::uint16_t type) {
    const auto basic = static_cast<TBasicType>(type);
    if (IsLoading()) {
        valueType_ = basic;
        return;
    }
    if (basic == valueType_ || type < 1 || type > 7 || !IsBasicTypeSupported(type)) return;
    valueType_ = basic;
    items_.valueType = basic;
    for (TMsAnimationItem& item : items_.Items()) item.SetValueTypeNo(basic);
}

TMsAnimationItem* TMsCustomAnimation::ShownItem() const {
    if (selected_ >= 0 && selected_ < items_.Count()) return &items_[selected_];
    return items_.FindDefault();
}

TRect TMsCustomAnimation::InnerRect() const {
    const TRect orig = OrigSize().OrigRect();
    const int inset = BorderWidth() + margin_;
    return TRect{0, 0, orig.Width(), orig.Height()}.Inflated(-inset, -inset);
}

void TMsCustomAnimation::LayoutItems() {
    for (TMsAnimationItem& item : items_.Items()) item.Layout();
}

void TMsCustomAnimation::ItemsChanged() {
    if (IsLoading()) return;
    LayoutItems();
    Invalidate();
}

void TMsCustomAnimation::OrigRectChanged() {
    Inherited::OrigRectChanged();
    if (!IsLoading()) LayoutItems();
}

void TMsCustomAnimation::Changed() {
    Inherited::Changed();
    if (!IsLoading()) LayoutItems();
}

void TMsCustomAnimation::ColorChanged() {
    ReleaseFrameImages();
    Inherited::ColorChanged();
}

void TMsCustomAnimation::ReleaseFrameImages() {
    for (TMsAnimationItem& item : items_.Items()) {
        for (TMsAniFrame& frame : item.Frames().Items()) frame.ReleasePicture();
    }
}

bool TMsCustomAnimation::EnsureFrameImage(TMsAniFrame& frame) {
    if (frame.ImageId() <= 0) return false;
    if (frame.Picture() != nullptr) return true;
    TImageStore* store = imageStore_.Get();
    if (store == nullptr && !preview_) {
        if (TCustomScheme* const scheme = FindOwnerScheme(this)) store = scheme->ImageStore();
    }
    if (store == nullptr) return false;
    const TImageParam& image = frame.Image();
    TPictureItem* const picture =
        store->GetPicture(image.ImageId(), image.Angle(), false, image.MirrorV(), image.MirrorH());
    frame.SetPicture(picture);
    return picture != nullptr;
}

void TMsCustomAnimation::SetImageStore(TImageStore* store) {
    if (store == imageStore_.Get()) return;
    ReleaseFrameImages();
    imageStore_ = store;
    ItemsChanged();
}

void TMsCustomAnimation::Notification(TComponent& component, TOperation operation) {
    Inherited::Notification(component, operation);
    if (operation == TOperation::opRemove && &component == imageStore_.Get()) {
        ReleaseFrameImages();
        imageStore_ = nullptr;
    }
}

void TMsCustomAnimation::Loaded() {
    Inherited::Loaded();
    items_.valueType = valueType_;
    for (TMsAnimationItem& item : items_.Items()) {
        for (TMsAniFrame& frame : item.Frames().Items()) frame.ConvertLegacy();
    }
    items_.KeepDefaultLast();
    LayoutItems();
}

std::optional<TColor> TMsCustomAnimation::StatusColor(const TMsAnimationItem& item) const {
    const auto color = [](std::uint32_t status, StatusBitTable table) -> std::optional<TColor> {
        const int found = ShmGetStatusColor(PointStatusWord{status}, table, StatusLookup::NormalState);
        if (found < 0) return std::nullopt;
        return static_cast<TColor>(found);
    };
    if (IsRunTime()) {
        TCustomScheme* const scheme = FindOwnerScheme(this);
        if (scheme != nullptr && !scheme->StatusBits().empty()) return color(currentStatus_, scheme->StatusBits());
        return std::nullopt;
    }
    if (item.preview && !designStatusBits_.empty() && (item.previewStatus & item.Statuses()) != 0) {
        return color(item.previewStatus, designStatusBits_);
    }
    return std::nullopt;
}

// Run time

bool TMsCustomAnimation::WantsRefresh() {
    return IsRunTime() && FindOwnerScheme(this) != nullptr && !disabled_;
}

void TMsCustomAnimation::Prepare() {
    disabled_ = true;
    currentType_ = TBasicType::Lreal;
    currentValue_ = GetBasicTypeDefault(currentType_);
    currentStatus_ = 0;
    force_ = true;
    SetCursor(TCursor::crDefault);
    TCustomScheme* const scheme = FindOwnerScheme(this);
    if (!IsRunTime() || scheme == nullptr) return;
    condition_.Prepare();
    for (TMsAnimationItem& item : items_.Items()) {
        item.SetFrameIndex(0);
        for (TMsAniFrame& frame : item.Frames().Items()) EnsureFrameImage(frame);
    }
    disabled_ = condition_.ConfigError() && condition_.DisableOwnerOnConfigError();
    SetEnabled(!disabled_);
    if (!disabled_) {
        if (HasUsableMenu(ContextMenu())) SetCursor(TCursor::crHandPoint);
    } else {
        scheme->LogWarningFmt("Анимация %s: ОТКЛЮЧЕНА."_cp, SchemeNamePath(*this));
    }
}

void TMsCustomAnimation::Refresh() {
    if (disabled_ || condition_.ConfigError()) return;
    condition_.Refresh();
}

void TMsCustomAnimation::OnConditionValue() {
    try {
        const auto value = condition_.GetSourceValue();
        const auto status = condition_.GetSourceStatus();
        if (!value || !status) return;
        if (force_ || value->type != currentType_ || *status != currentStatus_ ||
            CompareBasicValues(currentType_, value->value, currentValue_) != 0) {
            ApplyValue(value->type, value->value, *status);
            force_ = false;
        }
    } catch (const Exception& error) {
        if (TCustomScheme* const scheme = FindOwnerScheme(this)) {
            scheme->LogWarningFmt("%s.%s - ошибка получения текущего значения: %s"_cp, scheme->GetUnitName(), Name(),
                                  error.Message());
        }
    }
}

void TMsCustomAnimation::ApplyValue(TBasicType type, const TBasicValue& value, std::uint32_t status) {
    if (!IsRunTime() || FindOwnerScheme(this) == nullptr) return;
    // What the picture shows before: repainted only when one of them changes.
    const TMsAnimationItem* const before = ShownItem();
    const int frameBefore = before != nullptr ? before->FrameIndex() : -1;
    const bool statusChanged = status != currentStatus_;
    const std::optional<TColor> colorBefore = statusChanged && before != nullptr ? StatusColor(*before) : std::nullopt;
    currentType_ = type;
    currentValue_ = value;
    currentStatus_ = status;
    TMsAnimationItem* const item = items_.FindByValue(type, value, status);
    selected_ = item != nullptr ? item->Index() : -1;
    const bool captionChanged = item != nullptr && UpdateFrameCaption(*item);
    const TMsAnimationItem* const after = ShownItem();
    if (captionChanged || after != before ||
        (after != nullptr &&
         (after->FrameIndex() != frameBefore || (statusChanged && StatusColor(*after) != colorBefore)))) {
        Invalidate();
    }
}

bool TMsCustomAnimation::UpdateFrameCaption(TMsAnimationItem& item) {
    TMsAniFrame* const frame = item.CurrentFrame();
    if (frame == nullptr || frame->CaptionKind() != TAniFrameCaptionKind::fckCurrentValue) return false;
    const std::string text = BasicValueToStr(currentType_, currentValue_);
    if (text == frame->Caption()) return false;
    frame->SetValueCaption(text, item.textArea);
    return true;
}

void TMsCustomAnimation::AnimateStep() {
    if (disabled_) return;
    TMsAnimationItem* const item = ShownItem();
    if (item == nullptr || item->Frames().Count() < 2) return;
    item->NextFrame();
    UpdateFrameCaption(*item);
    Invalidate();
}

void TMsCustomAnimation::SetPreview(bool on) {
    if (preview_ == on) return;
    preview_ = on;
    ReleaseFrameImages();
    LayoutItems();
    Invalidate();
}

void TMsCustomAnimation::PreviewStep(std::uint32_t status) {
    TMsAnimationItem* const item = ShownItem();
    if (item == nullptr) return;
    item->previewStatus = status;
    item->NextFrame();
    Invalidate();
}

void TMsCustomAnimation::RemapObjectIds(TMediaKind kind, const TStringList& map) {
    if (kind != TMediaKind::Image) return;
    for (TMsAnimationItem& item : items_.Items()) {
        for (TMsAniFrame& frame : item.Frames().Items()) frame.SetImageId(RemapId(frame.ImageId(), map));
    }
}

void TMsCustomAnimation::AddHint(TStringList& lines) {
    if (IsDesignTime()) {
        AddElementHint(lines, *this, ContextMenu(), "Анимация"_cp);
        AddConditionHint(lines, &condition_, true);
    } else {
        AddConditionSourceHint(FindOwnerScheme(this), condition_, lines);
    }
}

TElementParamKinds TMsCustomAnimation::GetParamKinds() {
    return Inherited::GetParamKinds() | param_kind::kAnimation | param_kind::kTextAlignment | param_kind::kLine |
           param_kind::kFill | param_kind::kFont | param_kind::kCurrentValue;
}

TElementParamKinds TMsCustomAnimation::GetParamKinds2() {
    return param_kind::kAnimation;
}

bool TMsCustomAnimation::GetParam(std::any& value, TElementParamKinds kind) {
    if (kind == param_kind::kTextAlignment) {
        value = textPlace_;
        return true;
    }
    if (kind == param_kind::kCurrentValue) {
        value = static_cast<TVelCustomGetStateExecItem*>(&condition_);
        return true;
    }
    return Inherited::GetParam(value, kind);
}

bool TMsCustomAnimation::SetParam(const std::any& value, TElementParamKinds kind) {
    if (kind == param_kind::kTextAlignment) {
        const auto* const place = std::any_cast<TPlace>(&value);
        if (place == nullptr) return false;
        SetTextPlace(*place);
        return true;
    }
    return Inherited::SetParam(value, kind);
}

bool TMsCustomAnimation::IntersectsRect(const TRect& rect) {
    return rect.Moved({-Left(), -Top()}).Intersects(ClientRect());
}

void TMsCustomAnimation::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TMsCustomAnimation*>(&source);
    if (other == nullptr) return Inherited::Assign(source);
    if (other == this) return;
    items_.ResetToDefault();
    SetBorderType(other->BorderType());
    SetBorderStyle(other->BorderStyle());
    SetBorderColor(other->BorderColor());
    SetBorderWidth(other->BorderWidth());
    SetBorderCurvature(other->BorderCurvature());
    SetFillStyle(other->FillStyle());
    SetFillColor(other->FillColor());
    SetFillPatternColor(other->FillPatternColor());
    SetValueTypeNo(other->ValueTypeNo());
    condition_.Assign(other->condition_);
    imagePlace_ = other->imagePlace_;
    imageDrawStyle_ = other->imageDrawStyle_;
    margin_ = other->margin_;
    spacing_ = other->spacing_;
    textPlace_ = other->textPlace_;
    wordWrap_ = other->wordWrap_;
    OrigFont().Assign(other->OrigFont());
    SetParentColor(other->ParentColor());
    SetUseParentFont(other->UseParentFont());
    items_.Assign(other->items_);
    ItemsChanged();
}

void TMsCustomAnimation::DefineProperties(TFiler& filer) {
    Inherited::DefineProperties(filer);
    // The condition's old name.
    const auto legacy = [&](std::string_view name, auto read) {
        filer.DefineProperty(
            name, [read](const TValueNode& value) { ReadIgnoringErrors([&] { read(value); }); }, nullptr, false);
    };
    TMsGetAnimPosExecItem& c = condition_;
    legacy("ExecutionConditions.DisableOwnerOnConfigError",
           [&c](const TValueNode& v) { c.SetDisableOwnerOnConfigError(v.AsBoolean()); });
    legacy("ExecutionConditions.IntMask",
           [&c](const TValueNode& v) { c.SetIntMask(static_cast<std::uint32_t>(v.AsInt64())); });
    legacy("ExecutionConditions.SrcKind", [&c](const TValueNode& v) {
        TSchemeDataSourceKind kind = c.SrcKind();
        ReadLegacyIdent(v, {"skEmpty", "skPoint", "skVar", "skConst", "skEdit"}, kind);
        c.SetSrcKind(kind);
    });
    legacy("ExecutionConditions.SrcPointId", [&c](const TValueNode& v) { c.SetSrcPointId(v.AsInt()); });
    legacy("ExecutionConditions.SrcVarName", [&c](const TValueNode& v) { c.SetSrcVarName(v.AsString()); });
    legacy("ExecutionConditions.UseIntMask", [&c](const TValueNode& v) { c.SetUseIntMask(v.AsBoolean()); });
}

// Painting

void TMsCustomAnimation::Invalidate() {
    ++invalidations_;
    Inherited::Invalidate();
}

void TMsCustomAnimation::Paint(TCanvas& canvas) {
    canvas.font = ScaledFont();
    TMsAnimationItem* const item = ShownItem();
    TMsAniFrame* const frame = item != nullptr ? item->CurrentFrame() : nullptr;
    if (frame != nullptr && Enabled()) {
        PaintFrame(canvas, *item, *frame);
    } else {
        Inherited::PaintBackground(canvas, FillStyle(), FillColor(), FillPatternColor());
        PaintBorder(canvas);
        if (!Enabled()) {
            canvas.font.color = clGrayText;
            DrawCaption(canvas, "Отключено"_cp, ClientRect());
        }
    }
    if (Selected()) DrawAllElementCorners(canvas, *this);
}

void TMsCustomAnimation::PaintFrame(TCanvas& canvas, TMsAnimationItem& item, TMsAniFrame& frame) {
    const std::optional<TColor> status = StatusColor(item);
    const auto statusFor = [&](TAniStatusColor which, TColor own) {
        return status && frame.StatusColor(which) ? *status : own;
    };
    if (frame.FrameFill() != bfkNone) {
        TBrushStyle style = FillStyle();
        TColor color = FillColor();
        TColor pattern = FillPatternColor();
        if (frame.FrameFill() == bfkCustom) {
            style = frame.FillStyle();
            color = statusFor(TAniStatusColor::scFill, frame.FillColor());
            pattern = statusFor(TAniStatusColor::scPattern, frame.FillPatternColor());
        }
        if (style != TBrushStyle::bsClear) Inherited::PaintBackground(canvas, style, color, pattern);
    }
    if (frame.FrameBorder() == bfkNone) {
        DrawDesignFrame(canvas);
    } else if (frame.FrameBorder() == bfkParent) {
        PaintBorder(canvas);
    } else if (frame.BorderStyle() == TPenStyle::psClear) {
        DrawDesignFrame(canvas);
    } else {
        TRect rect = ClientRect();
        const int width = OrigSize().ScaleSize(frame.BorderWidth());
        const int diameter = OrigSize().ScaleSize(BorderCurvature());
        const TColor color = statusFor(TAniStatusColor::scBorder, frame.BorderColor());
        if (SmoothEdges()) {
            DrawBorderSmoothInRect(canvas, BorderType(), frame.BorderStyle(), rect, diameter, color, width);
        } else {
            DrawBorderInRect(canvas, BorderType(), frame.BorderStyle(), rect, diameter, color, width);
        }
    }
    const std::string text = frame.ShownText();
    if (frame.ImageId() > 0) DrawFrameImage(canvas, frame);
    if (text.empty()) return;
    const TCanvas::InkScope ink{canvas};
    if (frame.FrameFont() == bfkCustom) {
        canvas.font = frame.FontParams().ScaledData(OrigSize().Scale());
        canvas.font.color = statusFor(TAniStatusColor::scFont, canvas.font.color);
    }
    frame.textLayout.DrawText(text, textPlace_, item.scaledTextArea, canvas);
}

void TMsCustomAnimation::DrawFrameImage(TCanvas& canvas, TMsAniFrame& frame) {
    if (frame.pictureRect.Empty() || !EnsureFrameImage(frame)) return;
    const int inset = OrigSize().ScaleSize(BorderWidth() + margin_);
    const TRect clip = frame.pictureRect.Intersection(ClientRect().Inflated(-inset, -inset));
    if (clip.Empty()) return;
    const TCanvas::ClipScope scope{canvas, clip};
    const TBitmap& picture = frame.Picture()->Picture();
    if (imageDrawStyle_ == TDrawImageStyle::disTile) {
        // The picture once at its size times the scale, repeated from the clip's top-left.
        const double scale = OrigSize().Scale();
        TBitmap tile{std::max(RoundOutward(picture.Width() * scale), 1),
                     std::max(RoundOutward(picture.Height() * scale), 1)};
        TBitmapCanvas{tile}.StretchDraw(tile.Rect(), picture);
        canvas.TileDraw(clip, tile);
    } else {
        canvas.StretchDraw(frame.pictureRect, picture);
    }
}

void TMsCustomAnimation::DrawCaption(TCanvas& canvas, std::string_view text, TRect rect) {
    if (text.empty() || rect.Empty()) return;
    const TCanvas::ClipScope scope{canvas, rect};
    rect = rect.Inflated(-spacing_, -spacing_);
    DrawText(canvas, rect, text, OneLineFormat(textPlace_));
}

void TMsCustomAnimation::DrawDesignFrame(TCanvas& canvas) {
    if (!IsDesignTime()) return;
    const TCanvas::InkScope ink{canvas};
    canvas.pen.color = clBlack;
    canvas.pen.style = TPenStyle::psDash;
    canvas.pen.width = 1;
    canvas.brush.style = TBrushStyle::bsClear;
    canvas.Rectangle(ClientRect());
}

VELMORA_DESCRIBE(TMsAnimation) {
    using T = TMsAnimation;
    c.Object("AniItems", &T::AniItems, &T::SetAniItems);
    c.Object("CurrentValConditions", &T::CurrentValConditions, &T::SetCurrentValConditions);
    c.Redeclare("ParentColor").Default(false);
    c.Property("ImageDrawStyle", &T::ImageDrawStyle, &T::SetImageDrawStyle).Default(TDrawImageStyle::disSingle);
    c.Property("ImagePlace", &T::ImagePlace, &T::SetImagePlace).Default(TPlace::pCenterLeft);
    c.Property("Margin", &T::Margin, &T::SetMargin).Default(0);
    c.Property("Spacing", &T::Spacing, &T::SetSpacing).Default(4);
    c.Property("TextPlace", &T::TextPlace, &T::SetTextPlace).Default(TPlace::pCenterLeft);
    c.Property("ValueTypeNo", &T::ValueTypeNo, &T::SetValueTypeNo).Default(std::uint16_t{3});
    c.Property("WordWrap", &T::WordWrap, &T::SetWordWrap).Default(false);
}

TMsAnimationElementItem::TMsAnimationElementItem() {
    SetCaption("Анимация"_cp);
    kind = TElementItemKind::Element;
    elementType = 51;
    elementClass = &TMsAnimation::StaticClass();
    creationKind = TCreationKind::DragRect;
}

}  // namespace velmora
