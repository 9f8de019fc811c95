#include "desktop/mimic/media/image_store.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "desktop/designer/graphics/image_rotation.h"
#include "desktop/mimic/scheme/scheme.h"
#include "platform/base/strings.h"
#include "platform/components/class_builder.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

struct Signature {
    std::size_t offset;
    std::string_view bytes;
};

struct FormatRow {
    TPictureFmt format;
    Signature signature;
    bool decodable;  // the desktop has no decoder for metafiles: they show the empty placeholder
};

const FormatRow kFormats[] = {
    {{"bmp", "Точечный рисунок Windows (*.bmp)|*.bmp"_cp, false}, {0, "BM"}, true},
    {{"wmf", "Метафайл Windows (*.wmf)|*.wmf"_cp, false}, {0, "\xD7\xCD\xC6\x9A"}, false},
    {{"emf", "Расширенный метафайл Windows (*.emf)|*.emf"_cp, false}, {40, " EMF"}, false},
    {{"jpg", "Формат JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg"_cp, false}, {0, "\xFF\xD8"}, true},
    {{"jpeg", "Формат JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg"_cp, true}, {0, "\xFF\xD8"}, true},
    {{"gif", "Формат GIF (*.gif)|*.gif"_cp, false}, {0, "GIF8"}, true},
    {{"png", "Формат PNG (*.png)|*.png"_cp, false}, {0, "\x89PNG"}, true},
    {{"ico", "Значки Windows (*.ico)|*.ico"_cp, false}, {0, std::string_view{"\0\0\1\0", 4}}, true},
};

constexpr std::string_view kAllFiles = "Все файлы (*.*)|*.*"_cp;

const FormatRow* FindFormat(std::string_view extension) {
    if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
    for (const FormatRow& row : kFormats) {
        if (EqualsNoCase(row.format.extension, extension)) return &row;
    }
    return nullptr;
}

bool HasSignature(const FormatRow& row, ByteView block) {
    const Signature& signature = row.signature;
    if (block.size() < signature.offset + signature.bytes.size()) return false;
    return std::equal(signature.bytes.begin(), signature.bytes.end(), block.begin() + signature.offset,
                      [](char a, std::byte b) { return static_cast<std::byte>(a) == b; });
}

bool LoadWithFormat(TBitmap& picture, const FormatRow& row, ByteView block) {
    if (block.empty() || !HasSignature(row, block) || !row.decodable) return false;
    IGraphicsService* const graphics = Graphics();
    if (graphics == nullptr) return false;
    TBitmap decoded = graphics->DecodeImage(block, std::nullopt);
    if (decoded.Empty()) return false;
    picture = std::move(decoded);
    return true;
}

int NormalizeAngle(int angle) {
    if (angle > 359) angle %= 360;
    if (angle < -359) angle = -((-angle) % 360);
    return angle < 0 ? angle + 360 : angle;
}

bool HasOwnTransparency(const TBitmap& picture) {
    return std::ranges::any_of(picture.Pixels(), [](TPixel pixel) { return (pixel & kAlphaMask) != kAlphaMask; });
}

}  // namespace

std::span<const TPictureFmt> PictureFormats() {
    static const auto formats = [] {
        std::vector<TPictureFmt> list;
        for (const FormatRow& row : kFormats) list.push_back(row.format);
        return list;
    }();
    return formats;
}

VELMORA_DESCRIBE(TPictureItem) {}

void TPictureItem::SetPicture(TBitmap picture) {
    source_ = std::move(picture);
    shown_ = source_;
}

void TPictureItem::ApplyTransparency(TColor color) {
    shown_ = color == clNone || HasOwnTransparency(source_) ? source_ : source_.WithColorKey(color);
}

VELMORA_DESCRIBE(TImageStoreItem) {}

TPictureItem& TImageStoreItem::Base() {
    if (!base_) base_ = New<TPictureItem>(this);
    return *base_;
}

void TImageStoreItem::SetTransparentColor(TColor color) {
    if (color == transparentColor_) return;
    transparentColor_ = color;
    Base().ApplyTransparency(color);
    for (TPictureItem* const variant : variants_) variant->ApplyTransparency(color);
}

