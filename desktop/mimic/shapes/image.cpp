#include "desktop/mimic/shapes/image.h"

#include "desktop/designer/base/design_utils.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/scheme/runtime_requests.h"
#include "desktop/mimic/scheme/scheme.h"
#include "platform/base/string_list.h"
#include "platform/base/strings.h"
#include "platform/components/class_builder.h"
#include "platform/components/filer.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/graphics/path.h"
#include "platform/os/cp1251.h"

namespace velmora {
VELMORA_DESCRIBE(TMsImage) {
    using T = TMsImage;
    c.Object("Image", &T::Image, &T::SetImage);
    c.Property("ImageId", &T::ImageId, &T::SetImageId).Default(0);
    c.Property("ImageDrawStyle", &T::ImageDrawStyle, &T::SetImageDrawStyle).Default(TDrawImageStyle::disStretch);
    c.Property("ImagePlace", &T::ImagePlace, &T::SetImagePlace).Default(TPlace::pCenter);
    c.Property("AutoFieldSize", &T::AutoFieldSize, &T::SetAutoFieldSize).Default(true);
    c.Redeclare("BorderType").Default(TBorderType::btNone);
    c.Redeclare("FillStyle").Default(TBrushStyle::bsClear);
    c.Redeclare("ParentColor").Default(true);
}

TMsImage::TMsImage() : image_{NewOwned<TImageParam>()} {
    image_->OnChange = [this](TObject&) {
        if (IsLoading()) return;
        picture_.Release();
        FitToImage();
        Invalidate();
    };
    lineVariant_ = 7;
    fillVariant_ = 63;
    TVelCustomRect::SetBorderType(TBorderType::btNone);
    SetFillStyle(TBrushStyle::bsClear);
    SetParentColor(true);
}

void TMsImage::SetImageDrawStyle(TAniDrawImageStyle style) {
    if (static_cast<int>(style) > static_cast<int>(TDrawImageStyle::disTile) || style == drawStyle_) return;
    drawStyle_ = style;
    if (IsLoading()) return;
    if (style != TDrawImageStyle::disSingle) autoFieldSize_ = false;
    FitToImage();
    Invalidate();
}

void TMsImage::SetImagePlace(TPlace place) {
    if (place == place_) return;
    place_ = place;
    if (IsLoading()) return;
    FitToImage();
    Invalidate();
}

void TMsImage::SetAutoFieldSize(bool on) {
    if (IsLoading()) {
        autoFieldSize_ = on;
        return;
    }
    if (on == autoFieldSize_) return;
    autoFieldSize_ = on;
    if (on) {
        FitToImage();
        Invalidate();
    }
}

void TMsImage::FitToImage() {
    if (!autoFieldSize_) return;
    TPictureItem* const picture = Picture();
    if (picture == nullptr) return;
    const TSize size = picture->Picture().Size();
    const int border = BorderType() != TBorderType::btNone && BorderWidth() > 0 ? 2 * BorderWidth() : 0;
    const TRect orig = OrigSize().OrigRect();
    OrigSize().SetOrigRect(TRect::At({orig.left, orig.top}, {size.width + 1 + border, size.height + 1 + border}));
    ApplyScale();
    UpdateGradient();
    Invalidate();
}

void TMsImage::SetBorderWidth(int width) {
    Inherited::SetBorderWidth(width);
    if (!autoFieldSize_) return;
    FitToImage();
    Invalidate();
}

void TMsImage::SetOrigRect(const TRect& rect) {
    const bool changed = rect != OrigSize().OrigRect();
    Inherited::SetOrigRect(rect);
    // Resizing by hand ends the sizing to the picture.
    if (changed && !IsLoading()) autoFieldSize_ = false;
}

void TMsImage::SetDefaultRect(const TRect& rect, bool alsoOrig) {
    OrigSize().SetDefaultRect(rect);
    if (alsoOrig) Inherited::SetOrigRect(rect);
}

bool TMsImage::IntersectsRect(const TRect& rect) {
    return rect.Moved({-Left(), -Top()}).Intersects(ClientRect());
}

TElementParamKinds TMsImage::GetParamKinds() {
    return Inherited::GetParamKinds() | param_kind::kImage | param_kind::kLine | param_kind::kFill;
}

bool TMsImage::GetParam(std::any& value, TElementParamKinds kind) {
    if (kind != param_kind::kImage) return Inherited::GetParam(value, kind);
    value = image_->ImageId();
    return true;
}

bool TMsImage::SetParam(const std::any& value, TElementParamKinds kind) {
    if (kind != param_kind::kImage) return Inherited::SetParam(value, kind);
    const auto* const id = std::any_cast<std::int32_t>(&value);
    if (id == nullptr) return false;
    SetImageId(*id);
    return true;
}

void TMsImage::Flip(TFlipType flip) {
    if (flip == TFlipType::fHorz) image_->SetMirrorH(!image_->MirrorH());
    if (flip == TFlipType::fVert) image_->SetMirrorV(!image_->MirrorV());
}

void TMsImage::Rotate(TRotateType rotate) {
    if (rotate == TRotateType::rClockWise) image_->SetAngle(TurnAngle(image_->Angle() + 90));
    if (rotate == TRotateType::rCounterClockWise) image_->SetAngle(TurnAngle(image_->Angle() - 90));
}

void TMsImage::DefineProperties(TFiler& filer) {
    Inherited::DefineProperties(filer);
    // Old schemes stored the style under another name; only the first three styles are taken.
    filer.DefineProperty(
        "DrawStyle",
        [this](const TValueNode& value) {
            const std::string_view names[] = {"disSingle", "disStretch", "disTile"};
            try {
                for (int i = 0; i < 3; ++i) {
                    if (EqualsNoCase(value.AsIdentifier(), names[i])) drawStyle_ = static_cast<TDrawImageStyle>(i);
                }
            } catch (const Exception&) {
            }
        },
        nullptr, false);
}

void TMsImage::AddHint(TStringList& lines) {
    if (!IsDesignTime()) return;
    AddElementHint(lines, *this, ContextMenu(), "Изображение"_cp);
    if (image_->ImageId() == 0) {
        lines.Add("Изображение: (Нет изображения)"_cp);
        return;
    }
    TCustomScheme* const scheme = FindOwnerScheme(this);
    RtGetMediaName request;
    request.mediaId = image_->ImageId();
    lines.Add(scheme != nullptr && scheme->RuntimeRequest(request)
                  ? Format("Изображение: %s"_cp, request.name)
                  : std::string{"Изображение: (Изображение удалено)"_cp});
}

void TMsImage::RemapObjectIds(TMediaKind kind, const TStringList& map) {
    if (kind == TMediaKind::Image) SetImageId(RemapId(ImageId(), map));
}

void TMsImage::SetImageStore(TImageStore* /*store*/) {
    picture_.Release();
    FitToImage();
    Invalidate();
}

void TMsImage::ColorChanged() {
    FitToImage();
    Invalidate();
    Inherited::ColorChanged();
}

void TMsImage::DrawImage(TCanvas& canvas) {
    TPictureItem* const picture = Picture();
    if (picture == nullptr) return;
    const TBitmap& bitmap = picture->Picture();
    const TRect orig = OrigSize().OrigRect();
    TRect field{0, 0, orig.Width(), orig.Height()};
    if (BorderType() != TBorderType::btNone && BorderWidth() > 0) {
        const int w = BorderWidth();
        field = {field.left + w, field.top + w, field.right - w, field.bottom - w};
    }
    if (autoFieldSize_ || drawStyle_ == TDrawImageStyle::disStretch) {
        canvas.StretchDraw(OrigSize().ScaleRect(field), bitmap);
    } else if (drawStyle_ == TDrawImageStyle::disSingle) {
        canvas.StretchDraw(OrigSize().ScaleRect(PlaceIn(field, bitmap.Size(), place_)), bitmap);
    } else if (bitmap.Width() > 0 && bitmap.Height() > 0) {
        for (int y = field.top; y < field.bottom; y += bitmap.Height()) {
            for (int x = field.left; x < field.right; x += bitmap.Width()) {
                canvas.StretchDraw(OrigSize().ScaleRect(TRect::At({x, y}, bitmap.Size())), bitmap);
            }
        }
    }
}

void TMsImage::Paint(TCanvas& canvas) {
    if (FillStyle() != TBrushStyle::bsClear) PaintBackground(canvas, FillStyle(), FillColor(), FillPatternColor());
    TRect clip = ClientRect();
    if (BorderType() != TBorderType::btNone) {
        const int inset = std::max(1, OrigSize().ScaleSize(BorderWidth())) / 2;
        clip = {clip.left + inset, clip.top + inset, clip.right - inset + 1, clip.bottom - inset + 1};
    }
    {
        // The picture stays inside the border; the border and the marks are drawn without that clip.
        const TCanvas::ClipScope scope{canvas, clip};
        if (BorderType() == TBorderType::btFlatRound) {
            const auto corner = static_cast<float>(OrigSize().ScaleSize(BorderCurvature()));
            canvas.IntersectClip(TPath{}.AddRoundRect(ToFloat(clip), {corner, corner}));
        }
        DrawImage(canvas);
    }
    if (BorderType() != TBorderType::btNone) {
        PaintBorder(canvas);
    } else if (IsDesignTime()) {
        const TCanvas::InkScope ink{canvas};
        canvas.pen = TPen{.color = clBlack, .width = 1, .style = TPenStyle::psDash};
        canvas.brush = kNoBrush;
        canvas.Rectangle(ClientRect());
    }
    if (Selected()) DrawAllElementCorners(canvas, *this);
}

}  // namespace velmora
