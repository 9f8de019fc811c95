// Switch -a: the service with an icon in the notification area instead of under the service manager.
#pragma once

namespace velmora {

// Until the user stops it from the icon's menu. A second instance ends at once.
bool RunInTray(int argc, char** argv);

}  // namespace velmora
