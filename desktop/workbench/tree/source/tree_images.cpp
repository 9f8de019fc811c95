// The pictures of the project tree at the indexes its items name, painted from our own SVG files. Branches add the
// pictures of the items they compute images for with RegisterTreeImage.
#include <span>
#include <vector>

#include "desktop/workbench/tree/source/tree_source.h"
#include "platform/controls/graphics/image_list.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/embedded_file.h"

namespace velmora {

std::span<const EmbeddedFile> ProjectTreeIconFiles();

namespace {

struct TreeImage {
    int index;
    std::string svg;
};

std::string_view IconFile(std::string_view name) {
    for (const EmbeddedFile& file : ProjectTreeIconFiles()) {
        if (file.name == "icons/" + std::string{name} + ".svg") return file.contents;
    }
    return {};
}

// The overlays 0 to 3 are the first four pictures of the list.
constexpr std::pair<int, std::string_view> kOwnImages[] = {
    {0, "overlay_typed"},
    {1, "overlay_readonly"},
    {2, "overlay_active"},
    {3, "overlay_shared"},
    {item_image::kNetwork, "network"},
    {item_image::kMyComputer, "computer"},
    {item_image::kFavorites, "favorites"},
    {item_image::kServer, "server"},
    {item_image::kProject, "project"},
    {item_image::kLocalProject, "project_local"},
    {item_image::kPoint, "point"},
    {item_image::kSystemParams, "params"},
    {item_image::kTimeZone, "time_zone"},
    {item_image::kStatusBits, "status_bits"},
    {item_image::kLibraries, "libraries"},
    {item_image::kUserList, "user_list"},
    {item_image::kUser, "user"},
    {item_image::kResources, "resources"},
    {item_image::kPointList, "point_list"},
    {item_image::kAggr, "folder"},
    {item_image::kNodeList, "node_list"},
    {item_image::kTaskList, "task_list"},
    {item_image::kTask, "task"},
    {item_image::kArchiveList, "archive_list"},
    {item_image::kArchive, "archive"},
    {item_image::kUserGrants, "grants"},
    {item_image::kEventList, "event_list"},
    {item_image::kCondition, "condition"},
    {item_image::kSeverity, "severity"},
};
constexpr int kOverlayCount = 4;
constexpr int kSmallSide = 16;

std::vector<TreeImage>& RegisteredImages() {
    static std::vector<TreeImage> images;
    return images;
}

void Put(TImageList& images, int index, std::string_view svg) {
    IGraphicsService* const graphics = Graphics();
    const TBitmap blank{images.Width(), images.Height()};
    while (images.Count() <= index) images.Add(blank);
    if (graphics == nullptr || svg.empty()) return;
    const TBitmap picture = graphics->DecodeImage(AsBytes(svg), images.Size());
    if (!picture.Empty()) images.Replace(index, picture);
}

}  // namespace

void RegisterTreeImage(int index, std::string svg) {
    RegisteredImages().push_back({index, std::move(svg)});
}

void TWorkbenchTreeSource::LoadImages(TImageList& images) {
    if (images.Width() != kSmallSide) return;
    for (const auto& [index, name] : kOwnImages) Put(images, index, IconFile(name));
    for (const TreeImage& image : RegisteredImages()) Put(images, image.index, image.svg);
    for (int overlay = 0; overlay < kOverlayCount; ++overlay) images.SetOverlay(overlay, overlay);
}

}  // namespace velmora
