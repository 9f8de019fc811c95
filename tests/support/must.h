// The test tools throw when the machine refuses them something, which fails the test with the reason.
// For the sources of tests/support.
#pragma once

#include <cerrno>
#include <string>
#include <system_error>

namespace velmora {

template <typename Result>
Result Must(Result result, const std::string& action) {
    if (!result) throw std::system_error{errno, std::generic_category(), action};
    return result;
}

}  // namespace velmora
