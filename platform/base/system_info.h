// What the server and the desktop programs say about themselves, the machine and its errors. Texts are CP1251.
#pragma once

#include <exception>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/os/system_log.h"

namespace velmora {

// "FileVersion", "ProductVersion", "ProductName", "CompanyName", "LegalCopyright" or "InternalName" of the running
// program (an empty file name) or of another of this installation, which all share one version; else the fallback.
std::string GetFileVersionString(const std::filesystem::path& file, std::string_view key,
                                 std::string_view fallback = {});

std::string ExceptionClassName(const std::exception& exception);
// The exception's class, the program and the message, for a log.
std::string GetExceptionText(const std::exception& exception);

std::string GetComputerNameStr();

// One line without a final dot. The arguments take the places of "%1", "%2" and so on.
std::string GetErrorText(int systemError, std::span<const std::string> arguments = {});
std::string GetLastErrorText();

// The system log confirms nothing, so the result only tells whether there was a source to report under.
bool WriteEventLog(SystemLogSeverity severity, int eventId, std::string_view source, std::string_view text);

}  // namespace velmora
