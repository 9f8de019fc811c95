#include "desktop/common/reports/report.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRawFont>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "desktop/common/reports/export_filters.h"
#include "desktop/common/reports/print_job.h"
#include "platform/base/date_time.h"
#include "platform/base/exception.h"
#include "platform/base/file_names.h"
#include "platform/base/format.h"
#include "platform/base/format_settings.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kMaxBandLength = 10;  // a band text is never cut below this

int MulDiv(long long a, long long b, long long c) {
    return c == 0 ? 0 : static_cast<int>(a * b / c);
}

double LocalNow() {
    const QDateTime now = QDateTime::currentDateTime();
    return EncodeDateTime({.year = now.date().year(),
                           .month = now.date().month(),
                           .day = now.date().day(),
                           .hour = now.time().hour(),
                           .minute = now.time().minute(),
                           .second = now.time().second(),
                           .millisecond = now.time().msec()})
        .value_or(0);
}

Qt::Alignment ToQt(TtrAlignment alignment) {
    switch (alignment) {
        case TtrAlignment::Right: return Qt::AlignRight;
        case TtrAlignment::Center: return Qt::AlignHCenter;
        case TtrAlignment::Left: break;
    }
    return Qt::AlignLeft;
}

// Figures are drawn from the font's own glyphs and kerned advances, without the shaper: a report has hundreds of
// thousands of numeric cells, and shaping each of them twice (to measure and to draw) costs more than the drawing.
// Any other text is shaped.
bool IsFigure(QChar c) {
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u',' || c == u'-' || c == u'+' || c == u':' || c == u' ';
}

struct FigureRun {
    QGlyphRun run;
    qreal width = 0;
};

std::optional<FigureRun> Figures(const QString& text, const QFont& font, QPaintDevice* device) {
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), IsFigure)) return std::nullopt;
    const QRawFont raw = QRawFont::fromFont(QFont{font, device});
    if (!raw.isValid()) return std::nullopt;
    const QList<quint32> glyphs = raw.glyphIndexesForString(text);
    if (glyphs.size() != text.size() || std::find(glyphs.begin(), glyphs.end(), 0u) != glyphs.end())
        return std::nullopt;
    QList<QPointF> advances(glyphs.size());
    if (!raw.advancesForGlyphIndexes(glyphs.data(), advances.data(), static_cast<int>(glyphs.size()),
                                     QRawFont::KernedAdvances)) {
        return std::nullopt;
    }
    QList<QPointF> positions(glyphs.size());
    qreal x = 0;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        positions[i] = QPointF{x, 0};
        x += advances[i].x();
    }
    FigureRun figures;
    figures.run.setRawFont(raw);
    figures.run.setGlyphIndexes(glyphs);
    figures.run.setPositions(positions);
    figures.width = x;
    return figures;
}

// Single line, no prefix characters, tabs expanded, an ellipsis at the end when too long, centred vertically. Drawn
// at its baseline: a report has hundreds of thousands of cells, and the layout of a text in a rectangle costs more
// than its drawing.
void DrawLine(QPainter& painter, const QRect& area, const QString& text, Qt::Alignment alignment) {
    const QFontMetrics metrics = painter.fontMetrics();
    const int baseline = area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent();
    const auto left = [&](int width) {
        int x = area.left();
        if (alignment & Qt::AlignRight) x += area.width() - width;
        if (alignment & Qt::AlignHCenter) x += (area.width() - width) / 2;
        return x;
    };
    if (const std::optional<FigureRun> figures = Figures(text, painter.font(), painter.device())) {
        const int width = static_cast<int>(std::lround(figures->width));
        if (width <= area.width()) {
            painter.drawGlyphRun(QPointF(left(width), baseline), figures->run);
            return;
        }
    }
    QString shown = text.contains('\t') ? QString{text}.replace('\t', "        ") : text;
    int width = metrics.horizontalAdvance(shown);
    if (width > area.width()) {
        shown = metrics.elidedText(shown, Qt::ElideRight, area.width());
        width = metrics.horizontalAdvance(shown);
    }
    painter.drawText(QPoint{left(width), baseline}, shown);
}

QRect Inset(const QRect& cell) {
    return cell.adjusted(2, 2, -2, -1);
}

// A line down the left and along the top when asked; always the right and bottom edges.
void DrawCellFrame(ReportCanvas& canvas, const QRect& cell, bool left, bool top) {
    const int l = cell.left(), t = cell.top(), r = cell.left() + cell.width(), b = cell.top() + cell.height();
    std::array<QLine, 4> lines;
    std::size_t count = 0;
    if (left) lines[count++] = QLine{l, t, l, b - 1};
    if (top) lines[count++] = QLine{l, t, r - 1, t};
    lines[count++] = QLine{r - 1, t, r - 1, b - 1};
    lines[count++] = QLine{r - 1, b - 1, l - 1, b - 1};
    canvas.DrawLines(std::span{lines}.first(count));
}

