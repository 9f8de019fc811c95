// The pictures of the status bar, at the indexes of the tool-bar images that the window's panels name.
#pragma once

#include <QPixmap>
#include <string_view>

namespace velmora {

inline constexpr int kUserStatusIcon = 14;
inline constexpr int kRefreshStatusIcon = 15;
inline constexpr int kOtherUsersStatusIcon = 45;

// Empty for an index without a picture.
QPixmap StatusIcon(int index);
// A picture of the shell's panes by its name ("properties", "sort_alpha"); empty for a name without one.
QPixmap ShellPicture(std::string_view name);

}  // namespace velmora
