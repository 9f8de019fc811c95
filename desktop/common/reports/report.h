// TtrReport turns any table into a printout or a file: a page header, the column titles, one line per record and a
// page footer. A TtrDataSet gives the records; the formats are export filters (export_filters.h). Printing and PDF
// share one page layout, and PDF needs no printer. The program keeps one printer, whose choice every report uses.
//
//     TtrReport report;
//     report.SetDataSet(&source);
//     report.Header.Text = "Точки";
//     report.ExportToFile("/tmp/points.xlsx");
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QLine>
#include <QRect>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class QPrinter;

namespace velmora {

class TtrReport;
class TtrExportFilter;

// The program's printer: its choice and its orientation serve every report and the PDF pages.
QPrinter& ReportPrinter();
bool PrinterInstalled();

enum class TtrAlignment : std::uint8_t { Left = 0, Right = 1, Center = 2 };

// What the report draws its pages with: a painter on a printer or on any paged device, or the PDF filter's own
// writer. Coordinates are the device's pixels; lines are black and one pixel wide.
class ReportCanvas {
public:
    virtual ~ReportCanvas() = default;
    virtual void FillRect(const QRect& rect, const QColor& color) = 0;
    virtual void SetFont(const QFont& font) = 0;
    // Of the current font.
    virtual QFontMetrics FontMetrics() const = 0;
    // A CP1251 text in the current font on one line, at its baseline, centred vertically in the area: tabs
    // expanded, no prefix characters, an ellipsis at the end when it is too long.
    virtual void DrawText(const QRect& area, std::string_view text, TtrAlignment alignment) = 0;
    virtual void DrawLines(std::span<const QLine> lines) = 0;
};

struct TtrCustomBound {
    std::string Text;
    QColor Brush = Qt::white;
    QFont Font;
    bool PageNumber = false;
    bool DateTime = false;
    std::string DateTimeFormat = "dd.mm.yyyy hh:nn:ss";
    int Indent = 5;  // millimetres between the band and the table
    QRect Rect;      // on the current page
};
using TtrReportBound = TtrCustomBound;

// The look of the column-title row; its Text is kept for the caller and never printed.
struct TtrReportTitle {
    std::string Text;
    QColor Brush = QColor{0xC0, 0xC0, 0xC0};
    QFont Font;
};

struct TtrColumn {
    virtual ~TtrColumn() = default;

    int Left = 0;
    int Right = 0;
    int Top = 0;
    TtrAlignment Alignment = TtrAlignment::Left;
    int Width = 0;     // relative: pixels of the source's view
    int DataSize = 0;  // the longest cell in characters, once measured
    TtrAlignment TitleAlignment = TtrAlignment::Left;
    std::string Title;
};
using TtrColumns = std::vector<std::unique_ptr<TtrColumn>>;

// The source of the records. Every operation has a default that answers "no records".
class TtrDataSet {
public:
    virtual ~TtrDataSet();

    TtrReport* Report() const { return report_; }

    virtual void EndReport() {}
    // May change the report's Color and Font for this one cell, and clear `print` to leave it without text.
    virtual void PrepareCell(QRect& cell, int columnIndex, TtrColumn& column, bool& print);
    virtual bool Eof() { return true; }
    virtual void First() {}
    virtual void GetCellText(int columnIndex, TtrColumn& column, std::string& text);
    virtual void InitColumns(TtrColumns& columns);
    virtual void Next() {}
    virtual void BeginReport() {}
    virtual int RecordCount() { return 0; }

private:
    friend class TtrReport;
    TtrReport* report_ = nullptr;
    std::vector<TtrReport*> users_;
};

enum class TtrResult { Done, Cancelled, Failed };

class TtrReport {
public:
    TtrReport();
    virtual ~TtrReport();
    TtrReport(const TtrReport&) = delete;
    TtrReport& operator=(const TtrReport&) = delete;

    QColor Color = Qt::white;  // of the cells
    std::string Creator;       // of PDF files
    QFont Font;
    TtrReportBound Footer;
    TtrReportBound Header;
    std::string PrintTitle;
    bool ShowHeader = true;
    TtrReportTitle Title;
    bool RaiseErrors = false;
    // Margins in hundredths of a millimetre.
    int MarginLeft = 2500, MarginTop = 1000, MarginRight = 1000, MarginBottom = 1000;

    std::function<void(TtrReport&, const std::string& message)> OnError;
    std::function<void(TtrReport&, const std::string& message)> OnMessage;
    std::function<void(TtrReport&)> OnInitColumns;
    std::function<void(TtrReport&, int pageNumber, int pageCount)> OnPrintPage;
    std::function<void(TtrReport&, int percentDone)> OnProgress;

    // The report forgets a source that is destroyed.
    TtrDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TtrDataSet* source);

    TtrColumns& Columns() { return columns_; }
    // How the last job ended: done, cancelled by the user (no message), or failed (its message went to DoError).
    TtrResult LastResult() const { return lastResult_; }
    // The Color and Font the job started with.
    const QColor& JobColor() const { return jobColor_; }
    const QFont& JobFont() const { return jobFont_; }

    virtual void DoError(const std::string& message);
    virtual void DoMessage(const std::string& message);
    virtual void DoProgress(int percent);
    virtual void DoPrintPage(int pageNumber, int pageCount);
    virtual void InitColumns();
    virtual bool ExportToFile(const std::string& fileName);
    virtual bool ExportToFileAs(const std::string& fileName, const std::string& filterName);
    virtual bool Print();

    using FilterFactory = std::function<std::unique_ptr<TtrExportFilter>(TtrReport&)>;
    virtual bool ExportWithFilter(const std::string& fileName, const FilterFactory& filter);

    // The pages that printing would make, onto any paged device: a printer or a PDF writer.
    void PrintPages(QPagedPaintDevice& device, QPainter& painter, const std::function<void()>& newPage);
    // The same pages drawn on a canvas; the device gives the page's layout and the fonts' metrics.
    void PrintPages(QPagedPaintDevice& device, ReportCanvas& canvas, const std::function<void()>& newPage);

    void SaveJobLook();
    void RestoreJobLook();

protected:
    virtual void DoPrint();
    virtual void DoExport(const std::string& fileName, const FilterFactory& filter);

private:
    template <class Work>
    bool RunJob(bool exporting, Work&& work);

    TtrDataSet* dataSet_ = nullptr;
    TtrColumns columns_;
    QColor jobColor_;
    QFont jobFont_;
    TtrResult lastResult_ = TtrResult::Done;
};

// What a band shows on a page: its own text, cut with "..." to leave room for the right-hand text and three blanks,
// and the right-hand text, the page or the date and time.
struct TtrBandTexts {
    std::string text;
    std::string right;
};
TtrBandTexts BandTexts(const TtrCustomBound& bound, bool header, int pageNumber, int pageCount, double now,
                       const QFontMetrics& metrics);

// What a filter does with a cell of the page: the rectangle filled with the colour and the text drawn inset.
void DrawCellText(QPainter& painter, const QRect& cell, const std::string& text, TtrAlignment alignment,
                  const QColor& color, const QFont& font);
void DrawCellText(ReportCanvas& canvas, const QRect& cell, std::string_view text, TtrAlignment alignment,
                  const QColor& color, const QFont& font);

}  // namespace velmora
