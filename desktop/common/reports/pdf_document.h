// A PDF file written page by page: each page's content stream is compressed and written out when the page ends, so
// the memory held is one page and the glyphs used so far. The caller writes the page's operators itself, in pixels of
// the document's resolution with y downwards, as the report lays its pages out. Fonts are embedded as TrueType
// subsets that keep their glyph indexes (two bytes a glyph in the page's strings), with the advance widths the pages
// were laid out with and a map back to Unicode, so that the text can be searched and copied.
#pragma once

#include <QRawFont>
#include <QSize>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/common/reports/pdf_info.h"

namespace velmora {

class PdfDocument {
public:
    // `pagePoints` is the page's size in points; the first page is begun.
    PdfDocument(const std::filesystem::path& file, QSize pagePoints, int resolution);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    bool IsOpen() const { return file_ != nullptr; }

    // A font that pages name as /F<index>; null when it has no TrueType outlines to embed.
    std::optional<int> AddFont(const QRawFont& font);
    // Each glyph a page shows, once: its width in thousandths of the font's size, and the character it stands for.
    void UseGlyph(int font, std::uint32_t glyph, double width, char16_t character);

    // The operators of the current page.
    std::string& Content() { return content_; }
    void EndPage();
    // Ends the last page and writes the fonts, the page tree, the information and the cross-reference table; false
    // when the file could not be written.
    bool Finish(const PdfDocumentInfo& info);

private:
    struct Font;

    int NewObject();
    void BeginObject(int number);
    void Write(std::string_view bytes);
    void WriteStream(int number, std::string_view data, std::string_view dictionary = {});
    void WriteFont(const Font& font);
    void BeginPage();

    std::FILE* file_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    long long written_ = 0;
    bool failed_ = false;
    std::vector<long long> offsets_{0};  // of each object, by number
    std::vector<int> pages_;
    std::vector<std::unique_ptr<Font>> fonts_;
    QSize pagePoints_;
    std::string start_;  // of every page: pixels to points, y downwards, the pen
    std::string content_;
    std::string compressed_;
};

}  // namespace velmora
