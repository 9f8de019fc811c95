// A file that the build has put inside a program; see velmora_embed in cmake/targets.cmake.
#pragma once

#include <span>
#include <string_view>

namespace velmora {

struct EmbeddedFile {
    std::string_view name;
    std::string_view contents;
};

}  // namespace velmora
