// The pictures of the project tree, at the indexes its items name; painted from our own SVG files, with the colour of
// a node or point kind put in for "currentColor".
#include <span>

#include "desktop/common/browse/browse_dialogs.h"
#include "desktop/common/browse/project_tree.h"
#include "platform/base/strings.h"
#include "platform/controls/graphics/image_list.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/embedded_file.h"

namespace velmora {

std::span<const EmbeddedFile> ProjectTreeIcons();

namespace {

// Node kinds 1 to 4, and the four families of point kinds.
constexpr const char* kNodeColors[] = {"#2f7fd0", "#3fae49", "#e08a2a", "#8a5ac8"};
constexpr const char* kPointColors[] = {"#2f7fd0", "#3fae49", "#e08a2a", "#8a8f96"};
constexpr int kIoTypes = 4;

std::string_view Icon(std::string_view name) {
    for (const EmbeddedFile& file : ProjectTreeIcons()) {
        if (file.name == std::string{"icons/"} + std::string{name} + ".svg") return file.contents;
    }
    return {};
}

TBitmap Paint(std::string_view name, std::string_view color = {}) {
    IGraphicsService* graphics = Graphics();
    const std::string svg = color.empty() ? std::string{Icon(name)} : ReplaceStr(Icon(name), "currentColor", color);
    if (graphics == nullptr || svg.empty()) return {};
    return graphics->DecodeImage(AsBytes(svg), TSize{TImageList::kDefaultSide, TImageList::kDefaultSide});
}

void Put(TImageList& images, int index, const TBitmap& picture) {
    const TBitmap blank{TImageList::kDefaultSide, TImageList::kDefaultSide};
    while (images.Count() <= index) images.Add(blank);
    if (!picture.Empty()) images.Replace(index, picture);
}

}  // namespace

void LoadProjectTreeImages(TImageList& images) {
    using namespace project_tree;
    Put(images, kNetworkImage, Paint("network"));
    Put(images, kMyComputerImage, Paint("computer"));
    Put(images, kServerImage, Paint("server"));
    Put(images, kProjectImage, Paint("project"));
    Put(images, kLocalProjectImage, Paint("project_local"));
    for (int kind = 0; kind < 4; ++kind) Put(images, kFirstNodeImage + kind, Paint("node", kNodeColors[kind]));
    Put(images, kArchiveImage, Paint("archive"));
    Put(images, kAggregateImage, Paint("folder"));
    for (int family = 0; family < 4; ++family) {
        const TBitmap point = Paint("point", kPointColors[family]);
        for (int io = 0; io < kIoTypes; ++io) Put(images, kPointImage + family * kIoTypes + io, point);
    }
    const int overlays = images.Count();
    const std::pair<int, const char*> kOverlays[] = {{kTypedServerOverlay, "overlay_typed"},
                                                     {kActiveArchiveOverlay, "overlay_active"},
                                                     {kSharedProjectOverlay, "overlay_shared"}};
    for (int i = 0; i < 3; ++i) {
        Put(images, overlays + i, Paint(kOverlays[i].second));
        images.SetOverlay(kOverlays[i].first, overlays + i);
    }
}

void LoadNetworkTreeImages(TImageList& images) {
    Put(images, wnet_tree::kNetworkImage, Paint("network"));
    Put(images, wnet_tree::kServerImage, Paint("server"));
}

void PutTreeImage(TImageList& images, int index, std::string_view icon) {
    Put(images, index, Paint(icon));
}

}  // namespace velmora
