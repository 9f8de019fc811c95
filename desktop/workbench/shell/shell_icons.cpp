#include "desktop/workbench/shell/shell_icons.h"

#include <span>
#include <string>

#include "platform/controls/services/desktop_services.h"
#include "platform/os/bytes.h"
#include "platform/os/embedded_file.h"
#include "platform/ui/qt_values.h"

namespace velmora {

std::span<const EmbeddedFile> ShellIcons();

namespace {

constexpr int kSide = 16;

std::string_view IconName(int index) {
    switch (index) {
        case kUserStatusIcon: return "user";
        case kRefreshStatusIcon: return "refresh";
        case kOtherUsersStatusIcon: return "users";
        default: return {};
    }
}

}  // namespace

QPixmap StatusIcon(int index) {
    return ShellPicture(IconName(index));
}

QPixmap ShellPicture(std::string_view name) {
    IGraphicsService* const graphics = Graphics();
    if (name.empty() || graphics == nullptr) return {};
    const std::string path = "icons/" + std::string{name} + ".svg";
    for (const EmbeddedFile& file : ShellIcons()) {
        if (file.name == path) {
            return QPixmap::fromImage(ToQt(graphics->DecodeImage(AsBytes(file.contents), TSize{kSide, kSide})));
        }
    }
    return {};
}

}  // namespace velmora
