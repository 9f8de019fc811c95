#include "desktop/workbench/iec_editor/debug/frames/debug_images.h"

#include <string_view>

#include "desktop/workbench/tree/source/tree_source.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/bytes.h"

namespace velmora {
namespace {

constexpr int kFirstPointImage = 1;

constexpr std::string_view kVariableImage =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">)"
    R"(<rect x="2.5" y="3.5" width="11" height="9" rx="1.5" fill="#f4d35e" stroke="#6b5a1e"/>)"
    R"(<path d="M5 6l3 4M8 6l-3 4" fill="none" stroke="#30404f" stroke-width="1.3"/>)"
    R"(<path d="M9.5 10h2.5" stroke="#30404f" stroke-width="1.3"/></svg>)";
constexpr std::string_view kBreakpointImages[] = {
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">)"
    R"(<circle cx="8" cy="8" r="5.5" fill="#e02020" stroke="#7a1010"/></svg>)",
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">)"
    R"(<circle cx="8" cy="8" r="5.5" fill="#808000" stroke="#404000"/></svg>)",
};

void Put(TImageList& images, int index, std::string_view svg) {
    while (images.Count() <= index) images.Add(TBitmap{images.Width(), images.Height()});
    IGraphicsService* const graphics = Graphics();
    if (graphics == nullptr) return;
    const TBitmap picture = graphics->DecodeImage(AsBytes(svg), images.Size());
    if (!picture.Empty()) images.Replace(index, picture);
}

}  // namespace

void LoadWatchImages(TImageList& images) {
    Put(images, 0, kVariableImage);
    LoadPointImages(images, kFirstPointImage);
}

void LoadBreakpointImages(TImageList& images) {
    for (int index = 0; index < 2; ++index) Put(images, index, kBreakpointImages[index]);
}

}  // namespace velmora
