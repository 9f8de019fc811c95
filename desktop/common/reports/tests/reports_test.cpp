#include <gtest/gtest.h>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <filesystem>
#include <fstream>

#include "desktop/common/reports/export_filters.h"
#include "desktop/common/reports/pdf_info.h"
#include "desktop/common/reports/report.h"
#include "platform/base/date_time.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "platform/zip/zip_file.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

// Rows of texts; a cell whose text starts with "!" is painted yellow.
class Rows : public TtrDataSet {
public:
    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> rows;
    std::size_t at = 0;
    int begun = 0, ended = 0;

    void BeginReport() override { ++begun; }
    void EndReport() override { ++ended; }
    void First() override { at = 0; }
    void Next() override { ++at; }
    bool Eof() override { return at >= rows.size(); }
    int RecordCount() override { return static_cast<int>(rows.size()); }
    void InitColumns(TtrColumns& columns) override {
        for (const std::string& title : titles) {
            auto column = std::make_unique<TtrColumn>();
            column->Title = title;
            column->Width = 100;
            columns.push_back(std::move(column));
        }
    }
    void GetCellText(int index, TtrColumn&, std::string& text) override { text = rows[at][index]; }
    void PrepareCell(QRect& cell, int index, TtrColumn& column, bool& print) override {
        TtrDataSet::PrepareCell(cell, index, column, print);
        if (rows[at][index].starts_with('!')) Report()->Color = Qt::yellow;
    }
};

class Reports : public testing::Test, public UiTestBed {
protected:
    Reports() {
        source.titles = {"Name", "Value"};
        source.rows = {{"Pump", "1,5"}, {"Valve \"A\"", ""}};
        report.SetDataSet(&source);
        report.Header.Text = "Points & <values>";
        report.OnError = [this](TtrReport&, const std::string& message) { errors.push_back(message); };
    }

    std::string Path(const char* name) const { return (folder / name).string(); }
    static std::string Read(const std::string& path) { return ReadWholeFile(path).value_or("<missing>"); }

    ScratchFolder folder;
    Rows source;
    TtrReport report;
    std::vector<std::string> errors;
};

TEST(ExportFilters, AreFoundByExtensionOrDescription) {
    EXPECT_TRUE(FindExportFilter(".HTML"));
    EXPECT_TRUE(FindExportFilter("html"));
    EXPECT_TRUE(FindExportFilter("Web-страница"_cp));
    EXPECT_FALSE(FindExportFilter("odt"));
    const std::string text = GetExportFilterText();
    EXPECT_NE(text.find("Web-страница (*.htm; *.html)|*.htm; *.html"_cp), std::string::npos);
    EXPECT_TRUE(text.starts_with("Текст (разделитель - табуляция) (*.txt)|*.txt|"_cp));
    // A program that registers the list again, as the workbench does at start, offers each pattern once.
    RegisterExportFilter("htm", "Web-страница"_cp, FindExportFilter("htm"));
    RegisterExportFilter("txt", "Текст (разделитель - табуляция)"_cp, FindExportFilter("txt"));
    EXPECT_EQ(GetExportFilterText(), text);
}

TEST_F(Reports, TextAndCsvQuoteWhatNeedsIt) {
    source.rows.push_back({"a,b", "line\nbreak"});
    ASSERT_TRUE(report.ExportToFile(Path("t.txt")));
    EXPECT_EQ(Read(Path("t.txt")), "Name\tValue\r\nPump\t1,5\r\nValve \"A\"\t\r\na,b\tline\nbreak\r\n");
    ASSERT_TRUE(report.ExportToFile(Path("t.csv")));
    EXPECT_EQ(Read(Path("t.csv")), "Name,Value\r\nPump,\"1,5\"\r\n\"Valve \"\"A\"\"\",\r\n\"a,b\",\"line\nbreak\"\r\n");
    EXPECT_EQ(source.begun, 2);
    EXPECT_EQ(source.ended, 2);
    EXPECT_EQ(source.Report(), nullptr);
}

TEST_F(Reports, HtmlEscapesTheTitleAndPutsACommonColourOnTheRow) {
    source.rows = {{"!a", "!b"}, {"c", "!d"}, {"e", ""}};
    ASSERT_TRUE(report.ExportToFile(Path("p.html")));
    const std::string html = Read(Path("p.html"));
    EXPECT_NE(html.find("  <title>Points &amp; &lt;values&gt;</title>\r\n"), std::string::npos);
    EXPECT_NE(html.find("  <tr bgcolor=\"#FFFF00\">\r\n    <td>!a</td>"), std::string::npos);
    EXPECT_NE(html.find("  <tr>\r\n    <td>c</td>\r\n    <td bgcolor=\"#FFFF00\">!d</td>"), std::string::npos);
    EXPECT_NE(html.find("<td>\xA0</td>"), std::string::npos);
    EXPECT_EQ(html.find("http://www.velmora"), std::string::npos);
}

