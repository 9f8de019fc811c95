#include "server/dbsetup/setup_log.h"

#include <iostream>

#include "core/time/time_zone.h"
#include "platform/base/date_time.h"
#include "platform/base/file_names.h"
#include "platform/base/format.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"

namespace velmora {
namespace {

constexpr std::string_view kEventSource = "Velmora Installer 4.0";

}  // namespace

SetupLog::SetupLog(std::string product, bool showMessages)
    : product_{std::move(product)},
      showMessages_{showMessages},
      file_{OpenFile(CreateTempFileName(TemporaryFolder(), "Vel"), FileAccess::Append)} {}

void SetupLog::Write(SetupEvent event, std::string_view text) const {
    const std::string entry = Format("Продукт: %s -- %s"_cp, product_, ReplaceLineBreaks(text));
    const auto severity = event >= SetupEvent::TimedOut ? SystemLogSeverity::Error : SystemLogSeverity::Information;
    WriteSystemLog(kEventSource, severity, static_cast<std::uint16_t>(event), entry);
    const std::string time = FormatDateTime("dd.mm.yyyy hh:nn:ss.zzz", DtGetLocalTime());
    WriteToFile(file_.Fd(), Format("%s - %s\r\n", time, entry));
}

void SetupLog::Advise(std::string_view text) const {
    if (showMessages_) std::cerr << ToUtf8(product_ + ": " + ReplaceChar(text, '\r', '\n')) << '\n';
}

}  // namespace velmora
