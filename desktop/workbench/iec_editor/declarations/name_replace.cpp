#include "desktop/workbench/iec_editor/declarations/name_replace.h"

#include "platform/base/collation.h"
#include "platform/base/strings.h"

namespace velmora {

bool NameContains(std::string_view name, std::string_view part, bool matchCase) {
    if (part.empty()) return false;
    return matchCase ? name.find(part) != std::string_view::npos : ContainsText(name, part);
}

// CP1251 keeps one byte a character in either case, so positions carry over.
std::string ReplaceInName(std::string_view name, std::string_view from, std::string_view to, bool matchCase,
                          std::size_t maxLength) {
    std::string result;
    if (from.empty()) {
        result = name;
    } else if (matchCase) {
        result = ReplaceStr(name, from, to);
    } else {
        const std::string upperName = ToUpper(name);
        const std::string upperFrom = ToUpper(from);
        std::size_t start = 0;
        for (std::size_t found = upperName.find(upperFrom); found != std::string::npos;
             found = upperName.find(upperFrom, start)) {
            result.append(name.substr(start, found - start)).append(to);
            start = found + from.size();
        }
        result.append(name.substr(start));
    }
    if (result.size() > maxLength) result.resize(maxLength);
    return result;
}

}  // namespace velmora
