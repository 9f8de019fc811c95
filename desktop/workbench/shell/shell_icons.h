// The pictures of the status bar, at the indexes of the tool-bar images that the window's panels name.
#pragma once

#include <QPixmap>

namespace velmora {

inline constexpr int kUserStatusIcon = 14;
inline constexpr int kRefreshStatusIcon = 15;
inline constexpr int kOtherUsersStatusIcon = 45;

// Empty for an index without a picture.
QPixmap StatusIcon(int index);

}  // namespace velmora
