#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include "desktop/common/reports/export_filters.h"
#include "desktop/common/reports/pdf_info.h"
#include "desktop/common/reports/report_files.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/base/wait_cursor.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kPdfResolution = 300;
constexpr std::string_view kProducer = "TableReport PDF Export Filter, v 4.0";

}  // namespace

// The printed pages, laid out as on paper of the program's printer choice; the document names this filter as its
// producer.
void TtrPDFExportFilter::Execute(const std::string& fileName) {
    BackupFile(fileName);
    TtrReport& report = Report();
    const WaitCursor busy;
    const QDateTime started = QDateTime::currentDateTime();
    QPdfWriter writer{QString::fromStdString(ReportPath(fileName).string())};
    writer.setTitle(ToQt(report.Header.Text));
    writer.setCreator(ToQt(report.Creator));
    writer.setResolution(kPdfResolution);
    const bool landscape = PrinterInstalled() && ReportPrinter().pageLayout().orientation() == QPageLayout::Landscape;
    writer.setPageLayout(
        QPageLayout{QPageSize{QPageSize::A4}, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF{}});
    QPainter painter;
    if (!painter.begin(&writer)) {
        throw Exception{Format("Не удается создать файл \"%s\"."_cp, fileName)};
    }
    report.PrintPages(writer, painter, [&] { writer.newPage(); });
    if (!painter.end()) throw Exception{Format("Не удается создать файл \"%s\"."_cp, fileName)};
    UpdatePdfDocumentInfo(
        ReportPath(fileName),
        {.title = report.Header.Text, .creator = report.Creator, .producer = std::string{kProducer}, .date = started});
}

}  // namespace velmora