// The painter's canvas: a printer, or the toolkit's PDF writer.
class PainterCanvas final : public ReportCanvas {
public:
    explicit PainterCanvas(QPainter& painter) : painter_{painter} { painter_.setPen(Qt::black); }

    void FillRect(const QRect& rect, const QColor& color) override { painter_.fillRect(rect, color); }
    // A font that is set again would be written into the page again.
    void SetFont(const QFont& font) override {
        if (painter_.font() != font) painter_.setFont(font);
    }
    QFontMetrics FontMetrics() const override { return painter_.fontMetrics(); }
    void DrawText(const QRect& area, std::string_view text, TtrAlignment alignment) override {
        DrawLine(painter_, area, velmora::ToQt(text), ToQt(alignment));
    }
    void DrawLines(std::span<const QLine> lines) override {
        painter_.drawLines(lines.data(), static_cast<int>(lines.size()));
    }

private:
    QPainter& painter_;
};

int TextHeight(const QFont& font, QPaintDevice& device) {
    return QFontMetrics{font, &device}.height();
}

// The geometry of a page, in the device's pixels.
struct PageLayout {
    int left = 0, top = 0, right = 0, bottom = 0;
    int rowHeight = 0;
    int titleHeight = 0;
    int rowsPerPage = 1;
    int pageCount = 1;
};

}  // namespace

QPrinter& ReportPrinter() {
    static QPrinter printer{QPrinter::HighResolution};
    return printer;
}

bool PrinterInstalled() {
    return !QPrinterInfo::availablePrinters().isEmpty();
}

TtrDataSet::~TtrDataSet() {
    for (TtrReport* const report : std::vector{users_}) report->SetDataSet(nullptr);
}

void TtrDataSet::PrepareCell(QRect& /*cell*/, int /*columnIndex*/, TtrColumn& /*column*/, bool& /*print*/) {
    if (report_ != nullptr) report_->RestoreJobLook();
}

void TtrDataSet::GetCellText(int /*columnIndex*/, TtrColumn& /*column*/, std::string& text) {
    text.clear();
}

void TtrDataSet::InitColumns(TtrColumns& /*columns*/) {}

TtrReport::TtrReport() {
    Font = QFont{"Liberation Sans", 9};
    Header.Font = Font;
    Footer.Font = Font;
    Title.Font = Font;
}

TtrReport::~TtrReport() {
    SetDataSet(nullptr);
}

void TtrReport::SetDataSet(TtrDataSet* source) {
    if (dataSet_ == source) return;
    if (dataSet_ != nullptr) std::erase(dataSet_->users_, this);
    dataSet_ = source;
    if (dataSet_ != nullptr) dataSet_->users_.push_back(this);
}

void TtrReport::DoError(const std::string& message) {
    if (OnError) return OnError(*this, message);
    if (RaiseErrors) throw Exception{message};
}

void TtrReport::DoMessage(const std::string& message) {
    if (OnMessage) OnMessage(*this, message);
}

void TtrReport::DoProgress(int percent) {
    if (OnProgress) OnProgress(*this, percent);
}

void TtrReport::DoPrintPage(int pageNumber, int pageCount) {
    if (OnPrintPage) OnPrintPage(*this, pageNumber, pageCount);
}

void TtrReport::InitColumns() {
    columns_.clear();
    dataSet_->InitColumns(columns_);
    if (OnInitColumns) OnInitColumns(*this);
}

void TtrReport::SaveJobLook() {
    jobColor_ = Color;
    jobFont_ = Font;
}

void TtrReport::RestoreJobLook() {
    Color = jobColor_;
    Font = jobFont_;
}

// The frame of every job: the source is bound for its length, and released however it ends.
template <class Work>
bool TtrReport::RunJob(bool exporting, Work&& work) {
    TtrDataSet* const source = dataSet_;
    lastResult_ = TtrResult::Failed;
    if (source == nullptr) return false;
    const char separator = FormatSettings().decimalSeparator;
    const auto release = [&] {
        FormatSettings().decimalSeparator = separator;
        if (source->report_ == this) {
            source->EndReport();
            source->report_ = nullptr;
        }
    };
    try {
        source->report_ = this;
        source->BeginReport();
        if (exporting) FormatSettings().decimalSeparator = '.';
        InitColumns();
        work();
    } catch (const EAbort&) {
        release();
        lastResult_ = TtrResult::Cancelled;
        return false;
    } catch (const std::exception& error) {
        release();
        DoError(error.what());
        return false;
    }
    release();
    lastResult_ = TtrResult::Done;
    return true;
}

