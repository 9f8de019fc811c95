#include "desktop/operatorview/start_report.h"

#include <string>

#include "core/log/log.h"
#include "core/text/strings.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/operatorview/station.h"
#include "desktop/operatorview/station_task.h"
#include "runtime/tasks/frame/error_box.h"

namespace velmora {

LogTextCallback StationStartBoxes(std::string usage) {
    return [standardError = StandardErrorBox(kStationTaskName), usage = std::string{StrTrim(usage, "\r\n")}](
               int level, std::string_view text) {
        if (level != kLogUsage && level != kLogFatal) return 0;
        standardError(level, text);
        const std::string body{StrTrim(text, "\r\n")};
        if (level == kLogUsage && body != usage) return 0;
        OnMainThread([&] {
            if (level == kLogUsage) {
                ShowInfoMsg(body, false);
            } else {
                ShowErrorMsg(body);
            }
        });
        return 0;
    };
}

}  // namespace velmora