TPictureItem* TImageStoreItem::GetVariant(int angle, bool mirrorH, bool grey, bool mirrorV) {
    angle = NormalizeAngle(angle);
    if (angle == 0 && !mirrorH && !mirrorV && !grey) return &Base();
    for (TPictureItem* const variant : variants_) {
        if (variant->angle == angle && variant->mirrorH == mirrorH && variant->mirrorV == mirrorV &&
            variant->grey == grey) {
            ++variant->useCount;
            return variant;
        }
    }
    TBitmap first = Base().Source();
    if (first.Width() == 0) return nullptr;
    TColor key = transparentColor_ != clNone ? transparentColor_ : kDefaultTransparentColor;
    const int width = first.Width(), height = first.Height();
    if (mirrorH || mirrorV) {
        TBitmap mirrored{width, height};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                mirrored.SetPixel(mirrorH ? width - 1 - x : x, mirrorV ? height - 1 - y : y, first.Pixel(x, y));
            }
        }
        first = std::move(mirrored);
    }
    if (grey) {
        GrayscaleBitmap(first);
        key = GreyOf(key);
    }
    if (angle != 0) {
        TBitmap turned;
        RotateBitmap(first, turned, {width / 2, height / 2}, key, false, angle);
        first = std::move(turned);
    }
    TPictureItem& variant = *New<TPictureItem>(this);
    variant.SetPicture(std::move(first));
    variant.angle = angle;
    variant.mirrorH = mirrorH;
    variant.mirrorV = mirrorV;
    variant.grey = grey;
    variant.ApplyTransparency(key);
    variants_.push_back(&variant);
    return &variant;
}

void TImageStoreItem::ReleaseVariant(TPictureItem& variant) {
    if (&variant == base_.Get()) return;
    variant.useCount = std::max(variant.useCount - 1, 0);
    if (variant.useCount == 0) variant.Free();
}

void TImageStoreItem::Notification(TComponent& component, TOperation operation) {
    Inherited::Notification(component, operation);
    if (operation == TOperation::opRemove) std::erase(variants_, &component);
}

VELMORA_DESCRIBE(TImageStore) {}

bool TImageStore::LoadImage(std::int32_t, TImageStoreItem&) {
    return false;
}

TImageStoreItem* TImageStore::GetImage(std::int32_t mediaId) {
    if (clearing_ > 0) return nullptr;
    if (const int index = IndexOfId(mediaId); index >= 0) return items_[index];
    Owned<TImageStoreItem> item{New<TImageStoreItem>(nullptr)};
    if (!LoadImage(mediaId, *item)) {
        item->mediaId = mediaId;
        item->SetPicture(TBitmap{});
    }
    TImageStoreItem* const added = item.Detach();
    InsertComponent(*added);
    items_.push_back(added);
    return added;
}

TPictureItem* TImageStore::GetPicture(std::int32_t mediaId, int angle, bool grey, bool mirrorV, bool mirrorH) {
    TImageStoreItem* const item = GetImage(mediaId);
    return item != nullptr ? item->GetVariant(angle, mirrorH, grey, mirrorV) : nullptr;
}

void TImageStore::Clear() {
    ++clearing_;
    while (!items_.empty()) items_.back()->Free();
    --clearing_;
}

TImageStoreItem& TImageStore::GetItem(int index) const {
    CheckIndex(index, Count());
    return *items_[index];
}

int TImageStore::IndexOfId(std::int32_t mediaId) const {
    const auto found = std::ranges::find(items_, mediaId, &TImageStoreItem::mediaId);
    return found != items_.end() ? static_cast<int>(found - items_.begin()) : -1;
}

void TImageStore::Delete(int index) {
    GetItem(index).Free();
}

void TImageStore::RemoveImage(std::int32_t mediaId) {
    if (const int index = IndexOfId(mediaId); index >= 0) Delete(index);
}

void TImageStore::Notification(TComponent& component, TOperation operation) {
    Inherited::Notification(component, operation);
    if (operation == TOperation::opRemove) std::erase(items_, &component);
}