bool TtrReport::Print() {
    return RunJob(false, [this] { DoPrint(); });
}

bool TtrReport::ExportWithFilter(const std::string& fileName, const FilterFactory& filter) {
    if (!filter) {
        lastResult_ = TtrResult::Failed;
        return false;
    }
    return RunJob(true, [&] { DoExport(fileName, filter); });
}

void TtrReport::DoExport(const std::string& fileName, const FilterFactory& filter) {
    SaveJobLook();
    struct Restore {
        TtrReport& report;
        ~Restore() { report.RestoreJobLook(); }
    } restore{*this};
    const std::unique_ptr<TtrExportFilter> instance = filter(*this);
    instance->Execute(fileName);
}

bool TtrReport::ExportToFile(const std::string& fileName) {
    return ExportToFileAs(fileName, {});
}

bool TtrReport::ExportToFileAs(const std::string& fileName, const std::string& filterName) {
    const std::string name = filterName.empty() ? ExtractFileExtEx(fileName, false) : filterName;
    if (const FilterFactory filter = FindExportFilter(name)) return ExportWithFilter(fileName, filter);
    DoError(Format("Неизвестный тип файла \"%s\""_cp, name));
    lastResult_ = TtrResult::Failed;
    return false;
}

void TtrReport::DoPrint() {
    QPrinter& printer = ReportPrinter();
    printer.setDocName(ToQt(PrintTitle));
    SaveJobLook();
    struct Restore {
        TtrReport& report;
        ~Restore() { report.RestoreJobLook(); }
    } restore{*this};
    TPrintJob job{printer};
    PrintPages(job.Device(), job.Painter(), [&] { job.NewPage(); });
    job.Finish();
}

// The header shows the date unless it shows the page; the footer the other way round.
TtrBandTexts BandTexts(const TtrCustomBound& bound, bool header, int pageNumber, int pageCount, double now,
                       const QFontMetrics& metrics) {
    const auto pageText = [&] { return Format("Страница %d из %d"_cp, pageNumber, pageCount); };
    const auto dateText = [&] { return FormatDateTime(bound.DateTimeFormat, now); };
    TtrBandTexts texts{.text = bound.Text};
    if (header) {
        if (bound.DateTime) texts.right = dateText();
        if (bound.PageNumber) texts.right = pageText();
    } else {
        if (bound.PageNumber) texts.right = pageText();
        if (bound.DateTime) texts.right = dateText();
    }
    const int room = bound.Rect.width() - 4 - metrics.horizontalAdvance(ToQt(texts.right + "   ")) - 10;
    while (static_cast<int>(texts.text.size()) > kMaxBandLength && metrics.horizontalAdvance(ToQt(texts.text)) > room) {
        texts.text = texts.text.substr(0, texts.text.size() - 4) + "...";
    }
    return texts;
}

// The page is white already.
void DrawCellText(ReportCanvas& canvas, const QRect& cell, std::string_view text, TtrAlignment alignment,
                  const QColor& color, const QFont& font) {
    if (color != QColor{Qt::white}) canvas.FillRect(cell, color);
    canvas.SetFont(font);
    canvas.DrawText(Inset(cell), text, alignment);
}

void DrawCellText(QPainter& painter, const QRect& cell, const std::string& text, TtrAlignment alignment,
                  const QColor& color, const QFont& font) {
    PainterCanvas canvas{painter};
    DrawCellText(canvas, cell, text, alignment, color, font);
}

void TtrReport::PrintPages(QPagedPaintDevice& device, QPainter& painter, const std::function<void()>& newPage) {
    PainterCanvas canvas{painter};
    PrintPages(device, canvas, newPage);
}