TEST_F(Reports, XmlFieldNamesComeFromTheTitles) {
    EXPECT_EQ(TtrXMLExportFilter::FieldNames({"Value", "value", "1st value", "", "Имя"_cp, "имя"_cp, "a  b_"}),
              (std::vector<std::string>{"Value", "value_0", "F_1st_value", "F_3", "Имя"_cp, "имя"_cp, "a_b"}));
    // A suffixed name that another title already has is suffixed again.
    EXPECT_EQ(TtrXMLExportFilter::FieldNames({"a", "a_0", "a", "A"}),
              (std::vector<std::string>{"a", "a_0", "a_0_2", "A_0_3"}));
    ASSERT_TRUE(report.ExportToFile(Path("d.xml")));
    const std::string xml = Read(Path("d.xml"));
    EXPECT_NE(xml.find("      <FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"9\" />"), std::string::npos);
    EXPECT_NE(xml.find("    <ROW Name=\"Valve &quot;A&quot;\" Value=\"\" />"), std::string::npos);
}

TEST_F(Reports, AnExistingFileBecomesItsBackupAndAFailedBackupKeepsIt) {
    ASSERT_TRUE(ReplaceFile(Path("r.csv"), "old"));
    ASSERT_TRUE(report.ExportToFile(Path("r.csv")));
    EXPECT_EQ(Read(Path("r.~csv")), "old");
    EXPECT_TRUE(Read(Path("r.csv")).starts_with("Name,Value"));

    // A backup name that is taken by a folder cannot be replaced, so the file stays as it is.
    std::filesystem::remove(Path("r.~csv"));
    std::filesystem::create_directories(folder / "r.~csv" / "inside");
    EXPECT_FALSE(report.ExportToFile(Path("r.csv")));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("Не удается создать резервную копию файла.\rОшибка "_cp)) << errors[0];
    EXPECT_TRUE(Read(Path("r.csv")).starts_with("Name,Value"));
    EXPECT_EQ(report.LastResult(), TtrResult::Failed);
}

TEST_F(Reports, AFolderThatCannotBeWrittenIsAnError) {
    ASSERT_TRUE(ReplaceFile(Path("blocker"), "a file, not a folder"));
    EXPECT_FALSE(report.ExportToFile(Path("blocker/out.xlsx")));
    EXPECT_FALSE(report.ExportToFile(Path("blocker/out.pdf")));
    EXPECT_EQ(errors.size(), 2u);
    // The message gives the cause, not the text of "no error".
    EXPECT_FALSE(report.ExportToFile(Path("nosuch/out.csv")));
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_TRUE(errors[2].starts_with(Format("Не удается создать файл \"%s\". "_cp, Path("nosuch/out.csv"))))
        << errors[2];
    EXPECT_EQ(errors[2].find("successfully"), std::string::npos) << errors[2];
}

TEST_F(Reports, AnUnknownTypeNamesWhatWasLookedUp) {
    EXPECT_FALSE(report.ExportToFile(Path("x.odt")));
    EXPECT_EQ(errors, std::vector<std::string>{"Неизвестный тип файла \"odt\""_cp});
}

TEST_F(Reports, WorkbooksAndDocumentsHoldTheCells) {
    source.rows.push_back({"Имя"_cp, "x"});
    for (const char* name : {"w.xlsx", "w.docx"}) {
        ASSERT_TRUE(report.ExportToFile(Path(name))) << name;
        TZipReader zip{Path(name)};
        const char* part = std::string_view{name}.ends_with("xlsx") ? "xl/worksheets/sheet1.xml" : "word/document.xml";
        const auto entry = zip.Find(part);
        ASSERT_TRUE(entry) << name;
        zip.Extract(*entry, folder / "part.xml");
        const std::string xml = Read(Path("part.xml"));
        EXPECT_NE(xml.find("Valve &quot;A&quot;"), std::string::npos) << name;
        EXPECT_NE(xml.find("\xD0\x98\xD0\xBC\xD1\x8F"), std::string::npos) << name;  // in UTF-8
    }
    ASSERT_TRUE(report.ExportToFile(Path("w.xls")));
    EXPECT_NE(Read(Path("w.xls")).find("<Data ss:Type=\"String\">Pump</Data>"), std::string::npos);
    ASSERT_TRUE(report.ExportToFile(Path("w.doc")));
    const std::string rtf = Read(Path("w.doc"));
    EXPECT_TRUE(rtf.starts_with("{\\rtf1\\ansi\\ansicpg1251"));
    EXPECT_NE(rtf.find("\\'C8\\'EC\\'FF"), std::string::npos);
}

