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

const char* IconName(int index) {
    switch (index) {
        case kUserStatusIcon: return "icons/user.svg";
        case kRefreshStatusIcon: return "icons/refresh.svg";
        case kOtherUsersStatusIcon: return "icons/users.svg";
        default: return nullptr;
    }
}

}  // namespace

QPixmap StatusIcon(int index) {
    const char* const name = IconName(index);
    IGraphicsService* const graphics = Graphics();
    if (name == nullptr || graphics == nullptr) return {};
    for (const EmbeddedFile& file : ShellIcons()) {
        if (file.name == name) {
            return QPixmap::fromImage(ToQt(graphics->DecodeImage(AsBytes(file.contents), TSize{kSide, kSide})));
        }
    }
    return {};
}

}  // namespace velmora
