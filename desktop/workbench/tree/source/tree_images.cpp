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
    {item_image::kTypedList, "typed_list"},
    {item_image::kEvent, "event"},
    {item_image::kFirstNode, "node_controller"},
    {item_image::kFirstNode + 1, "node_station"},
    {item_image::kFirstNode + 2, "node_archive"},
    {item_image::kFirstNode + 3, "node_data_server"},
    {item_image::kFirstNode + 4, "node_universal"},
    {item_image::kIoDeviceList, "io_devices"},
    {item_image::kServerList, "servers"},
    {item_image::kFirstDevice, "device"},
    {item_image::kImageList, "image_list"},
    {item_image::kImage, "image"},
    {item_image::kSoundList, "sound_list"},
    {item_image::kSound, "sound"},
};
// A point's picture: its value family (BOOL, integers, reals, the others) from 37 in steps of four, plus its I/O
// type 1 to 4 (input, output, virtual, diagnostic); 37 itself is a point of no known family.
constexpr int kFirstPointImage = 37;
constexpr std::string_view kPointFamilies[] = {"bool", "int", "real", "other"};
constexpr std::string_view kPointIoTypes[] = {"in", "out", "virtual", "diag"};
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

void LoadPointImages(TImageList& images, int first) {
    Put(images, first, IconFile("point"));
    for (int family = 0; family < 4; ++family) {
        for (int ioType = 1; ioType <= 4; ++ioType) {
            const std::string name =
                "point_" + std::string{kPointFamilies[family]} + "_" + std::string{kPointIoTypes[ioType - 1]};
            Put(images, first + family * 4 + ioType, IconFile(name));
        }
    }
}

void TWorkbenchTreeSource::LoadImages(TImageList& images) {
    if (images.Width() != kSmallSide) return;
    for (const auto& [index, name] : kOwnImages) Put(images, index, IconFile(name));
    LoadPointImages(images, kFirstPointImage);
    for (const TreeImage& image : RegisteredImages()) Put(images, image.index, image.svg);
    for (int overlay = 0; overlay < kOverlayCount; ++overlay) images.SetOverlay(overlay, overlay);
}

}  // namespace velmora
