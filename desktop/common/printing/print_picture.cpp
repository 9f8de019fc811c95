#include "desktop/common/printing/print_picture.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <algorithm>

#include "desktop/common/printing/mul_div.h"
#include "desktop/common/reports/print_job.h"
#include "desktop/common/reports/report.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "platform/ui/modal_raise.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kHundredthsMmPerInch = 2540;
constexpr double kHundredthsPerMm = 100.0;

QMarginsF MarginsMm(const TPageMargins& margins) {
    return QMarginsF{margins.left / kHundredthsPerMm, margins.top / kHundredthsPerMm, margins.right / kHundredthsPerMm,
                     margins.bottom / kHundredthsPerMm};
}

bool PrinterListed(const QList<QPrinterInfo>& printers, const QString& name) {
    return !name.isEmpty() &&
           std::ranges::any_of(printers, [&](const QPrinterInfo& p) { return p.printerName() == name; });
}

std::string WithFullStop(std::string text) {
    if (text.empty() || text.back() != '.') text += '.';
    return text;
}

}  // namespace

int TPrintPicture::Width() const {
    return bitmap != nullptr ? bitmap->width() : vector != nullptr ? vector->Width() : 0;
}

int TPrintPicture::Height() const {
    return bitmap != nullptr ? bitmap->height() : vector != nullptr ? vector->Height() : 0;
}

TPrinterPage PrinterPageOf(QPrinter& printer) {
    const QPageLayout layout = printer.pageLayout();
    const int resolution = printer.resolution();
    const QRect paper = layout.fullRectPixels(resolution);
    const QRect printable = layout.paintRectPixels(resolution);
    const QRectF printableMm = layout.paintRect(QPageLayout::Millimeter);
    // A side under 2 mm counts as 1, so that no scale divides by nothing.
    const auto millimetres = [](double size) { return size < 2 ? 1 : static_cast<int>(std::lround(size)); };
    return {.horzRes = printable.width(),
            .vertRes = printable.height(),
            .horzSize = millimetres(printableMm.width()),
            .vertSize = millimetres(printableMm.height()),
            .offsetX = printable.left() - paper.left(),
            .offsetY = printable.top() - paper.top()};
}

TPrintPlacement PlacePrintPicture(int width, int height, int dpiX, int dpiY, const TPageMargins& margins,
                                  const TPrinterPage& page) {
    const int pictureW = MulDivRound(width, kHundredthsMmPerInch, dpiX);
    const int pictureH = MulDivRound(height, kHundredthsMmPerInch, dpiY);
    const double kx = page.horzRes / (page.horzSize * kHundredthsPerMm);
    const double ky = page.vertRes / (page.vertSize * kHundredthsPerMm);
    const int left = RoundEven(margins.left * kx) - page.offsetX;
    const int top = RoundEven(margins.top * ky) - page.offsetY;
    const int right = RoundEven(margins.right * kx) - page.offsetX;
    const int bottom = RoundEven(margins.bottom * ky) - page.offsetY;
    const int boxW = page.horzRes - left - right;
    const int boxH = page.vertRes - top - bottom;
    if (boxW <= 0 || boxH <= 0) throw Exception{"Поля страницы не оставляют места для печати"_cp};
    int w = RoundEven(kx * pictureW);
    int h = RoundEven(ky * pictureH);
    const double factor = std::max(static_cast<double>(w) / boxW, static_cast<double>(h) / boxH);
    if (factor > 1) {
        w = RoundEven(w / factor);
        h = RoundEven(h / factor);
    }
    return {.clip = QRect{left, top, boxW, boxH}, .target = QRect{left, top, w, h}};
}

bool CheckPrinter(std::string& error) {
    error.clear();
    QPrinter& printer = ReportPrinter();
    const QString remembered = printer.printerName();
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    if (printers.isEmpty()) {
        error = WithFullStop("Перед тем как производить печать, необходимо установить принтер."_cp + std::string{" "} +
                             GetPrinterFolderHint());
        return false;
    }
    if (PrinterListed(printers, remembered)) {
        printer.setPrinterName(remembered);
        return true;
    }
    const QPrinterInfo fallback = QPrinterInfo::defaultPrinter();
    if (fallback.isNull()) {
        error = WithFullStop("Перед тем как производить печать, необходимо выбрать принтер по умолчанию."_cp +
                             std::string{"\r"} + GetPrinterFolderHint());
        return false;
    }
    printer.setPrinterName(fallback.printerName());
    return true;
}

