// What a new type or enumeration value name would collide with, and how the declaration editors word a collision.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "desktop/iec/model/language/enumerations.h"

namespace velmora {

class TProgram;

// The program's types, enumeration values and blocks, or without a program the library's, then the embedded names.
std::optional<IecNameKind> GetTypeNameKind(std::string_view name, const TProgram* program);

// "Нельзя использовать имя ..." for `name` as a name of `objectText`, by the kind it already has.
std::string NameCollisionText(std::string_view name, std::string_view objectText, IecNameKind kind);

}  // namespace velmora