TEST_F(Reports, PagesBreakAndAnEmptySourceStillPrintsOnePage) {
    std::vector<std::pair<int, int>> pages;
    report.OnPrintPage = [&](TtrReport&, int page, int count) { pages.emplace_back(page, count); };
    report.Header.PageNumber = true;
    source.rows.clear();
    ASSERT_TRUE(report.ExportToFile(Path("empty.pdf")));
    EXPECT_EQ(pages, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_TRUE(Read(Path("empty.pdf")).starts_with("%PDF"));

    pages.clear();
    for (int i = 0; i < 200; ++i) source.rows.push_back({std::to_string(i), "v"});
    ASSERT_TRUE(report.ExportToFile(Path("many.pdf")));
    ASSERT_GT(pages.size(), 1u);
    EXPECT_EQ(pages.back().first, pages.back().second);
    const auto& columns = report.Columns();
    EXPECT_EQ(columns[0]->Right - columns[0]->Left, columns[1]->Right - columns[1]->Left);
}

// The document names this filter as its producer, and the report's header and creator: the last trailer's
// information object says so.
TEST_F(Reports, APdfNamesTheFilterAsItsProducer) {
    report.Creator = "TablePrint";
    ASSERT_TRUE(report.ExportToFile(Path("named.pdf")));
    const std::string pdf = Read(Path("named.pdf"));
    ASSERT_TRUE(pdf.ends_with("%%EOF\n"));
    const std::size_t trailer = pdf.rfind("trailer");
    const std::size_t info = pdf.find("/Info ", trailer);
    ASSERT_NE(info, std::string::npos);
    const std::string object = "\n" + pdf.substr(info + 6, pdf.find(' ', info + 6) - info - 6) + " 0 obj";
    const std::size_t at = pdf.rfind(object);
    ASSERT_NE(at, std::string::npos);
    const std::string dictionary = pdf.substr(at, pdf.find("endobj", at) - at);
    EXPECT_NE(dictionary.find(PdfTextString("TableReport PDF Export Filter, v 4.0")), std::string::npos);
    EXPECT_NE(dictionary.find(PdfTextString("TablePrint")), std::string::npos);
    EXPECT_NE(dictionary.find(PdfTextString(report.Header.Text)), std::string::npos);
}

class ReportBands : public testing::Test, public UiTestBed {};

TEST_F(ReportBands, WithBothFlagsTheHeaderShowsThePageAndTheFooterTheDate) {
    TtrCustomBound bound;
    bound.PageNumber = true;
    bound.DateTime = true;
    bound.DateTimeFormat = "dd.mm.yyyy";
    bound.Rect = QRect{0, 0, 400, 20};
    const QFontMetrics metrics{bound.Font};
    const double now = EncodeDateTime({.year = 2026, .month = 12, .day = 28}).value();
    EXPECT_EQ(BandTexts(bound, true, 2, 5, now, metrics).right, "Страница 2 из 5"_cp);
    EXPECT_EQ(BandTexts(bound, false, 2, 5, now, metrics).right, "28.12.2026");

    bound.Text = std::string(300, 'x');
    const TtrBandTexts texts = BandTexts(bound, true, 2, 5, now, metrics);
    ASSERT_TRUE(texts.text.ends_with("..."));
    const int room = 400 - 4 - metrics.horizontalAdvance(ToQt(texts.right + "   ")) - 10;
    EXPECT_LE(metrics.horizontalAdvance(ToQt(texts.text)), room);
    EXPECT_GT(metrics.horizontalAdvance(ToQt(texts.text + "xxxx")), room);
}

TEST_F(Reports, ASilentAbortIsACancelWithoutAMessage) {
    report.OnProgress = [](TtrReport&, int) { Abort(); };
    EXPECT_FALSE(report.ExportToFile(Path("c.txt")));
    EXPECT_EQ(report.LastResult(), TtrResult::Cancelled);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(source.ended, 1);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Figures are drawn from the font's glyphs without the shaper; on the page they stand where the shaped text stands,
// aligned and kerned alike, and a figure too wide for its cell is still cut with an ellipsis.
TEST_F(Reports, FiguresStandWhereTheShapedTextStands) {
    const QFont font{"Liberation Sans", 9};
    const QRect cell{0, 0, 240, 24};
    for (const auto& [text, alignment] : std::vector<std::pair<std::string, TtrAlignment>>{
             {"11", TtrAlignment::Right},
             {"-1,5", TtrAlignment::Right},
             {"46001.142857", TtrAlignment::Center},
             {"12:11 .1+", TtrAlignment::Left},
             {"12345678901234567890123456789012345678901234567890", TtrAlignment::Right}}) {
        QImage drawn{cell.size(), QImage::Format_RGB32}, shaped{cell.size(), QImage::Format_RGB32};
        drawn.fill(Qt::white);
        shaped.fill(Qt::white);
        {
            QPainter painter{&drawn};
            DrawCellText(painter, cell, text, alignment, Qt::white, font);
        }
        {
            QPainter painter{&shaped};
            painter.setFont(font);
            const QFontMetrics metrics = painter.fontMetrics();
            const QRect area = cell.adjusted(2, 2, -2, -1);
            const QString shown = metrics.elidedText(ToQt(text), Qt::ElideRight, area.width());
            const int width = metrics.horizontalAdvance(shown);
            int x = area.left();
            if (alignment == TtrAlignment::Right) x += area.width() - width;
            if (alignment == TtrAlignment::Center) x += (area.width() - width) / 2;
            painter.drawText(QPoint{x, area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent()}, shown);
        }
        EXPECT_EQ(drawn, shaped) << text;
    }
}

}  // namespace
}  // namespace velmora
