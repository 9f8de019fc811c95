#include "desktop/common/reports/export_filters.h"

#include <QColor>
#include <algorithm>

#include "desktop/common/reports/report_files.h"
#include "platform/base/exception.h"
#include "platform/base/file_names.h"
#include "platform/base/format.h"
#include "platform/base/system_info.h"
#include "platform/base/wait_cursor.h"
#include "platform/os/ascii.h"
#include "platform/os/cp1251.h"
#include "platform/os/last_error.h"

namespace velmora {
namespace {

struct FilterEntry {
    std::string extension;
    std::string description;
    TtrFilterFactory filter;
};

std::vector<FilterEntry>& Filters() {
    static std::vector<FilterEntry> filters = [] {
        std::vector<FilterEntry> list;
        const auto add = [&](const char* extension, std::string_view description, TtrFilterFactory filter) {
            list.push_back({extension, std::string{description}, std::move(filter)});
        };
        add("txt", "Текст (разделитель - табуляция)"_cp, FilterOf<TtrTXTExportFilter>());
        add("csv", "Текст (разделитель - запятая)"_cp, FilterOf<TtrCSVExportFilter>());
        add("xlsx", "Книги Excel"_cp, FilterOf<TtrXLSExportFilter>());
        add("xls", "Книги Excel 97-2003"_cp, FilterOf<TtrXLSExportFilter>());
        add("docx", "Документ Word"_cp, FilterOf<TtrDOCExportFilter>());
        add("doc", "Документ Word 97-2003"_cp, FilterOf<TtrDOCExportFilter>());
        add("htm", "Web-страница"_cp, FilterOf<TtrHTMLExportFilter>());
        add("html", "Web-страница"_cp, FilterOf<TtrHTMLExportFilter>());
        add("xml", "Файл XML"_cp, FilterOf<TtrXMLExportFilter>());
        add("pdf", "Файл Adobe PDF"_cp, FilterOf<TtrPDFExportFilter>());
        return list;
    }();
    return filters;
}

std::string ColorText(const QColor& color) {
    return Format("#%.2X%.2X%.2X", color.red(), color.green(), color.blue());
}

std::string Replaced(std::string_view text, std::initializer_list<std::pair<char, std::string_view>> table) {
    std::string result;
    result.reserve(text.size());
    for (const char character : text) {
        const auto found = std::ranges::find_if(table, [&](const auto& entry) { return entry.first == character; });
        if (found != table.end()) {
            result += found->second;
        } else {
            result += character;
        }
    }
    return result;
}

constexpr char kNoBreakSpace = static_cast<char>(0xA0);  // in CP1251

// Only ASCII letters fold: two titles that differ in the case of Cyrillic letters stay two fields.
bool AsciiEqualsNoCase(std::string_view a, std::string_view b) {
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return fold(x) == fold(y); });
}

}  // namespace

void RegisterExportFilter(std::string extension, std::string description, TtrFilterFactory filter) {
    // An extension has one filter: registered again, it takes the new one in its place.
    std::vector<FilterEntry>& filters = Filters();
    const auto same = std::ranges::find_if(
        filters, [&](const FilterEntry& entry) { return EqualsNoCase(entry.extension, extension); });
    if (same != filters.end()) {
        *same = {std::move(extension), std::move(description), std::move(filter)};
    } else {
        filters.push_back({std::move(extension), std::move(description), std::move(filter)});
    }
}

TtrFilterFactory FindExportFilter(std::string_view name) {
    if (name.starts_with('.')) name.remove_prefix(1);
    for (const FilterEntry& entry : Filters()) {
        if (EqualsNoCase(entry.extension, name)) return entry.filter;
    }
    for (const FilterEntry& entry : Filters()) {
        if (EqualsNoCase(entry.description, name)) return entry.filter;
    }
    return nullptr;
}

std::string GetExportFilterText() {
    std::vector<std::pair<std::string, std::string>> merged;  // description, patterns
    for (const FilterEntry& entry : Filters()) {
        const auto found = std::ranges::find_if(merged, [&](const auto& m) { return m.first == entry.description; });
        const std::string pattern = "*." + entry.extension;
        if (found == merged.end()) {
            merged.emplace_back(entry.description, pattern);
        } else {
            found->second += "; " + pattern;
        }
    }
    std::string text;
    for (const auto& [description, patterns] : merged) {
        text += Format("%s%s (%s)|%2:s", text.empty() ? "" : "|", description, patterns);
    }
    return text;
}

void TtrExportFilter::BackupFile(const std::string& fileName) {
    if (RenameToBackup(ReportPath(fileName))) return;
    const int code = GetSystemError();
    throw Exception{Format("Не удается создать резервную копию файла.\rОшибка %d.\r%s"_cp, code,
                           GetErrorText(code, std::vector<std::string>{fileName}))};
}

