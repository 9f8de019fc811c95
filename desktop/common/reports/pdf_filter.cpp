#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRawFont>
#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

#include "desktop/common/reports/export_filters.h"
#include "desktop/common/reports/pdf_document.h"
#include "desktop/common/reports/pdf_info.h"
#include "desktop/common/reports/pdf_report.h"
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

constexpr int kFixed = 64;  // the toolkit's advances are in 64ths of a pixel
constexpr int kUnknown = std::numeric_limits<int>::min();
constexpr std::string_view kTab = "        ";
constexpr unsigned char kEllipsis = 0x85;  // in CP1251
constexpr char16_t kSoftHyphen = 0x00AD;
constexpr double kTextSpace = 1000;  // a PDF font's widths and a text's shifts are in thousandths of its size
constexpr int kPercent = 100;

bool IsFigure(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-' || c == '+' || c == ':' || c == ' ';
}

// What this writer does not draw as the painter would: the export starts again through the painter.
struct CannotDraw {};

// A QFixed rounded to whole pixels as the toolkit rounds it, halves upwards.
int Rounded(long long fixed) {
    return static_cast<int>((fixed + kFixed / 2) >> 6);
}

long long ToFixed(qreal pixels) {
    return std::llround(pixels * kFixed);
}

// The characters of CP1251, once.
const std::array<char16_t, 256>& Characters() {
    static const std::array<char16_t, 256> characters = [] {
        std::array<char16_t, 256> table{};
        for (int code = 0; code < 256; ++code) {
            const char byte = static_cast<char>(code);
            const QString text = ToQt(std::string_view{&byte, 1});
            table[static_cast<std::size_t>(code)] = text.size() == 1 ? text[0].unicode() : 0;
        }
        return table;
    }();
    return characters;
}

bool SpacedOrDecorated(const QFont& font) {
    const bool spaced = font.letterSpacingType() == QFont::AbsoluteSpacing
                            ? font.letterSpacing() != 0
                            : font.letterSpacing() != 0 && font.letterSpacing() != kPercent;
    const bool stretched = font.stretch() != QFont::AnyStretch && font.stretch() != QFont::Unstretched;
    return spaced || stretched || font.wordSpacing() != 0 || font.underline() || font.overline() || font.strikeOut() ||
           font.capitalization() != QFont::MixedCase;
}

// A font of the report at the device's resolution: its glyphs and the shaper's advances for each CP1251 character,
// and the shaper's kerning of each pair, taken when first met. A text's width is then the sum the shaper gives,
// where the shaper adjusts glyphs only in pairs, as it does for the scripts of CP1251.
class Face {
public:
    struct Glyph {
        std::uint16_t index = 0;
        long long advance = 0;        // QFixed, as the shaper gives it
        long long figureAdvance = 0;  // QFixed, as the font gives it, for a figure
        bool drawable = false;
        bool shown = false;  // named to the document
    };

    // `resolved` is the font as a painter on the device takes it.
    Face(const QFont& font, const QFont& resolved, QPaintDevice& device, PdfDocument& document)
        : font_{font},
          metrics_{resolved, &device},
          document_{document},
          kerns_(256 * 256, kUnknown),
          figureShifts_(256 * 256, kUnknown) {
        raw_ = QRawFont::fromFont(QFont{resolved, &device});
        if (SpacedOrDecorated(font) || !raw_.isValid()) throw CannotDraw{};
        // The toolkit makes a bold or italic face of its own where the family has none.
        const bool emboldened = font.weight() >= QFont::DemiBold && raw_.weight() < QFont::DemiBold;
        const bool slanted = font.style() != QFont::StyleNormal && raw_.style() == QFont::StyleNormal;
        if (emboldened || slanted) throw CannotDraw{};
        const std::optional<int> index = document.AddFont(raw_);
        if (!index) throw CannotDraw{};
        pdf_ = *index;
        const QFontMetrics whole{resolved, &device};
        height_ = whole.height();
        ascent_ = whole.ascent();
        size_ = raw_.pixelSize();
    }

