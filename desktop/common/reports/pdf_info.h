// The information dictionary of a PDF file that a PDF writer has finished: an incremental update appends a new one,
// which readers take in place of the writer's own, so that the document names the program that made it.
#pragma once

#include <QDateTime>
#include <filesystem>
#include <string>
#include <string_view>

namespace velmora {

struct PdfDocumentInfo {
    std::string title;    // CP1251
    std::string creator;  // CP1251
    std::string producer;
    QDateTime date;  // of creation and change: when the export began
};

// A text string of PDF: UTF-16 with its byte-order mark, in hexadecimal.
std::string PdfTextString(std::string_view text);
// A date of PDF, in parentheses, to the second.
std::string PdfDate(const QDateTime& date);

// A file whose end is not the classic cross-reference table and trailer is left as it is: false.
bool UpdatePdfDocumentInfo(const std::filesystem::path& file, const PdfDocumentInfo& info);

}  // namespace velmora