void TtrExportFilter::Rows(bool prepare, const std::function<void(std::vector<std::string>& cells, bool title)>& row) {
    TtrReport& report = report_;
    TtrDataSet& source = *report.DataSet();
    TtrColumns& columns = report.Columns();
    std::vector<std::string> cells(columns.size());
    cellColors_.assign(columns.size(), report.JobColor());
    if (report.ShowHeader) {
        for (std::size_t i = 0; i < columns.size(); ++i) cells[i] = EncodeText(columns[i]->Title);
        row(cells, true);
    }
    const int count = source.RecordCount();
    source.First();
    for (int number = 1; !source.Eof(); ++number) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (prepare) {
                QRect cell;
                bool print = true;
                source.PrepareCell(cell, static_cast<int>(i), *columns[i], print);
                cellColors_[i] = report.Color;
            }
            std::string text;
            source.GetCellText(static_cast<int>(i), *columns[i], text);
            cells[i] = EncodeText(text);
        }
        row(cells, false);
        if (count > 0) DoProgress(number * 100 / count);
        source.Next();
    }
}

void TtrExportFilter::ForEachRow(const std::function<void(std::vector<std::string>& cells, bool title)>& row) {
    Rows(false, row);
}

void TtrExportFilter::ForEachPreparedRow(const std::function<void(std::vector<std::string>& cells, bool title)>& row) {
    Rows(true, row);
}

void TtrExportFilter::SaveLines(const std::string& fileName, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    SaveBytes(fileName, text);
}

void TtrExportFilter::SaveBytes(const std::string& fileName, std::string_view bytes) {
    const WaitCursor busy;
    WriteReportFile(fileName, bytes);
}

void TtrTXTExportFilter::Execute(const std::string& fileName) {
    BackupFile(fileName);
    std::vector<std::string> lines;
    ForEachRow([&](std::vector<std::string>& cells, bool) {
        std::string line;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i > 0) line += Separator;
            line += cells[i];
        }
        lines.push_back(std::move(line));
    });
    SaveLines(fileName, lines);
}

std::string TtrCSVExportFilter::EncodeText(std::string_view text) {
    std::string doubled;
    for (const char character : text) {
        doubled += character;
        if (character == '"') doubled += '"';
    }
    if (doubled.find_first_of(std::string{"\r\n\""} + Separator) != std::string::npos) {
        return '"' + doubled + '"';
    }
    return doubled;
}

std::string TtrHTMLExportFilter::EncodeText(std::string_view text) {
    if (text.empty()) return std::string(1, kNoBreakSpace);
    return Replaced(text, {{'"', "&quot;"}, {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}});
}

void TtrHTMLExportFilter::Execute(const std::string& fileName) {
    BackupFile(fileName);
    TtrReport& report = Report();
    TtrDataSet& source = *report.DataSet();
    TtrColumns& columns = report.Columns();
    const QColor jobColor = report.JobColor();
    std::vector<std::string> lines = {
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">",
        "<html>",
        "<head>",
        // Escaped like a cell: a header may hold any text.
        "  <title>" + Replaced(report.Header.Text, {{'"', "&quot;"}, {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}}) +
            "</title>",
        "  <meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">",
        "  <meta name=\"Generator\" content=\"TableReport HTML Export Filter, v 4.0\">",
        "<style>",
        "  body { font: 9pt Tahoma, Arial, Helvetica, sans-serif; }",
        "  table { width: 100%; border-collapse: collapse; }",
        "  th { padding: 2px 5px 2px 5px; border: 1px solid #C0C0C0; font-weight: normal; text-align: left; "
        "background-color: #E0E0E0; }",
        "  td { padding: 2px 5px 2px 5px; border: 1px solid #C0C0C0; }",
        "</style>",
        "</head>",
        "<body>",
        "<table>",
    };
    const auto colorAttribute = [](const QColor& color) { return " bgcolor=\"" + ColorText(color) + "\""; };
    if (report.ShowHeader) {
        lines.push_back("  <tr>");
        for (const auto& column : columns) lines.push_back("    <th>" + EncodeText(column->Title) + "</th>");
        lines.push_back("  </tr>");
    }
    const int count = source.RecordCount();
    source.First();
    for (int number = 1; !source.Eof(); ++number) {
        // A colour that every cell of the row shares goes on the row.
        bool common = !columns.empty();
        QColor rowColor;
        for (std::size_t i = 0; i < columns.size() && common; ++i) {
            QRect cell;
            bool print = true;
            source.PrepareCell(cell, static_cast<int>(i), *columns[i], print);
            if (i == 0) rowColor = report.Color;
            common = report.Color == rowColor;
        }
        common = common && rowColor != jobColor;
        lines.push_back("  <tr" + (common ? colorAttribute(rowColor) : std::string{}) + ">");
        for (std::size_t i = 0; i < columns.size(); ++i) {
            std::string attribute;  // a common colour is on the row alone
            if (!common) {
                QRect cell;
                bool print = true;
                source.PrepareCell(cell, static_cast<int>(i), *columns[i], print);
                if (report.Color != jobColor) attribute = colorAttribute(report.Color);
            }
            std::string text;
            source.GetCellText(static_cast<int>(i), *columns[i], text);
            lines.push_back("    <td" + attribute + ">" + EncodeText(text) + "</td>");
        }
        lines.push_back("  </tr>");
        if (count > 0) DoProgress(number * 100 / count);
        source.Next();
    }
    for (const char* line : {"</table>", "</body>", "</html>"}) lines.emplace_back(line);
    SaveLines(fileName, lines);
}

