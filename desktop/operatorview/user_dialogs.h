// The logon and logoff dialogs of the station, installed as the dialogs of the user session.
#pragma once

#include <optional>
#include <string_view>

namespace velmora {

// The logon dialog: the accepted USER row, or nothing when cancelled. It stays open through refusals.
std::optional<int> ShowLogonDialog(std::string_view prompt, std::string_view name);
// The logoff dialog: -1 to log off, 1 to log on under another name, or nothing when cancelled.
std::optional<int> ShowLogoffDialog();

void InstallUserDialogs();

}  // namespace velmora
