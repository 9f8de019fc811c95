// The two ways the PDF filter draws the report's pages, each inside the report's job (as the filter's Execute does).
// The filter's own writer draws what a report table is made of (fills, lines and texts in TrueType fonts) straight
// into the page streams, many times faster than the painter; the toolkit's writer, through the painter, draws
// everything else: a font without TrueType outlines, or one underlined, struck out, spaced, or made bold or italic
// by the toolkit; a character that the cell's font lacks (the painter takes it from another font); a control
// character or soft hyphen; a colour that is partly transparent.
#pragma once

#include <QPageLayout>
#include <string>

#include "desktop/common/reports/pdf_info.h"
#include "desktop/common/reports/report.h"

namespace velmora {

// False, with the file left to be written again, when a page holds what this writer cannot draw as the painter would.
bool WriteReportPdf(TtrReport& report, const std::string& fileName, const QPageLayout& layout,
                    const PdfDocumentInfo& info);
void PaintReportPdf(TtrReport& report, const std::string& fileName, const QPageLayout& layout,
                    const PdfDocumentInfo& info);

}  // namespace velmora