    const QFont& Font() const { return font_; }
    int Pdf() const { return pdf_; }
    double Size() const { return size_; }
    int Height() const { return height_; }
    int Ascent() const { return ascent_; }

    Glyph& GlyphOf(unsigned char code) {
        Glyph& glyph = glyphs_[code];
        if (!known_[code]) {
            known_[code] = true;
            const char16_t character = Characters()[code];
            const QString text{QChar{character}};
            const QList<quint32> indexes = raw_.glyphIndexesForString(text);
            const bool control =
                character < u' ' || (character >= 0x7F && character < 0xA0) || character == kSoftHyphen;
            if (!control && indexes.size() == 1 && indexes[0] != 0 && indexes[0] <= 0xFFFF) {
                glyph.index = static_cast<std::uint16_t>(indexes[0]);
                glyph.advance = ToFixed(metrics_.horizontalAdvance(text));
                glyph.drawable = true;
                if (IsFigure(static_cast<char>(code))) {
                    QPointF advance;
                    raw_.advancesForGlyphIndexes(&indexes[0], &advance, 1);
                    glyph.figureAdvance = ToFixed(advance.x());
                }
            }
        }
        return glyph;
    }

    long long Kern(unsigned char first, unsigned char second) {
        int& kern = kerns_[first * 256u + second];
        if (kern == kUnknown) {
            const QChar pair[] = {QChar{Characters()[first]}, QChar{Characters()[second]}};
            kern = static_cast<int>(ToFixed(metrics_.horizontalAdvance(QString{pair, 2})) - GlyphOf(first).advance -
                                    GlyphOf(second).advance);
        }
        return kern;
    }

    // A figure's own advance with the font's kerning to the next figure, less the advance its glyph has in the page's
    // font.
    long long FigureShift(unsigned char first, unsigned char second) {
        int& shift = figureShifts_[first * 256u + second];
        if (shift == kUnknown) {
            const std::array<quint32, 2> glyphs{GlyphOf(first).index, GlyphOf(second).index};
            std::array<QPointF, 2> kerned;
            raw_.advancesForGlyphIndexes(glyphs.data(), kerned.data(), 2, QRawFont::KernedAdvances);
            shift = static_cast<int>(ToFixed(kerned[0].x()) - GlyphOf(first).advance);
        }
        return shift;
    }

    // The width of a text as the shaper gives it, or for figures as the painter draws them, from the font's glyphs and
    // kerned advances without the shaper; throws for a character this writer cannot draw.
    long long Width(std::string_view text, bool figures = false) {
        long long width = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto code = static_cast<unsigned char>(text[i]);
            const Glyph& glyph = GlyphOf(code);
            if (!glyph.drawable) throw CannotDraw{};
            if (i + 1 == text.size()) {
                width += figures ? glyph.figureAdvance : glyph.advance;
                break;
            }
            const auto next = static_cast<unsigned char>(text[i + 1]);
            width += glyph.advance + (figures ? FigureShift(code, next) : Kern(code, next));
        }
        return width;
    }

    // The toolkit's cut at the end: the longest start whose characters, each with its kerning to the next, stay below
    // the width less the ellipsis, and the ellipsis (one character when the font has it, else three full stops).
    std::string Elided(std::string_view text, int width) {
        if (Width(text) <= width * static_cast<long long>(kFixed) || text.size() <= 1) return std::string{text};
        std::string_view ellipsis{reinterpret_cast<const char*>(&kEllipsis), 1};
        long long ellipsisWidth = GlyphOf(kEllipsis).advance;
        if (!GlyphOf(kEllipsis).drawable) {
            if (!GlyphOf('.').drawable) throw CannotDraw{};
            ellipsis = "...";
            ellipsisWidth = 3 * GlyphOf('.').advance;
        }
        const long long available = width * static_cast<long long>(kFixed) - ellipsisWidth;
        if (available < 0) return {};
        long long current = 0;
        std::size_t pos = 0, next = 0;
        do {
            pos = next++;
            current += GlyphOf(static_cast<unsigned char>(text[pos])).advance;
            if (next < text.size())
                current += Kern(static_cast<unsigned char>(text[pos]), static_cast<unsigned char>(text[next]));
        } while (next < text.size() && current < available);
        return std::string{text.substr(0, pos)} + std::string{ellipsis};
    }

    // Names the glyph to the document the first time a page shows it.
    void Show(Glyph& glyph, unsigned char code) {
        if (glyph.shown) return;
        glyph.shown = true;
        document_.UseGlyph(pdf_, glyph.index, static_cast<double>(glyph.advance) / kFixed / size_ * kTextSpace,
                           Characters()[code]);
    }

