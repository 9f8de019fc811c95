// Turns the :NAME parameters of a statement into the question marks that Firebird understands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct PositionalSql {
    std::string text;
    std::vector<std::string> names;  // of each question mark, in upper case; empty where the text already had one
};

// Strings, quoted names and comments are left alone.
PositionalSql ReplaceNamedParameters(std::string_view sql);

}  // namespace velmora
