// The workbook and document filters. There is no office program to drive, so the files are written here: Office
// Open XML for .xlsx and .docx, the XML spreadsheet and RTF for .xls and .doc, which the office programs of every
// age open. Every cell is text.
#include <QColor>
#include <algorithm>

#include "desktop/common/reports/export_filters.h"
#include "desktop/common/reports/report_files.h"
#include "platform/base/file_names.h"
#include "platform/base/format.h"
#include "platform/os/ascii.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::size_t kMaxDocumentColumns = 63;
constexpr int kMaxColumnWidth = 255;             // characters
constexpr const char* kShadedTitles = "C0C0C0";  // the 25 % grey of the office palette, as colour index 16

constexpr std::string_view kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Joins the pieces; concatenating many literals onto one string trips a false warning of the compiler.
std::string Cat(std::initializer_list<std::string_view> pieces) {
    std::size_t size = 0;
    for (const std::string_view piece : pieces) size += piece.size();
    std::string text;
    text.reserve(size);
    for (const std::string_view piece : pieces) text.append(piece);
    return text;
}

std::string Hex(const QColor& color) {
    return Format("%.2X%.2X%.2X", color.red(), color.green(), color.blue());
}

// A column of a document table, wide enough for its longest text in the document's font.
int ColumnTwips(int characters) {
    constexpr int kTwipsPerCharacter = 180;
    constexpr int kNarrowest = 600;
    return std::max(kNarrowest, (characters + 2) * kTwipsPerCharacter);
}

// "A", "B", ... "Z", "AA" ...
std::string ColumnName(std::size_t index) {
    std::string name;
    for (std::size_t n = index + 1; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
    return name;
}

// Each column is as wide as its longest text, as auto-fitting makes it.
struct Table {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::vector<QColor>> colors;
    std::vector<int> widths;  // characters
    bool titled = false;
};

Table Collect(TtrExportFilter& filter,
              const std::function<void(const std::function<void(std::vector<std::string>&, bool)>&)>& rows,
              std::size_t columnLimit) {
    Table table;
    TtrReport& report = filter.Report();
    rows([&](std::vector<std::string>& cells, bool title) {
        if (title) table.titled = true;
        std::vector<std::string> row(cells.begin(), cells.begin() + std::min(cells.size(), columnLimit));
        if (table.widths.size() < row.size()) table.widths.resize(row.size(), 0);
        for (std::size_t i = 0; i < row.size(); ++i) {
            table.widths[i] = std::min(kMaxColumnWidth, std::max(table.widths[i], static_cast<int>(row[i].size())));
        }
        std::vector<QColor> colors = filter.CellColors();
        colors.resize(row.size(), report.JobColor());
        table.colors.push_back(std::move(colors));
        table.rows.push_back(std::move(row));
    });
    return table;
}

bool IsXlsx(const std::string& fileName) {
    return EqualsNoCase(ExtractFileExtEx(fileName, true), ".xlsx");
}

bool IsDocx(const std::string& fileName) {
    return EqualsNoCase(ExtractFileExtEx(fileName, true), ".docx");
}

constexpr std::string_view kRelationshipsHead =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
constexpr std::string_view kTypesHead =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
constexpr std::string_view kOfficeDocument =
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"";

PackageParts Workbook(const Table& table) {
    std::string sheet =
        Cat({kXmlHead, "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"});
    if (!table.widths.empty()) {
        sheet += "<cols>";
        for (std::size_t i = 0; i < table.widths.size(); ++i) {
            sheet += Format("<col min=\"%d\" max=\"%d\" width=\"%d\" customWidth=\"1\"/>", i + 1, i + 1,
                            table.widths[i] + 2);
        }
        sheet += "</cols>";
    }
    sheet += "<sheetData>";
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        sheet += Format("<row r=\"%d\">", r + 1);
        for (std::size_t c = 0; c < table.rows[r].size(); ++c) {
            sheet +=
                Cat({"<c r=\"", ColumnName(c), std::to_string(r + 1),
                     "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">", XmlText(table.rows[r][c]), "</t></is></c>"});
        }
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    return {
        {"[Content_Types].xml",
         Cat({kXmlHead, kTypesHead,
              "<Override PartName=\"/xl/workbook.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
              "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>"})},
        {"_rels/.rels", Cat({kXmlHead, kRelationshipsHead, kOfficeDocument, "xl/workbook.xml\"/></Relationships>"})},
        {"xl/workbook.xml",
         Cat({kXmlHead,
              "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet name=\"",
              XmlText("Лист1"_cp), "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"})},
        {"xl/_rels/workbook.xml.rels",
         Cat({kXmlHead, kRelationshipsHead,
              "<Relationship Id=\"rId1\" "
              "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
              "Target=\"worksheets/sheet1.xml\"/></Relationships>"})},
        {"xl/worksheets/sheet1.xml", sheet},
    };
}

std::string XmlSpreadsheet(const Table& table) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<?mso-application progid=\"Excel.Sheet\"?>\r\n"
        "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
        "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\r\n"
        " <Worksheet ss:Name=\"" +
        XmlText("Лист1"_cp) + "\">\r\n  <Table>\r\n";
    for (const int width : table.widths) text += Format("   <Column ss:Width=\"%d\"/>\r\n", (width + 2) * 6);
    for (const auto& row : table.rows) {
        text += "   <Row>";
        for (const std::string& cell : row)
            text += "<Cell><Data ss:Type=\"String\">" + XmlText(cell) + "</Data></Cell>";
        text += "</Row>\r\n";
    }
    text += "  </Table>\r\n </Worksheet>\r\n</Workbook>\r\n";
    return text;
}

std::string DocxParagraph(std::string_view text) {
    if (text.empty()) return "<w:p/>";
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + XmlText(text) + "</w:t></w:r></w:p>";
}

PackageParts Document(const std::string& header, const Table& table) {
    std::string body = DocxParagraph(header) + DocxParagraph({}) + DocxParagraph({});
    if (!table.widths.empty()) {
        body += "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblLayout w:type=\"autofit\"/><w:tblBorders>";
        for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
            body += Format("<w:%s w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>", side);
        }
        body += "</w:tblBorders></w:tblPr><w:tblGrid>";
        for (const int width : table.widths) body += Format("<w:gridCol w:w=\"%d\"/>", ColumnTwips(width));
        body += "</w:tblGrid>";
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            body += "<w:tr>";
            for (std::size_t c = 0; c < table.rows[r].size(); ++c) {
                const std::string fill = r == 0 ? kShadedTitles : Hex(table.colors[r][c]);
                body +=
                    Cat({"<w:tc><w:tcPr>", Format("<w:tcW w:w=\"%d\" w:type=\"dxa\"/>", ColumnTwips(table.widths[c])),
                         "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"", fill, "\"/></w:tcPr>",
                         DocxParagraph(table.rows[r][c]), "</w:tc>"});
            }
            body += "</w:tr>";
        }
        body += "</w:tbl><w:p/>";
    }
    return {
        {"[Content_Types].xml",
         Cat({kXmlHead, kTypesHead,
              "<Override PartName=\"/word/document.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
              "</Types>"})},
        {"_rels/.rels", Cat({kXmlHead, kRelationshipsHead, kOfficeDocument, "word/document.xml\"/></Relationships>"})},
        {"word/document.xml",
         Cat({kXmlHead, "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>",
              body, "</w:body></w:document>"})},
    };
}

