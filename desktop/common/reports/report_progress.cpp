#include "desktop/common/reports/report_progress.h"

#include <QApplication>
#include <utility>

#include "desktop/common/reports/report.h"
#include "platform/base/exception.h"
#include "platform/base/scope_exit.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {

TReportJobForm::TReportJobForm(TtrReport& report, bool printing, std::function<bool(TtrReport&)> job, QWidget* parent)
    : TWaitPrintForm{parent}, report_{report}, printing_{printing}, job_{std::move(job)} {}

void TReportJobForm::Execute() {
    auto onError = std::exchange(report_.OnError, [this](TtrReport&, const std::string& text) { error_ = text; });
    auto onProgress = std::exchange(report_.OnProgress, [this](TtrReport&, int percent) {
        if (!printing_) PercentProgress(percent);
    });
    auto onPage = std::exchange(report_.OnPrintPage, [this](TtrReport&, int page, int pageCount) {
        if (printing_) PageProgress(page, pageCount);
    });
    // Given back however the job ends: a report that outlives this window must not call into it.
    const ScopeExit restore{[&] {
        report_.OnError = std::move(onError);
        report_.OnProgress = std::move(onProgress);
        report_.OnPrintPage = std::move(onPage);
    }};
    // A job that throws has failed with the exception's text; the silent abort is the user's Cancel.
    try {
        done_ = job_(report_);
    } catch (const EAbort&) {
        done_ = false;
        error_.clear();
    } catch (const std::exception& failure) {
        done_ = false;
        error_ = failure.what();
    }
    if (done_) return;
    if (report_.LastResult() == TtrResult::Cancelled) {
        error_.clear();
    } else if (report_.LastResult() == TtrResult::Failed && error_.empty()) {
        error_ = "?";
    }
}

bool RunReportJob(TReportJobForm& form, std::string& error) {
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

bool PrintReportWithProgress(TtrReport& report, const std::string& document, std::string& error) {
    TReportJobForm form{report, true, [](TtrReport& job) { return job.Print(); }, QApplication::activeWindow()};
    form.Document = document;
    return RunReportJob(form, error);
}

bool ExportReportWithProgress(TtrReport& report, const std::string& fileName, std::string& error) {
    TReportJobForm form{report, false, [fileName](TtrReport& job) { return job.ExportToFile(fileName); },
                        QApplication::activeWindow()};
    form.setWindowTitle(ToQt("Экспорт"_cp));
    form.Action = "Экспорт в файл"_cp;
    form.Document = report.Header.Text;
    form.Target = "в\r"_cp + fileName;
    return RunReportJob(form, error);
}

}  // namespace velmora
