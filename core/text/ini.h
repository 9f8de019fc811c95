// Look-ups in ini-style text: configuration files and the options strings of devices and tasks.
// Nothing is cached and returned views point into the caller's text, which ends at its first NUL. Names ignore case.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/export.h"

namespace velmora {

// Stands for the keys before the first header: those of an options string, or of a body from IniFindSection.
inline constexpr std::string_view kIniNoSection{};

// The text from the line after the header on. An empty name takes the next header.
VELMORA_API std::optional<std::string_view> IniFindSection(std::string_view text, std::string_view name,
                                                           std::string_view* foundName = nullptr);
// The text from after the key's '=' on. An empty key takes the next key of the section.
VELMORA_API std::optional<std::string_view> IniFindKey(std::string_view sectionBody, std::string_view key,
                                                       std::string_view* foundKey = nullptr);
// The rest of the line, without outer blanks and matching outer quotes.
VELMORA_API std::string_view IniGetValue(std::string_view valueStart);

// A callback returns false to stop; an empty one just counts. Both return the number visited.
using IniSectionCallback = std::function<bool(std::string_view name, std::string_view body)>;
using IniKeyCallback = std::function<bool(std::string_view key, std::string_view value)>;
VELMORA_API int IniEnumSections(std::string_view text, const IniSectionCallback& callback);
VELMORA_API int IniEnumSectionKeys(std::string_view text, std::string_view section, const IniKeyCallback& callback);

VELMORA_API std::vector<std::string> IniReadSections(std::string_view text);
VELMORA_API std::vector<std::string> IniReadSectionKeys(std::string_view text, std::string_view section);

// Nothing when the section or the key is missing.
VELMORA_API std::optional<std::string_view> IniFindValue(std::string_view text, std::string_view section,
                                                         std::string_view key);

// The default also stands in for a value that is not wholly one character or one number.
VELMORA_API std::string IniReadString(std::string_view text, std::string_view section, std::string_view key,
                                      std::string_view defaultValue = {});
VELMORA_API int IniReadChar(std::string_view text, std::string_view section, std::string_view key, int defaultChar);
// Decimal, "0x" hexadecimal or, with a leading 0, octal.
VELMORA_API int IniReadInteger(std::string_view text, std::string_view section, std::string_view key, int defaultValue);
VELMORA_API double IniReadFloat(std::string_view text, std::string_view section, std::string_view key,
                                double defaultValue);

}  // namespace velmora
