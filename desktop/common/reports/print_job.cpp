#include "desktop/common/reports/print_job.h"

#include <cups/cups.h>

#include <QDir>
#include <QPrintEngine>
#include <QPrinter>
#include <QTemporaryFile>
#include <filesystem>

#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

// The options that the print dialog sets for the print system, as name and value one after the other.
constexpr auto kDialogOptions = static_cast<QPrintEngine::PrintEnginePropertyKey>(0xfe00);

bool SubmitToPrintSystem(const TSpoolTicket& ticket, std::string& reason) {
    // Without this the print system blames a missing queue on a file.
    cups_dest_t* const queue = cupsGetNamedDest(CUPS_HTTP_DEFAULT, ticket.printer.c_str(), nullptr);
    if (queue == nullptr) {
        reason = "нет такого принтера"_cp;
        return false;
    }
    cupsFreeDests(1, queue);
    cups_option_t* options = nullptr;
    int count = 0;
    for (const auto& [name, value] : ticket.options)
        count = cupsAddOption(name.c_str(), value.c_str(), count, &options);
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, ticket.printer.c_str(), ticket.file.c_str(), ticket.title.c_str(),
                                   count, options);
    cupsFreeOptions(count, options);
    if (job > 0) return true;
    reason = FromQt(QString::fromUtf8(cupsLastErrorString()));
    return false;
}

TPrintSubmitter& Submitter() {
    static TPrintSubmitter submitter = SubmitToPrintSystem;
    return submitter;
}

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// What the printer's own engine would tell the print system about the job.
std::vector<std::pair<std::string, std::string>> JobOptions(QPrinter& printer) {
    const QPageLayout layout = printer.pageLayout();
    std::vector<std::pair<std::string, std::string>> options{{"media", Utf8(layout.pageSize().key())}};
    if (printer.copyCount() > 1) {
        options.emplace_back("copies", std::to_string(printer.copyCount()));
        if (printer.collateCopies()) options.emplace_back("Collate", "True");
    }
    const bool portrait = layout.orientation() == QPageLayout::Portrait;
    switch (printer.duplex()) {
        case QPrinter::DuplexNone: options.emplace_back("sides", "one-sided"); break;
        case QPrinter::DuplexAuto:
            options.emplace_back("sides", portrait ? "two-sided-long-edge" : "two-sided-short-edge");
            break;
        case QPrinter::DuplexLongSide: options.emplace_back("sides", "two-sided-long-edge"); break;
        case QPrinter::DuplexShortSide: options.emplace_back("sides", "two-sided-short-edge"); break;
    }
    if (!portrait) options.emplace_back("landscape", "");
    const QStringList chosen = printer.printEngine()->property(kDialogOptions).toStringList();
    for (qsizetype i = 0; i + 1 < chosen.size(); i += 2) options.emplace_back(Utf8(chosen[i]), Utf8(chosen[i + 1]));
    return options;
}

std::string NewSpoolFile() {
    QTemporaryFile file{QDir::tempPath() + "/velmora-print-XXXXXX.pdf"};
    file.setAutoRemove(false);
    if (!file.open()) throw Exception{"Не удается начать печать на принтере."_cp};
    return file.fileName().toStdString();
}

void RemoveFile(const std::string& name) {
    std::error_code ignored;
    std::filesystem::remove(name, ignored);
}

}  // namespace

TPrintSubmitter SetPrintSubmitter(TPrintSubmitter submitter) {
    return std::exchange(Submitter(), submitter ? std::move(submitter) : SubmitToPrintSystem);
}

TPrintJob::TPrintJob(QPrinter& printer) : printer_{printer} {
    if (printer.outputFileName().isEmpty()) {
        if (printer.outputFormat() == QPrinter::NativeFormat && !printer.isValid()) {
            throw Exception{"Не удается начать печать на принтере."_cp};
        }
        spoolFile_ = NewSpoolFile();
        spool_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        spool_->setOutputFileName(QString::fromStdString(spoolFile_));
        spool_->setResolution(printer.resolution());
        spool_->setFullPage(printer.fullPage());
        spool_->setPageLayout(printer.pageLayout());
        spool_->setColorMode(printer.colorMode());
        spool_->setDocName(printer.docName());
        spool_->setCreator(printer.creator());
    }
    if (!painter_.begin(&Device())) {
        if (spool_) RemoveFile(spoolFile_);
        throw Exception{"Не удается начать печать на принтере."_cp};
    }
}

TPrintJob::~TPrintJob() {
    if (finished_) return;
    if (!spool_) printer_.abort();
    if (painter_.isActive()) painter_.end();
    if (spool_) RemoveFile(spoolFile_);
}

QPagedPaintDevice& TPrintJob::Device() {
    return spool_ ? *spool_ : printer_;
}

void TPrintJob::NewPage() {
    if (!static_cast<QPrinter&>(Device()).newPage()) throw Exception{"Не удается начать новую страницу печати."_cp};
}

void TPrintJob::Finish() {
    finished_ = true;
    const bool written = painter_.end();
    if (!spool_) {
        if (!written) throw Exception{"Не удается завершить печать на принтере."_cp};
        return;
    }
    struct Remove {
        const std::string& file;
        ~Remove() { RemoveFile(file); }
    } remove{spoolFile_};
    if (!written) throw Exception{"Не удается завершить печать на принтере."_cp};
    const QString name = printer_.printerName();
    const TSpoolTicket ticket{.printer = Utf8(name.section('/', 0, 0)),
                              .title = Utf8(printer_.docName()),
                              .file = spoolFile_,
                              .options = JobOptions(printer_)};
    std::string reason;
    if (!Submitter()(ticket, reason)) {
        // The boxes that show the failure end it with their own full stop.
        while (!reason.empty() && reason.back() == '.') reason.pop_back();
        throw Exception{Format("Принтер \"%s\" не принял задание: %s"_cp, FromQt(name), reason)};
    }
}

}  // namespace velmora
