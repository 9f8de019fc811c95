// Running out of memory during a rebuild costs only the line, device or register that was being made.
// ChainMatcher catches the exception, and the points of that row are disabled as "linked <part> create error".
#pragma once

#include <new>
#include <string_view>

#include "core/log/log.h"

namespace velmora {

struct MissingPart {
    std::string_view part;  // a literal
};

// Returns what `create` returns. Without memory it logs the complaint and throws MissingPart.
template <class Creator, class... Args>
decltype(auto) CreatePart(std::string_view part, Creator create, PrintfFormat<Args...> complaint, const Args&... args) {
    try {
        return create();
    } catch (const std::bad_alloc&) {
        LogPrintf<Args...>(kLogError, complaint, args...);
        throw MissingPart{part};
    }
}

}  // namespace velmora
