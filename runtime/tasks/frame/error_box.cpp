#include "runtime/tasks/frame/error_box.h"

#include <cstdio>

#include "core/log/log.h"
#include "core/text/strings.h"
#include "platform/os/cp1251.h"

namespace velmora {

LogTextCallback StandardErrorBox(std::string_view title) {
    return [title](int level, std::string_view text) {
        if (level != kLogUsage && level != kLogFatal) return 0;
        const std::string_view body = StrTrim(text, "\r\n");
        const std::string box = level == kLogUsage ? StrPrintf("%s\n", body) : StrPrintf("%s: %s\n", title, body);
        std::fputs(ToUtf8(box).c_str(), stderr);
        return 0;
    };
}

}  // namespace velmora
