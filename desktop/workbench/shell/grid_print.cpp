// Printing and export of the explorer's grids and of the change journal: a report over the grid, run in the progress
// window, whose cancel button stops it without a message of the report's own.
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

#include "desktop/common/datagrid/db_grid.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/common/printing/print_picture.h"
#include "desktop/common/reports/export_filters.h"
#include "desktop/common/reports/grid_view_source.h"
#include "desktop/common/reports/report.h"
#include "desktop/common/reports/report_progress.h"
#include "desktop/workbench/shell/main_form.h"
#include "platform/base/exception.h"
#include "platform/base/strings.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_services.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr std::string_view kTitle = "Среда разработки Велмора-САУ"_cp;

// The window of one print or export of a grid: the shared report window, which first says that the grid's rows are
// being read.
class TWaitPrintGRForm : public TReportJobForm {
public:
    TWaitPrintGRForm(TtrReport& report, const std::string& exportFile, QWidget* parent)
        : TReportJobForm{
              report, exportFile.empty(),
              [exportFile](TtrReport& job) { return exportFile.empty() ? job.Print() : job.ExportToFile(exportFile); },
              parent} {}

    void Execute() override {
        State = "Загрузка данных..."_cp;
        UpdateState(true);
        TReportJobForm::Execute();
    }
};

// False with an empty error text when the user cancelled.
bool RunWithProgress(TtrReport& report, const std::string& title, const std::string& exportFile, std::string& errorText,
                     QWidget* parent) {
    try {
        TWaitPrintGRForm form{report, exportFile, parent};
        form.Document = title;
        if (!exportFile.empty()) {
            form.setWindowTitle(ToQt("Экспорт"_cp));
            form.Action = "Экспорт в файл"_cp;
            form.Target = "в\r"_cp + exportFile;
        }
        return RunReportJob(form, errorText);
    } catch (const std::exception& error) {
        errorText = error.what();
        return false;
    }
}

std::string ValidFileName(std::string text) {
    for (char& c : text) {
        if (std::string_view{"\\/:*?\"<>|"}.find(c) != std::string_view::npos || static_cast<unsigned char>(c) < ' ') {
            c = '_';
        }
    }
    return text;
}

// ".csv" for the filter "Текст (разделитель - запятая) (*.csv)".
std::string ChosenExtension(std::string_view filter) {
    const std::size_t start = filter.find("(*.");
    if (start == std::string_view::npos) return {};
    const std::size_t end = filter.find_first_of(" ;)", start + 3);
    return std::string{filter.substr(start + 2, end == std::string_view::npos ? end : end - start - 2)};
}

}  // namespace

bool PrintReportWithProgress(const std::string& title, TtrReport& report, std::string& errorText, QWidget* parent) {
    return RunWithProgress(report, title, {}, errorText, parent);
}

bool ExportReportWithProgress(const std::string& fileName, const std::string& title, TtrReport& report,
                              std::string& errorText, QWidget* parent) {
    return RunWithProgress(report, title, fileName, errorText, parent);
}

void TMainForm::PrepareGridReport(TtrReport& report, const std::string& caption) const {
    std::string title{kTitle};
    report.PrintTitle = title.append(" - ").append(caption);
    report.Creator = std::string{kTitle};
    report.Header.Text = caption;
    report.Header.PageNumber = true;
    report.Footer.Text = std::string{kTitle};
    report.Footer.DateTime = true;
    report.Footer.DateTimeFormat = "dd.mm.yyyy hh:nn:ss";
    report.MarginLeft = pageMargins_.left;
    report.MarginTop = pageMargins_.top;
    report.MarginRight = pageMargins_.right;
    report.MarginBottom = pageMargins_.bottom;
}

bool TMainForm::CheckPrinterReady() {
    std::string reason;
    if (CheckPrinter(reason)) return true;
    AppMessageBox(reason, kTitle, TMessageIcon::Warning, {TModalResult::mrOk});
    return false;
}

void TMainForm::ExplorerGridPrint(TCustomDBGridView& grid, const std::string& caption) {
    if (!CheckPrinterReady()) return;
    QPrintDialog printDialog{&ReportPrinter(), this};
    if (printDialog.exec() != QDialog::Accepted) return;
    TtrDBGVDataSet source;
    source.SetDBGridView(&grid);
    TtrReport report;
    report.SetDataSet(&source);
    PrepareGridReport(report, caption);
    std::string error;
    if (PrintReportWithProgress(report.PrintTitle, report, error, this)) return;
    if (!error.empty()) {
        AppMessageBox(Format("Не удается распечатать таблицу из-за следующей ошибки:\r\r%s."_cp, error), Caption(),
                      TMessageIcon::Error, {TModalResult::mrOk});
    } else {
        AppMessageBox("Печать таблицы отменена пользователем."_cp, Caption(), TMessageIcon::Warning,
                      {TModalResult::mrOk});
    }
}

void TMainForm::ExplorerGridExport(TCustomDBGridView& grid, const std::string& caption) {
    TtrDBGVDataSet source;
    source.SetDBGridView(&grid);
    TtrReport report;
    report.SetDataSet(&source);
    PrepareGridReport(report, caption);
    // Qt tidies the filters it is given, so the chosen one is read back as text.
    QFileDialog dialog{this, ToQt("Экспорт"_cp)};
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(ToQt(GetExportFilterText()).replace("; ", " ").split(QChar{'|'}).filter("(*"));
    SelectStartFile(dialog, ToQt(ValidFileName(report.Header.Text)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    KeepStartFolder(dialog);
    std::filesystem::path file = dialog.selectedFiles().front().toStdString();
    // A caption with a dot, as in a version or a date, leaves a name whose last part is no export type.
    if (!file.has_extension() || !FindExportFilter(file.extension().string())) {
        file += ChosenExtension(FromQt(dialog.selectedNameFilter()));
    }
    std::string error;
    if (ExportReportWithProgress(FromUtf8(file.string()), report.PrintTitle, report, error, this)) return;
    if (!error.empty()) {
        AppMessageBox(Format("Не удается экспортировать таблицу из-за следующей ошибки:\r\r%s."_cp, error), Caption(),
                      TMessageIcon::Error, {TModalResult::mrOk});
    } else {
        AppMessageBox("Экспорт таблицы отменен пользователем."_cp, Caption(), TMessageIcon::Warning,
                      {TModalResult::mrOk});
    }
}

void TMainForm::PageSetup() {
    if (!CheckPrinterReady()) return;
    EditPageMargins(this, pageMargins_);
}

}  // namespace velmora
