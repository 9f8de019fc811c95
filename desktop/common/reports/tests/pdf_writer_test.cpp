// The PDF filter's own writer against the painter's: rendered by a reader, the pages look the same, and their text
// reads back. A page that the writer cannot draw as the painter would goes through the painter whole.
#include <gtest/gtest.h>
#include <QImage>
#include <filesystem>

#include "desktop/common/reports/export_filters.h"
#include "desktop/common/reports/pdf_report.h"
#include "desktop/common/reports/report.h"
#include "desktop/common/reports/true_type_subset.h"
#include "platform/base/exception.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/child_process.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

constexpr int kRenderResolution = 100;

// Rows of texts in columns of the given alignments; a cell whose text starts with "!" is painted yellow.
class Table : public TtrDataSet {
public:
    std::vector<std::pair<std::string, TtrAlignment>> columns;
    std::vector<std::vector<std::string>> rows;
    std::size_t at = 0;

    void First() override { at = 0; }
    void Next() override { ++at; }
    bool Eof() override { return at >= rows.size(); }
    int RecordCount() override { return static_cast<int>(rows.size()); }
    void InitColumns(TtrColumns& list) override {
        for (const auto& [title, alignment] : columns) {
            auto column = std::make_unique<TtrColumn>();
            column->Title = title;
            column->Alignment = alignment;
            column->TitleAlignment = alignment;
            column->Width = 100;
            list.push_back(std::move(column));
        }
    }
    void GetCellText(int index, TtrColumn&, std::string& text) override { text = rows[at][index]; }
    void PrepareCell(QRect& cell, int index, TtrColumn& column, bool& print) override {
        TtrDataSet::PrepareCell(cell, index, column, print);
        if (rows[at][index].starts_with('!')) Report()->Color = Qt::yellow;
    }
};

// The pages as the toolkit's writer paints them.
class PaintedPdf : public TtrExportFilter {
public:
    using TtrExportFilter::TtrExportFilter;
    void Execute(const std::string& fileName) override {
        PaintReportPdf(Report(), fileName, QPageLayout{QPageSize{QPageSize::A4}, QPageLayout::Portrait, QMarginsF{}},
                       {.title = Report().Header.Text, .producer = "test", .date = QDateTime::currentDateTime()});
    }
};

std::string Tool(const std::vector<std::string>& words) {
    const ProgramResult result = RunProgram(words);
    EXPECT_EQ(result.exitCode, 0) << words[0] << ": " << result.errors;
    return result.output;
}

std::vector<QImage> Render(const std::filesystem::path& pdf) {
    const std::filesystem::path prefix = pdf.parent_path() / pdf.stem();
    Tool({"pdftoppm", "-r", std::to_string(kRenderResolution), "-gray", pdf.string(), prefix.string()});
    std::vector<QImage> pages;
    for (int page = 1;; ++page) {
        const QImage image{QString::fromStdString(prefix.string() + "-" + std::to_string(page) + ".pgm")};
        if (image.isNull()) return pages;
        pages.push_back(image.convertToFormat(QImage::Format_Grayscale8));
    }
}

// The share of pixels whose grey differs by more than a quarter of the scale: a glyph placed a fraction of a pixel
// apart changes the shades of its edges, a text or line that is missing or moved changes whole pixels.
double Differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 1;
    constexpr int kQuarter = 64;
    long long differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* lineA = a.constScanLine(y);
        const uchar* lineB = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) differing += std::abs(lineA[x] - lineB[x]) > kQuarter;
    }
    return static_cast<double>(differing) / (static_cast<double>(a.width()) * a.height());
}

class PdfWriter : public testing::Test, public UiTestBed {
protected:
    PdfWriter() {
        table.columns = {{"Name", TtrAlignment::Left}, {"Value", TtrAlignment::Right}, {"State", TtrAlignment::Center}};
        for (int i = 0; i < 90; ++i) {
            table.rows.push_back({"Насос №"_cp + std::to_string(i) + " — давление"_cp, std::to_string(i * -12.25),
                                  i % 7 == 0 ? "!Авария"_cp : "Norm\tal"});
        }
        table.rows[3] = {
            "A name far too long for its cell, which the report cuts and ends with an ellipsis, twice over",
            "12345678901234567890123456789012345678901234567890123456789012345678901234567890", "AVAWAY"};
        report.SetDataSet(&table);
        report.Header.Text = "Отчёт: насосная станция"_cp;
        report.Header.PageNumber = true;
        report.Footer.Text = "Footer (left)";
        report.Footer.PageNumber = true;
        report.Title.Font.setBold(true);
        report.RaiseErrors = true;
    }

