// Which panels and tool bars the main window shows in each working situation. A profile is a list of name=0 or
// name=1 entries; the window writes the user's changes into the current one and applies another when the active
// editor's kind of work changes. Stored as comma texts in the settings' Desktop section. Each profile also keeps the
// sizes its docked panels had when it was last left, as name=WIDTHxHEIGHT entries, so that the panels come back as
// they were after a switch to another working situation and back.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/string_list.h"

namespace velmora {

enum class DesktopProfile { Explorer, IecEditor, IecDebug, SchemeEditor };
inline constexpr std::size_t kDesktopProfileCount = 4;

// The entries that a profile switch applies, in the order it shows them.
inline constexpr std::array<std::string_view, 12> kProfileEntries = {
    "InspectorPanel",    "ToolboxPanel", "IecVarsPanel",   "IecStructPanel", "SchemeVarsPanel",   "DebugVarsPanel",
    "DebugServicePanel", "OutputPanel",  "CompileToolbar", "DebugToolbar",   "FlipRotateToolbar", "LayoutToolbar"};

// The active editor's desktop kinds: 1 IEC text, 2 its debugging, 3 FBD, 4 its debugging, 5 scheme designing.
DesktopProfile ProfileOfDesktopKind(int desktopKind);
std::string_view ProfileName(DesktopProfile profile);

class TDesktopProfiles {
public:
    TStringList& Of(DesktopProfile profile) { return lists_[static_cast<std::size_t>(profile)]; }
    const TStringList& Of(DesktopProfile profile) const { return lists_[static_cast<std::size_t>(profile)]; }

    // Adds every default entry that a profile lacks, keeping those it has.
    void AddDefaults();
    // An entry that the profile lacks reads as hidden.
    bool IsVisible(DesktopProfile profile, std::string_view entry) const;
    void SetVisible(DesktopProfile profile, std::string_view entry, bool visible);

    struct PanelSize {
        int width = 0;
        int height = 0;
    };
    TStringList& SizesOf(DesktopProfile profile) { return sizes_[static_cast<std::size_t>(profile)]; }
    const TStringList& SizesOf(DesktopProfile profile) const { return sizes_[static_cast<std::size_t>(profile)]; }
    // Nothing when the profile has no size of the panel, or a stored one that is not two positive numbers.
    std::optional<PanelSize> Size(DesktopProfile profile, std::string_view panel) const;
    void SetSize(DesktopProfile profile, std::string_view panel, PanelSize size);

private:
    std::array<TStringList, kDesktopProfileCount> lists_;
    std::array<TStringList, kDesktopProfileCount> sizes_;
};

}  // namespace velmora
