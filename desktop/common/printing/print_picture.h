// Printing one picture on one page of the program's printer (the reports' printer, whose choice every print job
// shares), inside page margins, at its natural size or shrunk to fit, never enlarged. The progress window runs the
// job; Cancel there aborts it at the printer.
#pragma once

#include <QImage>
#include <QRect>
#include <functional>
#include <string>

#include "desktop/common/printing/picture.h"
#include "desktop/common/reports/wait_print_form.h"

class QPrinter;
class QWidget;

namespace velmora {

// Hundredths of a millimetre.
struct TPageMargins {
    int left = 2500;
    int top = 1000;
    int right = 1000;
    int bottom = 1000;

    bool operator==(const TPageMargins&) const = default;
};

// One of the two: the raster or the vector form. Not owned.
struct TPrintPicture {
    const QImage* bitmap = nullptr;
    const TVectorPicture* vector = nullptr;

    int Width() const;
    int Height() const;
};

// What a printer tells of its page, in its pixels and millimetres.
struct TPrinterPage {
    int horzRes = 0, vertRes = 0;    // printable area, pixels
    int horzSize = 0, vertSize = 0;  // printable area, millimetres
    int offsetX = 0, offsetY = 0;    // of the printable area on the paper, pixels
};
TPrinterPage PrinterPageOf(QPrinter& printer);

struct TPrintPlacement {
    QRect clip;    // the print box inside the margins
    QRect target;  // where the picture goes
};
// Throws when the margins leave no printable width or height.
TPrintPlacement PlacePrintPicture(int width, int height, int dpiX, int dpiY, const TPageMargins& margins,
                                  const TPrinterPage& page);

using TPageProgress = std::function<void(int page, int pageCount)>;

// True when a printer can be used; the previously chosen one stays chosen while it exists. Else the text to show.
bool CheckPrinter(std::string& error);
std::string GetPrinterFolderHint();
// The page setup dialog on the margins; true when confirmed.
bool EditPageMargins(QWidget* owner, TPageMargins& margins);

// Raises on failure, the silent abort of Cancel included; the job is then aborted at the printer.
void PrintPicture(QPrinter& printer, const TPrintPicture& picture, int dpiX, int dpiY, const TPageMargins& margins,
                  const TPageProgress& progress, const std::string& title);
// Runs one job in the progress window. False with an error text on failure, with none when the user cancelled.
bool ExecutePrintPicture(const TPrintPicture& picture, int dpiX, int dpiY, const std::string& title, std::string& error,
                         const TPageMargins& margins);

class TWaitPrintPictureForm : public TWaitPrintForm {
public:
    TWaitPrintPictureForm(const TPrintPicture& picture, int dpiX, int dpiY, std::string title,
                          const TPageMargins& margins, QWidget* parent = nullptr);

    void Execute() override;
    bool Succeeded() const { return succeeded_; }
    const std::string& ErrorText() const { return error_; }

private:
    TPrintPicture picture_;
    int dpiX_, dpiY_;
    TPageMargins margins_;
    bool succeeded_ = false;
    std::string error_;
};

// A failure's message without its trailing full stops, its runs of line breaks made single blanks.
std::string PrintErrorText(std::string_view message);

}  // namespace velmora
