#include "desktop/workbench/shell/shell_plugins.h"

namespace velmora {

ShellPlugins& Plugins() {
    static ShellPlugins plugins;
    return plugins;
}

}  // namespace velmora
