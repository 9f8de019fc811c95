// Printing and exporting a report with the progress window, whose Cancel stops the job. Both answer true when the
// job is done; false with the failure's text in `error`, or with `error` empty when the user cancelled.
#pragma once

#include <functional>
#include <string>

#include "desktop/common/reports/wait_print_form.h"

namespace velmora {

class TtrReport;

// The progress window of one report job. While the job runs the report's error, page and progress handlers lead to
// the window, and they are given back afterwards: a print shows its pages, an export the share of its records done.
class TReportJobForm : public TWaitPrintForm {
public:
    TReportJobForm(TtrReport& report, bool printing, std::function<bool(TtrReport&)> job, QWidget* parent);

    void Execute() override;

    bool Done() const { return done_; }
    // Empty when the job is done or the user cancelled it.
    const std::string& Error() const { return error_; }

private:
    TtrReport& report_;
    bool printing_;
    std::function<bool(TtrReport&)> job_;
    bool done_ = false;
    std::string error_;
};

// Shows the window modally until its job is over; the result and `error` as above.
bool RunReportJob(TReportJobForm& form, std::string& error);

// `document` is the name that the window shows.
bool PrintReportWithProgress(TtrReport& report, const std::string& document, std::string& error);
// The filter follows the file's extension; the window names the report's header text and the file.
bool ExportReportWithProgress(TtrReport& report, const std::string& fileName, std::string& error);

}  // namespace velmora
