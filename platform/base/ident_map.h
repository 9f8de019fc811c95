// Tables that give names to numbers: colours, cursors, the choices of a list box.
// Names are compared without regard to letter case, and the first matching entry wins.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

class TStringList;

struct TIdentMapEntry {
    std::int32_t value;
    std::string_view name;
};
using TIdentMap = std::span<const TIdentMapEntry>;

std::optional<std::int32_t> LookupIdent(std::string_view name, TIdentMap map);
// Also takes an empty text as 0, and the number of one of the entries.
std::optional<std::int32_t> IdentToIntEx(std::string_view text, TIdentMap map);

std::optional<std::string_view> IntToIdent(std::int64_t value, TIdentMap map);
std::string IntToIdentDef(std::int32_t value, std::string_view fallback, TIdentMap map);
// The decimal number for a value without a name.
std::string IntToIdentStr(std::int32_t value, TIdentMap map);

int IndexOfIdent(std::string_view name, TIdentMap map);
int IndexOfIdentDef(std::string_view name, int fallback, TIdentMap map);

// Returns the number of names.
int EnumIdentMapNames(TIdentMap map, const std::function<void(std::string_view)>& receive);
void GetIdentMapNames(TIdentMap map, TStringList& names);

}  // namespace velmora
