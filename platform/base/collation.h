// The order in which a Russian reader expects texts: symbols, digits, Latin letters, then the Russian alphabet with
// "ё" after "е". Also the caseless hash for maps of names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/os/cp1251.h"

namespace velmora {

// Both give -1, 0 or 1. CompareText ignores letter case and gives 0 exactly when EqualsNoCase holds. CompareStr
// lets case decide only between texts that are otherwise equal, lower case first.
int CompareText(std::string_view a, std::string_view b);
int CompareStr(std::string_view a, std::string_view b);

struct CaselessLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return CompareText(a, b) < 0; }
};

struct CaselessEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return EqualsNoCase(a, b); }
};

struct CaselessHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const;
};

template <class Value>
using CaselessMap = std::unordered_map<std::string, Value, CaselessHash, CaselessEqual>;
using CaselessSet = std::unordered_set<std::string, CaselessHash, CaselessEqual>;

}  // namespace velmora
