#include "desktop/designer/editor/component_container.h"

#include <algorithm>
#include <vector>

#include "desktop/designer/base/design_utils.h"
#include "desktop/designer/elements/element_roots.h"
#include "platform/base/string_list.h"
#include "platform/base/strings.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/graphics/parts.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/bytes.h"
#include "platform/os/cp1251.h"
#include "platform/os/embedded_file.h"

namespace velmora {

std::span<const EmbeddedFile> ComponentContainerIcons();

namespace {

constexpr std::string_view kDefaultImage = "DEF_COMP_IMAGE";
constexpr int kPictureSide = 32;  // drawn smaller; large enough for a zoom of 200%

struct ComponentImage {
    const ClassInfo* componentClass;
    std::string resourceName;
    TBitmap picture;
};

TBitmap LoadIcon(std::string_view resourceName) {
    const std::string file = "icons/" + ToLowerAscii(resourceName) + ".svg";
    IGraphicsService* const graphics = Graphics();
    if (graphics == nullptr) return {};
    for (const EmbeddedFile& icon : ComponentContainerIcons()) {
        if (icon.name == file) return graphics->DecodeImage(AsBytes(icon.contents), TSize{kPictureSide, kPictureSide});
    }
    return {};
}

std::vector<ComponentImage>& Images() {
    static std::vector<ComponentImage> images{{&TComponent::StaticClass(), std::string{kDefaultImage}, {}}};
    return images;
}

// Pictures are decoded when first drawn: the graphics service may come after the registrations.
const TBitmap& PictureOf(ComponentImage& image) {
    if (image.picture.Empty()) image.picture = LoadIcon(image.resourceName);
    return image.picture;
}

int ClampPosition(int value) {
    return std::clamp(value, 0, TComponentContainer::kPositionLimit);
}

}  // namespace

VELMORA_DESCRIBE(TComponentContainer) {}

TComponentContainer* TComponentContainer::Create(TCustomVelDesignField& surface, TComponent& component) {
    auto* const container = New<TComponentContainer>(nullptr);
    container->SetParentColor(false);
    container->component_ = &component;
    container->imageIndex_ = IndexOfComponentImage(component.Class());
    container->scale_ = surface.GetScale();
    container->UpdateBounds();
    return container;
}

void TComponentContainer::Done() {
    component_ = nullptr;
    Inherited::Done();
}

void TComponentContainer::SetSelectedState(bool value) {
    SetAndInvalidate(selected_, value);
}

void TComponentContainer::UpdateBounds() {
    const TDesignPosition position = component_ ? component_->DesignPosition() : TDesignPosition{};
    SetOrigRect(TRect::At({position.left, position.top}, {kSide, kSide}));
}

void TComponentContainer::SetOrigRect(const TRect& rect) {
    const TPoint corner{ClampPosition(rect.left), ClampPosition(rect.top)};
    if (component_) component_->SetDesignPosition({corner.x, corner.y});
    origRect_ = TRect::At(corner, {kSide, kSide});
    ApplyBounds();
}

void TComponentContainer::SetScale(double value) {
    if (value == scale_) return;
    scale_ = value;
    ApplyBounds();
}

void TComponentContainer::UpdateScale() {
    UpdateBounds();
    for (TControl* const child : Controls()) {
        if (auto* const notices = FastCast<IElementParentNotices>(child)) {
            notices->ParentOrigFontChanged();
            notices->ParentSmoothEdgesChanged();
        }
    }
}

void TComponentContainer::ApplyBounds() {
    const auto scaled = [&](int value) { return RoundOutward(value * scale_); };
    SetBounds({scaled(origRect_.left), scaled(origRect_.top), scaled(origRect_.right), scaled(origRect_.bottom)});
}

bool TComponentContainer::GetContextMenuNames(TStringList& names) {
    names.Clear();
    return false;
}

void TComponentContainer::AddHint(TStringList& lines) {
    if (auto* const hint = FastCast<IElementHint>(component_.Get())) hint->AddHint(lines);
}

void TComponentContainer::Paint(TCanvas& canvas) {
    DrawEdge(canvas, ClientRect(), TEdge::RaisedInner);
    const int side = RoundOutward(kImageSide * scale_);
    TRect image = TRect::At({}, {side, side});
    CenterRect(image, Width() / 2, Height() / 2);
    DrawComponentImage(canvas, image, imageIndex_);
    if (selected_) DrawCornerMarks(canvas, ClientRect(), kAllCorners);
}

void RegisterComponentImage(const ClassInfo& componentClass, std::string_view resourceName) {
    std::vector<ComponentImage>& images = Images();
    std::erase_if(images, [&](const ComponentImage& image) { return image.componentClass == &componentClass; });
    images.push_back({&componentClass, std::string{resourceName.substr(0, 255)}, {}});
}

int IndexOfComponentImage(const ClassInfo& componentClass) {
    const std::vector<ComponentImage>& images = Images();
    const auto found = std::ranges::find(images, &componentClass, &ComponentImage::componentClass);
    return found == images.end() ? -1 : static_cast<int>(found - images.begin());
}

void DrawComponentImage(TCanvas& canvas, const TRect& rect, int index) {
    std::vector<ComponentImage>& images = Images();
    if (images.empty()) return;
    if (index < 0 || index >= static_cast<int>(images.size())) index = 0;
    const TBitmap& picture = PictureOf(images[static_cast<std::size_t>(index)]);
    if (!picture.Empty()) canvas.StretchDraw(rect, picture);
}

bool IsDesignHelperControl(const TControl& control) {
    return FastCast<const TCustomVelSelectionDot>(&control) != nullptr || IsAuxiliaryControl(control) ||
           FastCast<const TCustomVelExecValue>(&control) != nullptr;
}

bool IsComponentContainer(const TControl& control) {
    return FastCast<const TCustomComponentContainer>(&control) != nullptr;
}

}  // namespace velmora
