// Whatever a settings file holds, saving what was read from it must lose nothing.
#include <cstdlib>

#include "platform/os/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    const SettingsTree tree = ParseSettings({reinterpret_cast<const char*>(data), size});
    if (ParseSettings(FormatSettings(tree)) != tree) std::abort();
    return 0;
}