// CP1251 text in RTF: the marked characters escaped, everything above ASCII as its byte in the code page.
std::string RtfText(std::string_view text) {
    std::string result;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '{' || c == '}') {
            result += '\\';
            result += c;
        } else if (c == '\t') {
            result += "\\tab ";
        } else if (c == '\r') {
        } else if (c == '\n') {
            result += "\\line ";
        } else if (byte >= 0x80) {
            result += Format("\\'%.2X", byte);
        } else {
            result += c;
        }
    }
    return result;
}

std::string Rtf(const std::string& header, const Table& table) {
    std::vector<QColor> palette;
    const auto colorIndex = [&](const QColor& color) {
        const auto found = std::ranges::find(palette, color);
        if (found != palette.end()) return static_cast<int>(found - palette.begin()) + 1;
        palette.push_back(color);
        return static_cast<int>(palette.size());
    };
    const int titleColor = colorIndex(QColor{0xC0, 0xC0, 0xC0});
    std::string rows;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        rows += "\\trowd\\trgaph108";
        int edge = 0;
        for (std::size_t c = 0; c < table.rows[r].size(); ++c) {
            edge += ColumnTwips(table.widths[c]);
            const int color = r == 0 ? titleColor : colorIndex(table.colors[r][c]);
            rows += Format(
                "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                "\\clbrdrr\\brdrs\\brdrw10\\clcbpat%d\\cellx%d",
                color, edge);
        }
        rows += "\r\n";
        for (const std::string& cell : table.rows[r]) rows += "\\pard\\intbl " + RtfText(cell) + "\\cell ";
        rows += "\\row\r\n";
    }
    std::string colors = "{\\colortbl;";
    for (const QColor& color : palette)
        colors += Format("\\red%d\\green%d\\blue%d;", color.red(), color.green(), color.blue());
    colors += "}";
    return "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}" + colors +
           "\r\n\\f0\\fs18 " + RtfText(header) + "\\par\\par\r\n" + rows + "\\pard\\par}\r\n";
}

}  // namespace

void TtrXLSExportFilter::Execute(const std::string& fileName) {
    BackupFile(fileName);
    const Table table = Collect(
        *this, [this](const auto& row) { ForEachPreparedRow(row); }, SIZE_MAX);
    if (IsXlsx(fileName)) return WritePackage(fileName, Workbook(table));
    SaveBytes(fileName, XmlSpreadsheet(table));
}

void TtrDOCExportFilter::Execute(const std::string& fileName) {
    BackupFile(fileName);
    const Table table = Collect(
        *this, [this](const auto& row) { ForEachPreparedRow(row); }, kMaxDocumentColumns);
    const std::string& header = Report().Header.Text;
    if (IsDocx(fileName)) return WritePackage(fileName, Document(header, table));
    SaveBytes(fileName, Rtf(header, table));
}

}  // namespace velmora
