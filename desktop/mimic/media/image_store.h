// The pictures of a project, loaded once per program by media id and shared by every scheme: the base picture and
// its variants turned, mirrored or greyed, each alive while some element uses it. Where a picture comes from is the
// host's LoadImage (the workbench's media table, the operator station's configuration).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/components/component.h"
#include "platform/controls/graphics/bitmap.h"
#include "platform/os/bytes.h"

namespace velmora {

struct TPictureFmt {
    std::string_view extension;
    std::string_view filter;
    bool hidden;
};
std::span<const TPictureFmt> PictureFormats();

class TPictureItem : public TComponent {
    VELMORA_CLASS(TPictureItem, TComponent)

    // As drawn: pixels of the transparent colour are clear.
    const TBitmap& Picture() const { return shown_; }
    const TBitmap& Source() const { return source_; }
    void SetPicture(TBitmap picture);
    void ApplyTransparency(TColor color);

    int angle = 0;
    bool mirrorH = false;
    bool mirrorV = false;
    bool grey = false;
    int useCount = 1;

private:
    TBitmap source_;
    TBitmap shown_;
};

class TImageStoreItem : public TComponent {
    VELMORA_CLASS(TImageStoreItem, TComponent)

    static constexpr TColor kDefaultTransparentColor = static_cast<TColor>(0xFF00FF);

    std::int32_t mediaId = 0;
    std::int32_t idno = 0;

    TPictureItem& Base();
    void SetPicture(const TBitmap& picture) { Base().SetPicture(picture); }
    TColor TransparentColor() const { return transparentColor_; }
    void SetTransparentColor(TColor color);
    TPictureItem* GetVariant(int angle, bool mirrorH, bool grey, bool mirrorV);
    void ReleaseVariant(TPictureItem& variant);
    int VariantCount() const { return static_cast<int>(variants_.size()); }

protected:
    void Notification(TComponent& component, TOperation operation) override;

private:
    Ref<TPictureItem> base_;
    std::vector<TPictureItem*> variants_;
    TColor transparentColor_ = clNone;
};

class TImageStore : public TComponent {
    VELMORA_CLASS(TImageStore, TComponent)

    // The host fills the new item: media id, IDNO, the base picture and its transparent colour.
    virtual bool LoadImage(std::int32_t mediaId, TImageStoreItem& item);

    TImageStoreItem* GetImage(std::int32_t mediaId);
    TPictureItem* GetPicture(std::int32_t mediaId, int angle, bool grey, bool mirrorV, bool mirrorH);
    void Clear();
    int Count() const { return static_cast<int>(items_.size()); }
    TImageStoreItem& GetItem(int index) const;
    int IndexOfId(std::int32_t mediaId) const;
    void Delete(int index);
    void RemoveImage(std::int32_t mediaId);

protected:
    void Notification(TComponent& component, TOperation operation) override;

private:
    std::vector<TImageStoreItem*> items_;
    int clearing_ = 0;
};

// The picture reference of an element. The owner streams the id itself.
class TImageParam : public TComponent {
    VELMORA_CLASS(TImageParam, TComponent)

    TNotifyEvent OnChange;

    std::int32_t ImageId() const { return imageId_; }
    void SetImageId(std::int32_t id);
    int Angle() const { return angle_; }
    void SetAngle(int angle);
    bool MirrorH() const { return mirrorH_; }
    void SetMirrorH(bool mirror);
    bool MirrorV() const { return mirrorV_; }
    void SetMirrorV(bool mirror);
    bool Greyed() const { return greyed_; }
    void SetGreyed(bool greyed);

    bool AcquireImage();
    void ReleaseImage();
    TPictureItem* GetPicture() const { return picture_; }
    int GetImageWidth() const { return picture_ ? picture_->Picture().Width() : 0; }
    int GetImageHeight() const { return picture_ ? picture_->Picture().Height() : 0; }
    void Assign(const TPersistent& source) override;
    void Clear();

protected:
    void Done() override { ReleaseImage(); }
    void Notification(TComponent& component, TOperation operation) override;

private:
    template <class Field, class Value>
    void Change(Field& field, Value value) {
        if (field == value) return;
        field = value;
        Fire(OnChange, *this);
    }

    std::int32_t imageId_ = 0;
    int angle_ = 0;
    bool mirrorH_ = false;
    bool mirrorV_ = false;
    bool greyed_ = false;
    Ref<TPictureItem> picture_;
};

bool LoadPictureFromBuffer(TBitmap& picture, std::string_view extension, ByteView block);
std::string DetectPictureFileFormat(const std::filesystem::path& file);
struct TFileFilter {
    std::string text;
    int rows = 0;
};
TFileFilter GetPictureFileFilter();
std::string GetPictureFilterByExt(std::string_view extension);

// The grey of a transparent colour in a greyed picture: (red + green + blue) div 3 in all three channels.
TColor GreyOf(TColor color);

}  // namespace velmora