std::string GetPrinterFolderHint() {
    return "Для этого используйте настройки принтеров системы печати CUPS."_cp;
}

bool EditPageMargins(QWidget* owner, TPageMargins& margins) {
    QPrinter& printer = ReportPrinter();
    // The dialog shows the margins on the printer's page; the printer keeps its own afterwards, since printing
    // measures these from the printable area itself.
    const QMarginsF own = printer.pageLayout().margins(QPageLayout::Millimeter);
    printer.setPageMargins(MarginsMm(margins), QPageLayout::Millimeter);
    QPageSetupDialog dialog{&printer, owner};
    KeepModalOnTop(dialog);
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    const QMarginsF chosen = printer.pageLayout().margins(QPageLayout::Millimeter);
    printer.setPageMargins(own, QPageLayout::Millimeter);
    if (!confirmed) return false;
    margins = {.left = static_cast<int>(std::lround(chosen.left() * kHundredthsPerMm)),
               .top = static_cast<int>(std::lround(chosen.top() * kHundredthsPerMm)),
               .right = static_cast<int>(std::lround(chosen.right() * kHundredthsPerMm)),
               .bottom = static_cast<int>(std::lround(chosen.bottom() * kHundredthsPerMm))};
    return true;
}

void PrintPicture(QPrinter& printer, const TPrintPicture& picture, int dpiX, int dpiY, const TPageMargins& margins,
                  const TPageProgress& progress, const std::string& title) {
    printer.setDocName(ToQt(title));
    // Placed before the job begins: margins that leave no room print nothing, not even a blank page.
    const TPrintPlacement placement =
        PlacePrintPicture(picture.Width(), picture.Height(), dpiX, dpiY, margins, PrinterPageOf(printer));
    TPrintJob job{printer};
    if (progress) progress(1, 1);
    QPainter& painter = job.Painter();
    painter.setClipRect(placement.clip);
    if (picture.bitmap != nullptr) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(placement.target, *picture.bitmap);
    } else if (picture.vector != nullptr) {
        picture.vector->Play(painter, placement.target);
    }
    job.Finish();
}

std::string PrintErrorText(std::string_view message) {
    std::string text;
    bool inBreak = false;
    for (const char c : message) {
        if (c == '\r' || c == '\n') {
            if (!inBreak) text += ' ';
            inBreak = true;
            continue;
        }
        inBreak = false;
        text += c;
    }
    while (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

TWaitPrintPictureForm::TWaitPrintPictureForm(const TPrintPicture& picture, int dpiX, int dpiY, std::string title,
                                             const TPageMargins& margins, QWidget* parent)
    : TWaitPrintForm{parent}, picture_{picture}, dpiX_{dpiX}, dpiY_{dpiY}, margins_{margins} {
    Document = std::move(title);
}

void TWaitPrintPictureForm::Execute() {
    try {
        PrintPicture(
            ReportPrinter(), picture_, dpiX_, dpiY_, margins_,
            [this](int page, int pageCount) { PageProgress(page, pageCount); }, Document);
        succeeded_ = true;
    } catch (const EAbort&) {
        succeeded_ = false;
    } catch (const std::exception& error) {
        succeeded_ = false;
        error_ = PrintErrorText(error.what());
    }
}

bool ExecutePrintPicture(const TPrintPicture& picture, int dpiX, int dpiY, const std::string& title, std::string& error,
                         const TPageMargins& margins) {
    error.clear();
    try {
        TWaitPrintPictureForm form{picture, dpiX, dpiY, title, margins, QApplication::activeWindow()};
        form.UpdateState(true);
        form.ShowModal();
        error = form.ErrorText();
        return form.Succeeded();
    } catch (const std::exception& failure) {
        error = failure.what();
        return false;
    }
}

}  // namespace velmora
