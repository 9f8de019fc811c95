// The image element: a picture of the project's image store in a framed field, sized to the picture or placed,
// stretched or tiled in the field.
#pragma once

#include "desktop/designer/elements/element.h"
#include "desktop/mimic/controls/buttons.h"
#include "desktop/mimic/elements/animation.h"
#include "desktop/mimic/media/image_store.h"
#include "desktop/mimic/scheme/interfaces.h"

namespace velmora {

class TMsImage : public TVelCustomRect, public IElementHint, public ISchemeObjectNotify, public ISchemeStoreLink {
    VELMORA_CLASS(TMsImage, TVelCustomRect)

    TMsImage();

    TImageParam& Image() { return *image_; }
    void SetImage(const TImageParam& image) { image_->Assign(image); }
    std::int32_t ImageId() const { return image_->ImageId(); }
    void SetImageId(std::int32_t id) { image_->SetImageId(id); }
    TAniDrawImageStyle ImageDrawStyle() const { return drawStyle_; }
    void SetImageDrawStyle(TAniDrawImageStyle style);
    TPlace ImagePlace() const { return place_; }
    void SetImagePlace(TPlace place);
    bool AutoFieldSize() const { return autoFieldSize_; }
    void SetAutoFieldSize(bool on);

    // With AutoFieldSize, the field takes the picture's size and the border.
    void FitToImage();

    void SetBorderWidth(int width) override;
    void SetOrigRect(const TRect& rect) override;
    void SetDefaultRect(const TRect& rect, bool alsoOrig) override;
    bool ContainsPoint(TPoint point) override { return ClientRect().Contains(point); }
    bool IntersectsRect(const TRect& rect) override;
    TElementParamKinds GetParamKinds() override;
    TElementParamKinds GetParamKinds2() override { return param_kind::kImage; }
    bool GetParam(std::any& value, TElementParamKinds kind) override;
    bool SetParam(const std::any& value, TElementParamKinds kind) override;
    bool CanFlip(TFlipType /*flip*/) override { return true; }
    bool CanRotate(TRotateType /*rotate*/) override { return true; }
    void Flip(TFlipType flip) override;
    void Rotate(TRotateType rotate) override;
    void DefineProperties(TFiler& filer) override;

    void AddHint(TStringList& lines) override;
    void RemapObjectIds(TMediaKind kind, const TStringList& map) override;
    void SetImageStore(TImageStore* store) override;

protected:
    void Paint(TCanvas& canvas) override;
    void ColorChanged() override;

private:
    void DrawImage(TCanvas& canvas);
    TPictureItem* Picture() { return picture_.Acquire(*this, *image_, false); }

    Owned<TImageParam> image_;
    TButtonPicture picture_;
    TAniDrawImageStyle drawStyle_ = TDrawImageStyle::disStretch;
    TPlace place_ = TPlace::pCenter;
    bool autoFieldSize_ = true;
};

}  // namespace velmora