void TtrReport::PrintPages(QPagedPaintDevice& device, ReportCanvas& canvas, const std::function<void()>& newPage) {
    // The printable area in millimetres and pixels, and its offset on the paper.
    const QPageLayout pageLayout = device.pageLayout();
    const int resolution = device.logicalDpiX();
    const QRect paper = pageLayout.fullRectPixels(resolution);
    const QRect printable = pageLayout.paintRectPixels(resolution);
    const QRectF printableMm = pageLayout.paintRect(QPageLayout::Millimeter);
    const int wMm = std::max(1, static_cast<int>(std::lround(printableMm.width())));
    const int hMm = std::max(1, static_cast<int>(std::lround(printableMm.height())));
    const int wPx = printable.width(), hPx = printable.height();
    const int offsetX = printable.left() - paper.left(), offsetY = printable.top() - paper.top();

    PageLayout page;
    page.left = MulDiv(MarginLeft, wPx, wMm) / 100 - offsetX;
    page.top = MulDiv(MarginTop, hPx, hMm) / 100 - offsetY;
    page.right = paper.width() - MulDiv(MarginRight, wPx, wMm) / 100 - offsetX;
    page.bottom = paper.height() - MulDiv(MarginBottom, hPx, hMm) / 100 - offsetY;

    Header.Rect = QRect{QPoint{page.left, page.top}, QSize{page.right - page.left, TextHeight(Header.Font, device)}};
    const int footerHeight = TextHeight(Footer.Font, device);
    Footer.Rect = QRect{QPoint{page.left, page.bottom - footerHeight}, QSize{page.right - page.left, footerHeight}};
    const int headerIndent = MulDiv(Header.Indent, hPx, hMm);
    const int footerIndent = MulDiv(Footer.Indent, hPx, hMm);

    page.rowHeight = TextHeight(Font, device) + 3;
    page.titleHeight = columns_.empty() ? 0 : TextHeight(Title.Font, device) + 3;

    long long widths = 0;
    for (const auto& column : columns_) widths += column->Width;
    const double factor = widths == 0 ? 1.0 : static_cast<double>(page.right - page.left) / static_cast<double>(widths);
    int position = page.left;
    for (const auto& column : columns_) {
        column->Left = position;
        column->Right = column->Left + static_cast<int>(std::lround(factor * column->Width));
        position = column->Right;
    }

    const int headerBottom = Header.Rect.top() + Header.Rect.height();
    const int space =
        Footer.Rect.top() - footerIndent - headerBottom - headerIndent - (ShowHeader ? page.titleHeight : 0);
    // A page holds at least one row, however small the paper.
    page.rowsPerPage = std::max(1, space / std::max(1, page.rowHeight));
    const int records = dataSet_->RecordCount();
    page.pageCount = std::max(1, (records + page.rowsPerPage - 1) / page.rowsPerPage);

    const double now = LocalNow();
    int pageNumber = 1;
    int y = headerBottom + headerIndent;

    const auto band = [&](TtrCustomBound& bound, bool header) {
        if (header) DoPrintPage(pageNumber, page.pageCount);
        if (bound.Text.empty() && !bound.PageNumber && !bound.DateTime) return;
        canvas.FillRect(bound.Rect, bound.Brush);
        canvas.SetFont(bound.Font);
        const TtrBandTexts texts = BandTexts(bound, header, pageNumber, page.pageCount, now, canvas.FontMetrics());
        const QRect area = Inset(bound.Rect);
        canvas.DrawText(area, texts.text, TtrAlignment::Left);
        canvas.DrawText(area, texts.right, TtrAlignment::Right);
    };

    const auto titleRow = [&] {
        if (!ShowHeader) return;
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            TtrColumn& column = *columns_[i];
            const QRect cell{column.Left, y, column.Right - column.Left, page.titleHeight};
            DrawCellText(canvas, cell, column.Title, column.TitleAlignment, Title.Brush, Title.Font);
            DrawCellFrame(canvas, cell, i == 0, true);
        }
        y += page.titleHeight;
    };

    // The frames of a row's cells are drawn for the row at once: one line along its bottom and one down each edge.
    std::vector<QLine> edges;
    std::string text;
    const auto recordRow = [&] {
        edges.clear();
        const int bottom = y + page.rowHeight - 1;
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            TtrColumn& column = *columns_[i];
            QRect cell{column.Left, y, column.Right - column.Left, page.rowHeight};
            bool print = true;
            dataSet_->PrepareCell(cell, static_cast<int>(i), column, print);
            if (print) {
                dataSet_->GetCellText(static_cast<int>(i), column, text);
                DrawCellText(canvas, cell, text, column.Alignment, Color, Font);
            } else {
                canvas.FillRect(cell, Color);
            }
            if (i == 0) edges.emplace_back(column.Left, y, column.Left, bottom);
            edges.emplace_back(column.Right - 1, y, column.Right - 1, bottom);
        }
        if (!columns_.empty())
            edges.emplace_back(columns_.back()->Right - 1, bottom, columns_.front()->Left - 1, bottom);
        canvas.DrawLines(edges);
        y += page.rowHeight;
    };

    dataSet_->First();
    band(Header, true);
    titleRow();
    int recordNumber = 1;
    while (!dataSet_->Eof()) {
        recordRow();
        if (records > 0) DoProgress(recordNumber * 100 / records);
        dataSet_->Next();
        ++recordNumber;
        if (Footer.Rect.top() - footerIndent < y + page.rowHeight && !dataSet_->Eof()) {
            band(Footer, false);
            ++pageNumber;
            newPage();
            y = headerBottom + headerIndent;
            band(Header, true);
            titleRow();
        }
    }
    band(Footer, false);
}

}  // namespace velmora
