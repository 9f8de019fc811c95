// The main window's tool-bar image list: the pictures that its actions and its status bar's panels name by index.
#pragma once

#include <QPixmap>
#include <string_view>

namespace velmora {

inline constexpr int kUserStatusIcon = 14;
inline constexpr int kRefreshStatusIcon = 15;
inline constexpr int kOtherUsersStatusIcon = 45;

// Empty for an index without a picture.
QPixmap ToolbarImage(int index);
// The index of the picture of a tool-bar action, by the action's name; -1 for an action without one.
int ToolbarImageIndex(std::string_view actionName);
// A picture of the shell's panes by its name ("properties", "sort_alpha"); empty for a name without one.
QPixmap ShellPicture(std::string_view name);

}  // namespace velmora