std::string TtrXMLExportFilter::EncodeText(std::string_view text) {
    return Replaced(text, {{'"', "&quot;"}, {'&', "&amp;"}, {'\'', "&apos;"}, {'<', "&lt;"}, {'>', "&gt;"}});
}

std::vector<std::string> TtrXMLExportFilter::FieldNames(const std::vector<std::string>& titles) {
    const auto cyrillic = [](char c) { return static_cast<unsigned char>(c) >= 192; };
    const auto allowed = [&](char c) {
        return c == '-' || c == ':' || c == '_' || IsAsciiDigit(c) || IsAsciiLetter(c) || cyrillic(c);
    };
    std::vector<std::string> names;
    for (std::size_t index = 0; index < titles.size(); ++index) {
        const std::string& title = titles[index];
        std::string name;
        if (!title.empty() && !IsAsciiLetter(title.front()) && !cyrillic(title.front())) name = "F_";
        for (const char c : title) {
            const char kept = allowed(c) ? c : '_';
            if (kept == '_' && !name.empty() && name.back() == '_') continue;
            name += kept;
        }
        if (!name.empty() && name.back() == '_') name.pop_back();
        if (name.empty()) name = "F_" + std::to_string(index);
        const std::string base = name;
        for (std::size_t j = 0; j < names.size(); ++j) {
            if (AsciiEqualsNoCase(names[j], base)) name += "_" + std::to_string(j);
        }
        // A suffix can give the name of an earlier title ("a", "a_0", "a"); a row must not hold one name twice.
        const auto taken = [&] {
            return std::ranges::any_of(names,
                                       [&](const std::string& earlier) { return AsciiEqualsNoCase(earlier, name); });
        };
        while (taken()) name += "_" + std::to_string(index);
        names.push_back(std::move(name));
    }
    return names;
}

void TtrXMLExportFilter::Execute(const std::string& fileName) {
    BackupFile(fileName);
    TtrReport& report = Report();
    TtrDataSet& source = *report.DataSet();
    TtrColumns& columns = report.Columns();
    {
        const WaitCursor busy;
        for (const auto& column : columns) column->DataSize = 0;
        source.First();
        while (!source.Eof()) {
            for (std::size_t i = 0; i < columns.size(); ++i) {
                std::string text;
                source.GetCellText(static_cast<int>(i), *columns[i], text);
                columns[i]->DataSize = std::max(columns[i]->DataSize, static_cast<int>(text.size()));
            }
            source.Next();
        }
        for (const auto& column : columns) column->DataSize = std::max(column->DataSize, 1);
    }
    std::vector<std::string> titles;
    for (const auto& column : columns) titles.push_back(column->Title);
    const std::vector<std::string> names = FieldNames(titles);
    for (std::size_t i = 0; i < columns.size(); ++i) columns[i]->Title = names[i];

    std::vector<std::string> lines = {
        "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\" ?>",
        "<!-- Generated by TableReport XML Export Filter, v 4.0 -->",
        "<DATAPACKET Version=\"2.0\">",
        "  <METADATA>",
        "    <FIELDS>",
    };
    for (std::size_t i = 0; i < columns.size(); ++i) {
        lines.push_back("      <FIELD attrname=\"" + names[i] + "\" fieldtype=\"string\" WIDTH=\"" +
                        std::to_string(columns[i]->DataSize) + "\" />");
    }
    for (const char* line : {"    </FIELDS>", "    <PARAMS />", "  </METADATA>", "  <ROWDATA>"}) {
        lines.emplace_back(line);
    }
    const int count = source.RecordCount();
    source.First();
    for (int number = 1; !source.Eof(); ++number) {
        std::string line = "    <ROW";
        for (std::size_t i = 0; i < columns.size(); ++i) {
            std::string text;
            source.GetCellText(static_cast<int>(i), *columns[i], text);
            line += " " + names[i] + "=\"" + EncodeText(text) + "\"";
        }
        lines.push_back(line + " />");
        if (count > 0) DoProgress(number * 100 / count);
        source.Next();
    }
    lines.emplace_back("  </ROWDATA>");
    lines.emplace_back("</DATAPACKET>");
    SaveLines(fileName, lines);
}

}  // namespace velmora
