// Any text may be enumerated, and whatever the enumeration names can be looked up.
#include <cstdint>
#include <cstdlib>

#include "core/text/ini.h"

namespace velmora {
namespace {

void ReadKeys(std::string_view body) {
    IniEnumSectionKeys(body, kIniNoSection, [&](std::string_view key, std::string_view /*value*/) {
        if (!IniFindValue(body, kIniNoSection, key)) std::abort();
        IniReadChar(body, kIniNoSection, key, 0);
        IniReadInteger(body, kIniNoSection, key, 0);
        IniReadFloat(body, kIniNoSection, key, 0);
        return true;
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text{reinterpret_cast<const char*>(data), size};
    ReadKeys(text);
    IniEnumSections(text, [&](std::string_view name, std::string_view body) {
        if (!IniFindSection(text, name)) std::abort();
        ReadKeys(body);
        return true;
    });
    return 0;
}

}  // namespace velmora