VELMORA_DESCRIBE(TImageParam) {
    c.Property("ImageId", &TImageParam::ImageId, &TImageParam::SetImageId).Stored(false);
    c.Property("Angle", &TImageParam::Angle, &TImageParam::SetAngle).Default(0);
    c.Property("MirrorH", &TImageParam::MirrorH, &TImageParam::SetMirrorH).Default(false);
    c.Property("MirrorV", &TImageParam::MirrorV, &TImageParam::SetMirrorV).Default(false);
}

void TImageParam::SetImageId(std::int32_t id) {
    if (id == imageId_) return;
    ReleaseImage();
    imageId_ = id;
    Fire(OnChange, *this);
}

void TImageParam::SetAngle(int angle) {
    Change(angle_, angle);
}

void TImageParam::SetMirrorH(bool mirror) {
    Change(mirrorH_, mirror);
}

void TImageParam::SetMirrorV(bool mirror) {
    Change(mirrorV_, mirror);
}

void TImageParam::SetGreyed(bool greyed) {
    Change(greyed_, greyed);
}

bool TImageParam::AcquireImage() {
    if (!picture_ && imageId_ > 0) {
        TCustomScheme* const scheme = FindOwnerScheme(this);
        if (scheme != nullptr && scheme->ImageStore() != nullptr) {
            picture_ = scheme->ImageStore()->GetPicture(imageId_, angle_, greyed_, mirrorV_, mirrorH_);
            if (picture_) picture_->FreeNotification(*this);
        }
    }
    return picture_ != nullptr;
}

void TImageParam::ReleaseImage() {
    if (!picture_) return;
    TPictureItem* const picture = picture_;
    picture_ = nullptr;
    picture->RemoveFreeNotification(*this);
    if (auto* const item = dynamic_cast<TImageStoreItem*>(picture->Owner())) item->ReleaseVariant(*picture);
}

void TImageParam::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TImageParam*>(&source);
    if (other == nullptr) return Inherited::Assign(source);
    ReleaseImage();
    imageId_ = other->imageId_;
    angle_ = other->angle_;
    mirrorH_ = other->mirrorH_;
    mirrorV_ = other->mirrorV_;
}

void TImageParam::Clear() {
    ReleaseImage();
    imageId_ = 0;
    angle_ = 0;
    mirrorH_ = mirrorV_ = false;
}

void TImageParam::Notification(TComponent& component, TOperation operation) {
    Inherited::Notification(component, operation);
    if (operation == TOperation::opRemove && &component == picture_.Get()) {
        picture_ = nullptr;
        Fire(OnChange, *this);
    }
}

bool LoadPictureFromBuffer(TBitmap& picture, std::string_view extension, ByteView block) {
    const FormatRow* const row = FindFormat(extension);
    return row != nullptr && LoadWithFormat(picture, *row, block);
}

std::string DetectPictureFileFormat(const std::filesystem::path& file) {
    std::ifstream stream{file, std::ios::binary};
    if (!stream) return {};
    const std::string content{std::istreambuf_iterator<char>{stream}, {}};
    const ByteView block = AsBytes(content);
    TBitmap scratch;
    if (const FormatRow* const own = FindFormat(file.extension().string());
        own && LoadWithFormat(scratch, *own, block)) {
        return std::string{own->format.extension};
    }
    for (const FormatRow& row : kFormats) {
        if (LoadWithFormat(scratch, row, block)) return std::string{row.format.extension};
    }
    return {};
}

TFileFilter GetPictureFileFilter() {
    std::string text;
    std::string masks;
    for (const FormatRow& row : kFormats) {
        masks += (masks.empty() ? "*." : ";*.") + std::string{row.format.extension};
        if (row.format.hidden) continue;
        text += (text.empty() ? "" : "|") + std::string{row.format.filter};
    }
    text += "|" + std::string{"Все файлы изображений"_cp} + " (" + masks + ")|" + masks + "|" + std::string{kAllFiles};
    return {.text = text, .rows = 9};
}

std::string GetPictureFilterByExt(std::string_view extension) {
    const FormatRow* const row = FindFormat(extension);
    return std::string{row != nullptr ? row->format.filter : kAllFiles};
}

TColor GreyOf(TColor color) {
    const TRgb rgb = ColorToRGB(color);
    const auto grey = static_cast<std::uint8_t>((rgb.red + rgb.green + rgb.blue) / 3);
    return RgbColor(grey, grey, grey);
}

}  // namespace velmora