private:
    QFont font_;
    QFontMetricsF metrics_;
    PdfDocument& document_;
    QRawFont raw_;
    int pdf_ = 0;
    double size_ = 1;
    int height_ = 0, ascent_ = 0;
    std::array<Glyph, 256> glyphs_{};
    std::array<bool, 256> known_{};
    std::vector<int> kerns_;         // QFixed, by the pair's codes
    std::vector<int> figureShifts_;  // the same
};

// The report's pages as PDF operators, in the device's pixels: the document's pages map them to points with y
// downwards, and a text object turns its glyphs upright again.
class PdfCanvas final : public ReportCanvas {
public:
    // The painter, active on the device, resolves each font as it would for its own pages: on a PDF device, with
    // full hinting, which gives the glyphs whole-pixel advances.
    PdfCanvas(PdfDocument& document, QPainter& resolver)
        : document_{document}, resolver_{resolver}, device_{*resolver.device()} {}

    void FillRect(const QRect& rect, const QColor& color) override {
        if (color.alpha() == 0) return;
        if (color.alpha() != 255) throw CannotDraw{};
        if (Covers(rect)) StrokeLines();
        EndText();
        SetFill(color.rgb());
        Put(rect.x());
        Put(rect.y());
        Put(rect.width());
        Put(rect.height());
        Out() += "re f\n";
    }

    void SetFont(const QFont& font) override {
        if (face_ != nullptr && face_->Font() == font) return;
        for (const auto& face : faces_) {
            if (face->Font() == font) {
                face_ = face.get();
                return;
            }
        }
        resolver_.setFont(font);
        faces_.push_back(std::make_unique<Face>(font, resolver_.font(), device_, document_));
        face_ = faces_.back().get();
    }

    QFontMetrics FontMetrics() const override {
        resolver_.setFont(face_ != nullptr ? face_->Font() : QFont{});
        return resolver_.fontMetrics();
    }

    void DrawText(const QRect& area, std::string_view text, TtrAlignment alignment) override {
        if (face_ == nullptr) SetFont(QFont{});
        const auto left = [&](int width) {
            int x = area.left();
            if (alignment == TtrAlignment::Right) x += area.width() - width;
            if (alignment == TtrAlignment::Center) x += (area.width() - width) / 2;
            return x;
        };
        const int baseline = area.top() + (area.height() - face_->Height()) / 2 + face_->Ascent();
        if (!text.empty() && std::all_of(text.begin(), text.end(), IsFigure)) {
            if (const int width = Rounded(face_->Width(text, true)); width <= area.width()) {
                Show(text, left(width), baseline, true);
                return;
            }
        }
        std::string expanded;
        if (text.find('\t') != std::string_view::npos) {
            for (const char c : text) c == '\t' ? expanded += kTab : expanded += c;
            text = expanded;
        }
        int width = Rounded(face_->Width(text));
        std::string elided;
        if (width > area.width()) {
            elided = face_->Elided(text, area.width());
            text = elided;
            width = Rounded(face_->Width(text));
        }
        if (!text.empty()) Show(text, left(width), baseline, false);
    }

    // Lines wait until a fill would cover them or the page ends: lines and texts are all black, so the order between
    // them does not show, and the page's text stays in one text object and its lines in one path. The edges of a
    // column's cells, one below the other, join into one line down the page.
    void DrawLines(std::span<const QLine> lines) override {
        for (const QLine& line : lines) {
            if (line.x1() == line.x2() && line.y1() <= line.y2()) {
                const auto continued = std::find_if(lines_.begin(), lines_.end(), [&](const QLine& waiting) {
                    return waiting.x1() == line.x1() && waiting.x2() == line.x1() && waiting.y2() + 1 == line.y1();
                });
                if (continued != lines_.end()) {
                    continued->setP2(line.p2());
                    linesBottom_ = std::max(linesBottom_, line.y2());
                    continue;
                }
            }
            lines_.push_back(line);
            linesBottom_ = std::max({linesBottom_, line.y1(), line.y2()});
        }
    }

