#include "desktop/workbench/shell/desktop_profiles.h"

#include <charconv>
#include <string>

namespace velmora {
namespace {

struct ProfileDefault {
    std::string_view entry;
    // "0", "1", or empty where the profile has no entry of its own.
    std::array<std::string_view, kDesktopProfileCount> values;
};

constexpr ProfileDefault kDefaults[] = {
    {"OutputPanel", {"0", "0", "0", "0"}},     {"InspectorPanel", {"0", "0", "0", "1"}},
    {"ToolboxPanel", {"0", "1", "1", "1"}},    {"IecVarsPanel", {"0", "1", "0", "0"}},
    {"IecStructPanel", {"0", "1", "0", "0"}},  {"SchemeVarsPanel", {"0", "0", "0", "1"}},
    {"DebugVarsPanel", {"", "0", "1", ""}},    {"DebugServicePanel", {"", "0", "1", ""}},
    {"CompileToolbar", {"", "1", "1", ""}},    {"DebugToolbar", {"", "1", "1", ""}},
    {"FlipRotateToolbar", {"", "0", "", "1"}}, {"LayoutToolbar", {"", "0", "", "1"}},
};

constexpr std::array<std::string_view, kDesktopProfileCount> kNames = {"Explorer", "IecEditor", "IecDebug",
                                                                       "SchemeEditor"};

}  // namespace

DesktopProfile ProfileOfDesktopKind(int desktopKind) {
    switch (desktopKind) {
        case 1:
        case 3: return DesktopProfile::IecEditor;
        case 2:
        case 4: return DesktopProfile::IecDebug;
        case 5: return DesktopProfile::SchemeEditor;
        default: return DesktopProfile::Explorer;
    }
}

std::string_view ProfileName(DesktopProfile profile) {
    return kNames[static_cast<std::size_t>(profile)];
}

void TDesktopProfiles::AddDefaults() {
    for (std::size_t index = 0; index < kDesktopProfileCount; ++index) {
        TStringList& list = lists_[index];
        for (const ProfileDefault& row : kDefaults) {
            if (!row.values[index].empty() && list.IndexOfName(row.entry) < 0) {
                list.SetValue(row.entry, row.values[index]);
            }
        }
    }
}

bool TDesktopProfiles::IsVisible(DesktopProfile profile, std::string_view entry) const {
    return Of(profile).Value(entry) == "1";
}

void TDesktopProfiles::SetVisible(DesktopProfile profile, std::string_view entry, bool visible) {
    Of(profile).SetValue(entry, visible ? "1" : "0");
}

std::optional<TDesktopProfiles::PanelSize> TDesktopProfiles::Size(DesktopProfile profile,
                                                                  std::string_view panel) const {
    const std::string text = SizesOf(profile).Value(panel);
    const std::size_t cross = text.find('x');
    if (cross == std::string::npos) return std::nullopt;
    PanelSize size;
    const char* const end = text.data() + text.size();
    const auto width = std::from_chars(text.data(), text.data() + cross, size.width);
    const auto height = std::from_chars(text.data() + cross + 1, end, size.height);
    if (width.ec != std::errc{} || width.ptr != text.data() + cross || height.ec != std::errc{} || height.ptr != end ||
        size.width <= 0 || size.height <= 0) {
        return std::nullopt;
    }
    return size;
}

void TDesktopProfiles::SetSize(DesktopProfile profile, std::string_view panel, PanelSize size) {
    SizesOf(profile).SetValue(panel, std::to_string(size.width) + "x" + std::to_string(size.height));
}

}  // namespace velmora
