// How the station's usage text and start-up errors reach the operator when it has a screen: the usage as an
// information box, each error as an error box with the application's title. Standard error gets them as well.
#pragma once

#include <string>

#include "core/log/device.h"

namespace velmora {

// For the task frame's start report, with the station's usage text. Other lines at the usage level, such as the one
// of a second instance, stay on standard error. The boxes are shown on the main thread; the caller waits for them.
LogTextCallback StationStartBoxes(std::string usage);

}  // namespace velmora
