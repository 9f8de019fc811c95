// The export formats of the report. A program-wide list binds extensions and descriptions to filters; it answers the
// report's look-ups and makes the filter text of the save dialogs. Every filter first renames an existing file to
// its backup name (".~" before the extension), so a failed export leaves the old file there.
//
//   txt, csv    text in CP1251 with CR LF
//   xlsx, xls   a workbook (Office Open XML) or an XML spreadsheet; every cell is text
//   docx, doc   a document (Office Open XML) or RTF, with the header and a table
//   htm, html   XHTML in CP1251
//   xml         the data packet of client data sets
//   pdf         the printed pages
#pragma once

#include <QColor>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/common/reports/report.h"

namespace velmora {

class TtrExportFilter {
public:
    explicit TtrExportFilter(TtrReport& report) : report_{report} {}
    virtual ~TtrExportFilter() = default;

    TtrReport& Report() const { return report_; }

    virtual void DoError(const std::string& message) { report_.DoError(message); }
    virtual void DoMessage(const std::string& message) { report_.DoMessage(message); }
    virtual void DoProgress(int percent) { report_.DoProgress(percent); }
    // The escaping of one cell's text.
    virtual std::string EncodeText(std::string_view text) { return std::string{text}; }
    // Throws when an existing file cannot be moved aside.
    void BackupFile(const std::string& fileName);
    virtual void Execute(const std::string& /*fileName*/) {}
    // The report's Color for each cell of the last row, after PrepareCell.
    const std::vector<QColor>& CellColors() const { return cellColors_; }

protected:
    // Titles (with ShowHeader) and then each record, every text through EncodeText; progress after each record.
    void ForEachRow(const std::function<void(std::vector<std::string>& cells, bool title)>& row);
    // The same, with PrepareCell called before each cell's text is taken.
    void ForEachPreparedRow(const std::function<void(std::vector<std::string>& cells, bool title)>& row);
    // CP1251 lines with CR LF, written with the hourglass shown.
    void SaveLines(const std::string& fileName, const std::vector<std::string>& lines);
    void SaveBytes(const std::string& fileName, std::string_view bytes);

private:
    std::vector<QColor> cellColors_;
    void Rows(bool prepare, const std::function<void(std::vector<std::string>& cells, bool title)>& row);

    TtrReport& report_;
};

using TtrFilterFactory = TtrReport::FilterFactory;

template <class Filter>
TtrFilterFactory FilterOf() {
    return [](TtrReport& report) { return std::make_unique<Filter>(report); };
}

void RegisterExportFilter(std::string extension, std::string description, TtrFilterFactory filter);
// By extension (without regard to case, with or without its dot), else by description. Empty when unknown.
TtrFilterFactory FindExportFilter(std::string_view name);
// "description (*.a; *.b)|*.a; *.b|..." with one entry per description.
std::string GetExportFilterText();

class TtrTXTExportFilter : public TtrExportFilter {
public:
    using TtrExportFilter::TtrExportFilter;
    char Separator = '\t';
    void Execute(const std::string& fileName) override;
};

class TtrCSVExportFilter : public TtrTXTExportFilter {
public:
    explicit TtrCSVExportFilter(TtrReport& report) : TtrTXTExportFilter{report} { Separator = ','; }
    std::string EncodeText(std::string_view text) override;
};

class TtrXLSExportFilter : public TtrExportFilter {
public:
    using TtrExportFilter::TtrExportFilter;
    void Execute(const std::string& fileName) override;
};

class TtrDOCExportFilter : public TtrExportFilter {
public:
    using TtrExportFilter::TtrExportFilter;
    std::string EncodeText(std::string_view text) override { return text.empty() ? " " : std::string{text}; }
    void Execute(const std::string& fileName) override;
};

class TtrHTMLExportFilter : public TtrExportFilter {
public:
    using TtrExportFilter::TtrExportFilter;
    std::string EncodeText(std::string_view text) override;
    void Execute(const std::string& fileName) override;
};

class TtrXMLExportFilter : public TtrExportFilter {
public:
    using TtrExportFilter::TtrExportFilter;
    std::string EncodeText(std::string_view text) override;
    void Execute(const std::string& fileName) override;

    // Field names made from the titles, as the data packet needs them.
    static std::vector<std::string> FieldNames(const std::vector<std::string>& titles);
};

class TtrPDFExportFilter : public TtrExportFilter {
public:
    using TtrExportFilter::TtrExportFilter;
    void Execute(const std::string& fileName) override;
};

}  // namespace velmora
