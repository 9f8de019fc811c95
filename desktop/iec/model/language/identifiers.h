// What a user may call a program, unit, variable, constant, type, enumeration value or label.
// Identifiers are Latin letters, digits and "_", begin with a letter, and compare without regard to letter case.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr std::size_t kMaxMemberNameLength = 35;  // variables, constants, enumeration values, labels
inline constexpr std::size_t kMaxTypeNameLength = 63;
inline constexpr std::size_t kMaxUnitNameLength = 79;

// Blanks around the text do not count.
bool IsIecIdentifier(std::string_view text);

// The message for a name that will not do; nothing for a good one.
using TNameFault = std::optional<std::string>;
TNameFault CheckProgramName(std::string_view name);
TNameFault CheckFunctionName(std::string_view name);
TNameFault CheckBlockName(std::string_view name);
TNameFault CheckVarName(std::string_view name);
TNameFault CheckConstName(std::string_view name);
TNameFault CheckTypeName(std::string_view name);
TNameFault CheckEnumValueName(std::string_view name);
TNameFault CheckLabelName(std::string_view name);

// Foreign characters become "_", and the prefix goes in front unless a letter is there.
std::string MakeIdentifier(std::string_view text, std::string_view prefix);
// The name is cut so that the suffix fits. An empty name stays empty.
std::string AppendSuffixLimited(std::string_view name, std::string_view suffix, std::size_t maxLength);

}  // namespace velmora