    void NewPage() {
        Finish();
        document_.EndPage();
        textFace_ = nullptr;
        fill_ = kBlack;
    }

    void Finish() {
        EndText();
        StrokeLines();
    }

private:
    static constexpr QRgb kBlack = 0xFF000000;
    static constexpr int kNear = 8;  // pixels: a screen's pixel at 40 dots an inch

    std::string& Out() { return document_.Content(); }

    void Put(int value) {
        std::array<char, 16> text{};
        const char* end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
        Out().append(text.data(), static_cast<std::size_t>(end - text.data()));
        Out() += ' ';
    }

    void PutColour(int component) {
        constexpr double kFull = 255;
        Out() += component == 0 ? "0" : component == 255 ? "1" : Format("%.4f", component / kFull);
        Out() += ' ';
    }

    void SetFill(QRgb colour) {
        if (colour == fill_) return;
        fill_ = colour;
        if (qRed(colour) == qGreen(colour) && qGreen(colour) == qBlue(colour)) {
            PutColour(qRed(colour));
            Out() += "g\n";
            return;
        }
        PutColour(qRed(colour));
        PutColour(qGreen(colour));
        PutColour(qBlue(colour));
        Out() += "rg\n";
    }

    // Whether a fill comes near a waiting line: a reader that renders the page at a lower resolution shades the
    // pixels they share by the order in which they were drawn, so the line is stroked first, as the painter does.
    bool Covers(const QRect& rect) const {
        if (lines_.empty() || rect.top() > linesBottom_ + kNear) return false;
        const QRect near = rect.adjusted(-kNear, -kNear, kNear, kNear);
        return std::any_of(lines_.begin(), lines_.end(), [&](const QLine& line) {
            return near.left() <= std::max(line.x1(), line.x2()) && near.right() >= std::min(line.x1(), line.x2()) &&
                   near.top() <= std::max(line.y1(), line.y2()) && near.bottom() >= std::min(line.y1(), line.y2());
        });
    }

    void StrokeLines() {
        if (lines_.empty()) return;
        EndText();
        for (const QLine& line : lines_) {
            Put(line.x1());
            Put(line.y1());
            Out() += "m ";
            Put(line.x2());
            Put(line.y2());
            Out() += "l\n";
        }
        Out() += "S\n";
        lines_.clear();
        linesBottom_ = std::numeric_limits<int>::min();
    }

    void EndText() {
        if (!inText_) return;
        Out() += "ET\n";
        inText_ = false;
    }

    // One string of two-byte glyph indexes, with the kerning between glyphs as shifts: the shaper's, or for figures the
    // font's own.
    void Show(std::string_view text, int x, int baseline, bool figures) {
        SetFill(kBlack);
        if (!inText_) {
            Out() += "BT 1 0 0 -1 0 0 Tm\n";
            inText_ = true;
            lineX_ = lineY_ = 0;
        }
        if (textFace_ != face_) {
            textFace_ = face_;
            Out() += Format("/F%d %s Tf\n", face_->Pdf(), Format("%g", face_->Size()));
        }
        Put(x - lineX_);
        Put(lineY_ - baseline);
        Out() += "Td ";
        lineX_ = x;
        lineY_ = baseline;
        std::string& out = Out();
        const std::size_t open = out.size();
        out += '(';
        bool shifted = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto code = static_cast<unsigned char>(text[i]);
            Face::Glyph& glyph = face_->GlyphOf(code);
            face_->Show(glyph, code);
            for (const auto byte : {static_cast<char>(glyph.index >> 8), static_cast<char>(glyph.index & 0xFF)}) {
                if (byte == '(' || byte == ')' || byte == '\\') out += '\\';
                if (byte == '\r') {
                    out += "\\r";
                    continue;
                }
                out += byte;
            }
            if (i + 1 == text.size()) continue;
            const auto following = static_cast<unsigned char>(text[i + 1]);
            if (const long long kern = figures ? face_->FigureShift(code, following) : face_->Kern(code, following);
                kern != 0) {
                shifted = true;
                out += ") ";
                out += Format("%.2f", -static_cast<double>(kern) / kFixed / face_->Size() * kTextSpace);
                out += " (";
            }
        }
        if (shifted) {
            out.insert(open, 1, '[');
            out += ")] TJ\n";
        } else {
            out += ") Tj\n";
        }
    }

    PdfDocument& document_;
    QPainter& resolver_;
    QPaintDevice& device_;
    std::vector<std::unique_ptr<Face>> faces_;
    Face* face_ = nullptr;
    Face* textFace_ = nullptr;  // of the page's text state
    bool inText_ = false;
    int lineX_ = 0, lineY_ = 0;
    QRgb fill_ = kBlack;
    std::vector<QLine> lines_;  // waiting to be stroked
    int linesBottom_ = std::numeric_limits<int>::min();
};