    std::filesystem::path Export(const char* name, bool painted) {
        const std::filesystem::path file = folder / name;
        if (painted) {
            EXPECT_TRUE(
                report.ExportWithFilter(file.string(), [](TtrReport& r) { return std::make_unique<PaintedPdf>(r); }));
        } else {
            EXPECT_TRUE(report.ExportToFile(file.string()));
        }
        return file;
    }

    ScratchFolder folder;
    Table table;
    TtrReport report;
};

TEST_F(PdfWriter, DrawsThePagesThePainterDraws) {
    const std::vector<QImage> written = Render(Export("written.pdf", false));
    const std::vector<QImage> painted = Render(Export("painted.pdf", true));
    ASSERT_EQ(written.size(), 2u);
    ASSERT_EQ(painted.size(), written.size());
    for (std::size_t page = 0; page < written.size(); ++page) {
        EXPECT_LT(Differing(written[page], painted[page]), 0.001) << "page " << page + 1;
    }

    const std::string text = Tool({"pdftotext", (folder / "written.pdf").string(), "-"});
    for (const std::string& expected : std::vector<std::string>{
             "Насос №12 — давление"_cp, "-147"_cp, "Авария"_cp, "Страница 2 из 2"_cp, "Footer (left)"_cp,
             "Отчёт: насосная станция"_cp, "State"_cp, "A name far too long for its cell"_cp}) {
        EXPECT_NE(text.find(ToUtf8(expected)), std::string::npos) << ToUtf8(expected);
    }
    const std::string fonts = Tool({"pdffonts", (folder / "written.pdf").string()});
    EXPECT_NE(fonts.find("+LiberationSans-Bold"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("+LiberationSans "), std::string::npos) << fonts;
}

// The measure of the comparison above sees a fault: the same pages with a column right-aligned differ.
TEST_F(PdfWriter, TheComparisonSeesAMovedColumn) {
    const std::vector<QImage> written = Render(Export("written.pdf", false));
    table.columns[2].second = TtrAlignment::Right;
    const std::vector<QImage> moved = Render(Export("moved.pdf", false));
    ASSERT_EQ(moved.size(), written.size());
    EXPECT_GT(Differing(written[0], moved[0]), 0.001);
}

// As with the painter, the pages drawn until a cancel make a file that readers open.
TEST_F(PdfWriter, AnExportCancelledHalfwayLeavesTheRowsDrawnSoFar) {
    report.RaiseErrors = false;
    report.OnProgress = [](TtrReport&, int percent) {
        if (percent >= 50) Abort();
    };
    const std::filesystem::path file = folder / "cancelled.pdf";
    EXPECT_FALSE(report.ExportToFile(file.string()));
    EXPECT_EQ(report.LastResult(), TtrResult::Cancelled);
    EXPECT_NE(Tool({"pdfinfo", file.string()}).find("Pages:           1"), std::string::npos);
    const std::string text = Tool({"pdftotext", file.string(), "-"});
    EXPECT_NE(text.find(ToUtf8("Насос №44 — давление"_cp)), std::string::npos);
    EXPECT_EQ(text.find(ToUtf8("Насос №45 — давление"_cp)), std::string::npos);
}

TEST_F(PdfWriter, WhatItCannotDrawGoesThroughThePainter) {
    table.rows[5][0] = "soft\xADhyphen";
    const std::filesystem::path file = Export("fallback.pdf", false);
    const std::string pdf = ReadWholeFile(file).value_or("");
    EXPECT_NE(pdf.find("/Prev "), std::string::npos) << "the painter's writer, with the information appended";
    EXPECT_NE(Tool({"pdfinfo", file.string()}).find("TableReport PDF Export Filter, v 4.0"), std::string::npos);
    EXPECT_EQ(Render(file).size(), 2u);
}

}  // namespace
}  // namespace velmora
