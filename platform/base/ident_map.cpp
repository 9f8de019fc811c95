#include "platform/base/ident_map.h"

#include "platform/base/number_text.h"
#include "platform/base/sequence.h"
#include "platform/base/string_list.h"

namespace velmora {

std::optional<std::int32_t> LookupIdent(std::string_view name, TIdentMap map) {
    const int index = IndexOfIdent(name, map);
    if (index < 0) return std::nullopt;
    return map[index].value;
}

std::optional<std::int32_t> IdentToIntEx(std::string_view text, TIdentMap map) {
    if (text.empty()) return 0;
    if (const auto named = LookupIdent(text, map)) return named;
    const auto number = TryStrToInt(text);
    return number && IntToIdent(*number, map) ? number : std::nullopt;
}

std::optional<std::string_view> IntToIdent(std::int64_t value, TIdentMap map) {
    const auto entry = std::ranges::find(map, value, &TIdentMapEntry::value);
    if (entry == map.end()) return std::nullopt;
    return entry->name;
}

std::string IntToIdentDef(std::int32_t value, std::string_view fallback, TIdentMap map) {
    return std::string{IntToIdent(value, map).value_or(fallback)};
}

std::string IntToIdentStr(std::int32_t value, TIdentMap map) {
    return IntToIdentDef(value, std::to_string(value), map);
}

// Names of one length only are compared letter by letter, and a name as written is told at once: most tables hold
// names of several lengths, and most texts spell a name as the table does.
int IndexOfIdent(std::string_view name, TIdentMap map) {
    return IndexWhere(map, [&](const TIdentMapEntry& entry) {
        return entry.name.size() == name.size() && (entry.name == name || EqualsNoCase(entry.name, name));
    });
}

int IndexOfIdentDef(std::string_view name, int fallback, TIdentMap map) {
    const int index = IndexOfIdent(name, map);
    return index < 0 ? fallback : index;
}

int EnumIdentMapNames(TIdentMap map, const std::function<void(std::string_view)>& receive) {
    for (const TIdentMapEntry& entry : map) receive(entry.name);
    return static_cast<int>(map.size());
}

void GetIdentMapNames(TIdentMap map, TStringList& names) {
    names.Clear();
    EnumIdentMapNames(map, [&](std::string_view name) { names.Add(name); });
}

}  // namespace velmora