QPageLayout ReportPageLayout() {
    const bool landscape = PrinterInstalled() && ReportPrinter().pageLayout().orientation() == QPageLayout::Landscape;
    return QPageLayout{QPageSize{QPageSize::A4}, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF{}};
}

}  // namespace

bool WriteReportPdf(TtrReport& report, const std::string& fileName, const QPageLayout& layout,
                    const PdfDocumentInfo& info) {
    // Never painted on: it gives the pages' layout and the fonts' metrics that the painter's writer would have.
    QBuffer unused;
    unused.open(QIODevice::WriteOnly);
    QPdfWriter device{&unused};
    device.setResolution(kPdfResolution);
    device.setPageLayout(layout);
    QPainter active;
    if (!active.begin(&device)) return false;
    PdfDocument document{ReportPath(fileName), layout.fullRectPoints().size(), kPdfResolution};
    if (!document.IsOpen()) throw Exception{Format("Не удается создать файл \"%s\"."_cp, fileName)};
    PdfCanvas canvas{document, active};
    try {
        report.PrintPages(device, canvas, [&] { canvas.NewPage(); });
    } catch (const CannotDraw&) {
        return false;
    } catch (...) {
        // As with the painter, the pages drawn until then make a file that readers open.
        canvas.Finish();
        document.Finish(info);
        throw;
    }
    canvas.Finish();
    if (!document.Finish(info)) throw Exception{Format("Не удается создать файл \"%s\"."_cp, fileName)};
    return true;
}

void PaintReportPdf(TtrReport& report, const std::string& fileName, const QPageLayout& layout,
                    const PdfDocumentInfo& info) {
    QPdfWriter writer{QString::fromStdString(ReportPath(fileName).string())};
    writer.setTitle(ToQt(info.title));
    writer.setCreator(ToQt(info.creator));
    writer.setResolution(kPdfResolution);
    writer.setPageLayout(layout);
    QPainter painter;
    if (!painter.begin(&writer)) {
        throw Exception{Format("Не удается создать файл \"%s\"."_cp, fileName)};
    }
    report.PrintPages(writer, painter, [&] { writer.newPage(); });
    if (!painter.end()) throw Exception{Format("Не удается создать файл \"%s\"."_cp, fileName)};
    UpdatePdfDocumentInfo(ReportPath(fileName), info);
}

// The printed pages, laid out as on paper of the program's printer choice; the document names this filter as its
// producer.
void TtrPDFExportFilter::Execute(const std::string& fileName) {
    BackupFile(fileName);
    TtrReport& report = Report();
    const WaitCursor busy;
    const PdfDocumentInfo info{.title = report.Header.Text,
                               .creator = report.Creator,
                               .producer = std::string{kProducer},
                               .date = QDateTime::currentDateTime()};
    const QPageLayout layout = ReportPageLayout();
    if (WriteReportPdf(report, fileName, layout, info)) return;
    report.RestoreJobLook();
    PaintReportPdf(report, fileName, layout, info);
}

}  // namespace velmora
