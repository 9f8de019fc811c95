// Printing and exporting a report with the progress window, whose Cancel stops the job. Both answer true when the
// job is done; false with the failure's text in `error`, or with `error` empty when the user cancelled.
#pragma once

#include <string>

namespace velmora {

class TtrReport;

// `document` is the name that the window shows.
bool PrintReportWithProgress(TtrReport& report, const std::string& document, std::string& error);
// The filter follows the file's extension; the window names the report's header text and the file.
bool ExportReportWithProgress(TtrReport& report, const std::string& fileName, std::string& error);

}  // namespace velmora
