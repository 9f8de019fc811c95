// A bus unit line's port list: names separated by blanks, commas, semicolons or tabs, each cut to 63 characters.
// The image of a line bears the first name. Shared by the driver, its task and its probe.
#pragma once

#include <algorithm>
#include <limits>
#include <string_view>
#include <vector>

namespace velmora::kmunit {

// At most `most` names, in their order.
inline std::vector<std::string_view> PortNames(std::string_view list,
                                               std::size_t most = std::numeric_limits<std::size_t>::max()) {
    constexpr std::string_view kSeparators = " ,;\t";
    constexpr std::size_t kLongestName = 63;
    std::vector<std::string_view> names;
    while (names.size() < most) {
        const std::size_t start = list.find_first_not_of(kSeparators);
        if (start == std::string_view::npos) break;
        list.remove_prefix(start);
        const std::size_t end = std::min(list.find_first_of(kSeparators), list.size());
        names.push_back(list.substr(0, std::min(end, kLongestName)));
        list.remove_prefix(end);
    }
    return names;
}

inline std::string_view FirstPortName(std::string_view list) {
    const std::vector<std::string_view> first = PortNames(list, 1);
    return first.empty() ? std::string_view{} : first.front();
}

}  // namespace velmora::kmunit
