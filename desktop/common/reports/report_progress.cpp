#include "desktop/common/reports/report_progress.h"

#include <QApplication>
#include <functional>
#include <utility>

#include "desktop/common/reports/report.h"
#include "desktop/common/reports/wait_print_form.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

// The report's handlers lead to the window while the job runs and are given back afterwards. A print shows its
// pages, an export the share of its records done.
class ReportJobForm : public TWaitPrintForm {
public:
    ReportJobForm(TtrReport& report, bool printing, std::function<bool(TtrReport&)> job)
        : TWaitPrintForm{QApplication::activeWindow()}, report_{report}, printing_{printing}, job_{std::move(job)} {}

    void Execute() override {
        auto onError = std::exchange(report_.OnError, [this](TtrReport&, const std::string& text) { error_ = text; });
        auto onProgress = std::exchange(report_.OnProgress, [this](TtrReport&, int percent) {
            if (!printing_) PercentProgress(percent);
        });
        auto onPage = std::exchange(report_.OnPrintPage, [this](TtrReport&, int page, int pageCount) {
            if (printing_) PageProgress(page, pageCount);
        });
        const auto restore = [&] {
            report_.OnError = std::move(onError);
            report_.OnProgress = std::move(onProgress);
            report_.OnPrintPage = std::move(onPage);
        };
        try {
            done_ = job_(report_);
        } catch (...) {
            restore();
            throw;
        }
        restore();
        if (!done_ && report_.LastResult() == TtrResult::Failed && error_.empty()) error_ = "?";
    }

    bool Done() const { return done_; }
    const std::string& Error() const { return error_; }

private:
    TtrReport& report_;
    bool printing_;
    std::function<bool(TtrReport&)> job_;
    bool done_ = false;
    std::string error_;
};

bool Run(ReportJobForm& form, std::string& error) {
    error.clear();
    try {
        form.UpdateState(true);
        form.ShowModal();
        error = form.Error();
        return form.Done();
    } catch (const std::exception& failure) {
        error = failure.what();
        return false;
    }
}

}  // namespace

bool PrintReportWithProgress(TtrReport& report, const std::string& document, std::string& error) {
    ReportJobForm form{report, true, [](TtrReport& job) { return job.Print(); }};
    form.Document = document;
    return Run(form, error);
}

bool ExportReportWithProgress(TtrReport& report, const std::string& fileName, std::string& error) {
    ReportJobForm form{report, false, [fileName](TtrReport& job) { return job.ExportToFile(fileName); }};
    form.setWindowTitle(ToQt("Экспорт"_cp));
    form.Action = "Экспорт в файл"_cp;
    form.Document = report.Header.Text;
    form.Target = "в\r"_cp + fileName;
    return Run(form, error);
}

}  // namespace velmora
