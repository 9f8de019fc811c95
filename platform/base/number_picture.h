// Numbers written by a picture such as "#,##0.00", "0.0E+00" or "0;(0);zero" (docs/reference/text-formats.md).
// Every picture is valid, so one that a user typed needs no check.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/format_settings.h"

namespace velmora {

// An empty picture gives the general 15-digit form.
std::string FormatFloat(std::string_view picture, double value, const TFormatSettings& settings = FormatSettings());

}  // namespace velmora
