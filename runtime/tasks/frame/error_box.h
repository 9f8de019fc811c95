// Shows whoever started a program without a window why it does not run.
// A log device for the time of the start: usage texts and fatal errors go to standard error, the rest nowhere.
#pragma once

#include <string_view>

#include "core/log/device.h"

namespace velmora {

// The title must outlive the callback.
LogTextCallback StandardErrorBox(std::string_view title);

}  // namespace velmora
