// Globally unique identifiers and their text, "{7E504936-50D6-412A-9988-3AA682751F16}".
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

struct TGUID {
    std::array<std::uint8_t, 16> bytes{};  // in the order of the text
    auto operator<=>(const TGUID&) const = default;
};

// A random (version 4) identifier.
TGUID CreateGUID();

// 38 characters, upper case.
std::string GUIDToString(const TGUID& guid);
// The braces are required; the digits may be of either case. StringToGUID throws EConvertError.
std::optional<TGUID> TryStringToGUID(std::string_view text);
TGUID StringToGUID(std::string_view text);

std::string CreateGUIDText();
// A new identifier's text with "_" for the braces and hyphens, which makes it a component name.
std::string CreateGUIDIdent();

}  // namespace velmora
