#include "desktop/common/reports/pdf_document.h"

#include <zlib.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <algorithm>
#include <charconv>
#include <map>

#include "desktop/common/reports/true_type_subset.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

constexpr int kCatalog = 1, kPages = 2, kResources = 3, kInformation = 4;
constexpr std::size_t kFileBuffer = 1 << 20;
constexpr double kPointsPerInch = 72;
constexpr double kTextSpace = 1000;     // a PDF font's widths are in thousandths of its size
constexpr int kMappingsPerBlock = 100;  // bfchar entries a block may hold

// A number as PDF writes it: no exponent, trailing zeros of the fraction dropped.
std::string Number(double value, int decimals = 3) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
    std::string_view shown{text, static_cast<std::size_t>(end - text)};
    if (shown.find('.') != std::string_view::npos) {
        shown.remove_suffix(shown.size() - shown.find_last_not_of('0') - 1);
        if (shown.ends_with('.')) shown.remove_suffix(1);
    }
    return shown == "-0" ? "0" : std::string{shown};
}

std::string Hex4(unsigned value) {
    return Format("<%.4X>", value);
}

// A PDF name of letters, digits and hyphens, from the font's family and style.
std::string PostScriptName(const QRawFont& font) {
    std::string name;
    const QString style = font.styleName();
    const QString whole = style.isEmpty() || style == u"Regular" ? font.familyName() : font.familyName() + '-' + style;
    for (const QChar c : whole) {
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-') {
            name += static_cast<char>(c.unicode());
        }
    }
    return name.empty() ? "Font" : name;
}

// Six capitals that set a subset's name apart from the whole font's, different for each font of the document.
std::string SubsetTag(int index) {
    std::string tag(6, 'A');
    for (auto at = tag.rbegin(); index > 0 && at != tag.rend(); ++at, index /= 26)
        *at = static_cast<char>('A' + index % 26);
    return tag;
}

}  // namespace

struct PdfDocument::Font {
    int index = 0;
    int object = 0;  // of the Type 0 font, named by every page's resources
    QRawFont raw;
    TrueTypeTables tables;
    TrueTypeMetrics metrics;
    std::map<std::uint32_t, std::pair<double, char16_t>> glyphs;  // width and character, by glyph
};

PdfDocument::PdfDocument(const std::filesystem::path& file, QSize pagePoints, int resolution)
    : file_{std::fopen(file.c_str(), "wb")}, buffer_{new char[kFileBuffer]}, pagePoints_{pagePoints} {
    if (file_ == nullptr) return;
    std::setvbuf(file_, buffer_.get(), _IOFBF, kFileBuffer);
    Write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    for (int object = kCatalog; object <= kInformation; ++object) NewObject();
    const std::string scale = Number(kPointsPerInch / resolution, 6);
    start_ = scale + " 0 0 -" + scale + " 0 " + std::to_string(pagePoints.height()) + " cm\n1 w 2 J 2 j\n";
    BeginPage();
}

PdfDocument::~PdfDocument() {
    if (file_ != nullptr) std::fclose(file_);
}

int PdfDocument::NewObject() {
    offsets_.push_back(0);
    return static_cast<int>(offsets_.size() - 1);
}

void PdfDocument::Write(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
    written_ += static_cast<long long>(bytes.size());
}

void PdfDocument::BeginObject(int number) {
    offsets_[static_cast<std::size_t>(number)] = written_;
    Write(std::to_string(number) + " 0 obj\n");
}

// Compressed at zlib's fastest level: a report's pages are the same few operators and figures over and over, which it
// packs a fifth larger than the default level does, in well under half the time.
void PdfDocument::WriteStream(int number, std::string_view data, std::string_view dictionary) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    if (compressed_.size() < size) compressed_.resize(size);
    if (compress2(reinterpret_cast<Bytef*>(compressed_.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), Z_BEST_SPEED) != Z_OK) {
        failed_ = true;
        size = 0;
    }
    BeginObject(number);
    Write("<< /Length " + std::to_string(size) + " /Filter /FlateDecode");
    if (!dictionary.empty()) {
        Write(" ");
        Write(dictionary);
    }
    Write(" >>\nstream\n");
    Write(std::string_view{compressed_.data(), size});
    Write("\nendstream\nendobj\n");
}

void PdfDocument::BeginPage() {
    content_ = start_;
}

void PdfDocument::EndPage() {
    if (file_ == nullptr) return;
    const int contents = NewObject();
    WriteStream(contents, content_);
    const int page = NewObject();
    BeginObject(page);
    Write(Format("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %d %d] /Resources %d 0 R /Contents %d 0 R >>\nendobj\n",
                 kPages, pagePoints_.width(), pagePoints_.height(), kResources, contents));
    pages_.push_back(page);
    BeginPage();
}

std::optional<int> PdfDocument::AddFont(const QRawFont& raw) {
    auto font = std::make_unique<Font>();
    font->index = static_cast<int>(fonts_.size());
    font->raw = raw;
    const auto table = [&](const char* tag) { return raw.fontTable(tag).toStdString(); };
    font->tables = {.head = table("head"),
                    .hhea = table("hhea"),
                    .maxp = table("maxp"),
                    .loca = table("loca"),
                    .glyf = table("glyf"),
                    .hmtx = table("hmtx"),
                    .cvt = table("cvt "),
                    .fpgm = table("fpgm"),
                    .prep = table("prep")};
    const std::optional<TrueTypeMetrics> metrics = ReadTrueTypeMetrics(font->tables);
    if (!metrics || font->tables.glyf.empty() || font->tables.loca.empty()) return std::nullopt;
    font->metrics = *metrics;
    font->object = NewObject();
    fonts_.push_back(std::move(font));
    return fonts_.back()->index;
}

void PdfDocument::UseGlyph(int font, std::uint32_t glyph, double width, char16_t character) {
    fonts_[static_cast<std::size_t>(font)]->glyphs.try_emplace(glyph, width, character);
}

// A Type 0 font over a TrueType CID font whose CIDs are the glyph indexes.
void PdfDocument::WriteFont(const Font& font) {
    std::vector<bool> used(static_cast<std::size_t>(font.metrics.glyphCount));
    for (const auto& [glyph, use] : font.glyphs) {
        if (glyph < used.size()) used[glyph] = true;
    }
    const std::optional<std::string> subset = TrueTypeSubset(font.tables, std::move(used));
    const std::string name = SubsetTag(font.index) + "+" + PostScriptName(font.raw);
    const double scale = kTextSpace / font.metrics.unitsPerEm;
    const auto scaled = [&](int units) { return Number(units * scale, 0); };

    const int cidFont = NewObject(), descriptor = NewObject(), file = NewObject(), toUnicode = NewObject();
    BeginObject(font.object);
    Write(
        Format("<< /Type /Font /Subtype /Type0 /BaseFont /%s /Encoding /Identity-H /DescendantFonts [%d 0 R] "
               "/ToUnicode %d 0 R >>\nendobj\n",
               name, cidFont, toUnicode));

    std::string widths;
    for (const auto& [glyph, use] : font.glyphs) widths += std::to_string(glyph) + " [" + Number(use.first) + "] ";
    BeginObject(cidFont);
    Write(
        Format("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /%s /CIDSystemInfo << /Registry (Adobe) /Ordering "
               "(Identity) /Supplement 0 >> /FontDescriptor %d 0 R /CIDToGIDMap /Identity /W [%s] >>\nendobj\n",
               name, descriptor, widths));

    const TrueTypeMetrics& m = font.metrics;
    const bool italic = font.raw.style() != QFont::StyleNormal;
    constexpr int kNonSymbolic = 32, kItalic = 64;
    BeginObject(descriptor);
    Write(
        Format("<< /Type /FontDescriptor /FontName /%s /Flags %d /FontBBox [%s %s %s %s] /ItalicAngle %d /Ascent %s "
               "/Descent %s /CapHeight %s /StemV 80 /FontFile2 %d 0 R >>\nendobj\n",
               name, kNonSymbolic | (italic ? kItalic : 0), scaled(m.xMin), scaled(m.yMin), scaled(m.xMax),
               scaled(m.yMax), italic ? -12 : 0, scaled(m.ascent), scaled(m.descent), scaled(m.ascent), file));
    const std::string bytes = subset.value_or(std::string{});
    if (!subset) failed_ = true;
    WriteStream(file, bytes, "/Length1 " + std::to_string(bytes.size()));

    std::string map =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo << /Registry (Adobe) "
        "/Ordering (UCS) /Supplement 0 >> def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<std::uint32_t, char16_t>> characters;
    for (const auto& [glyph, use] : font.glyphs) characters.emplace_back(glyph, use.second);
    for (std::size_t at = 0; at < characters.size(); at += kMappingsPerBlock) {
        const std::size_t count = std::min<std::size_t>(kMappingsPerBlock, characters.size() - at);
        map += std::to_string(count) + " beginbfchar\n";
        for (std::size_t i = at; i < at + count; ++i) {
            map += Hex4(characters[i].first) + " " + Hex4(characters[i].second) + "\n";
        }
        map += "endbfchar\n";
    }
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    WriteStream(toUnicode, map);
}

bool PdfDocument::Finish(const PdfDocumentInfo& info) {
    if (file_ == nullptr) return false;
    EndPage();
    std::string fonts;
    for (const auto& font : fonts_) {
        WriteFont(*font);
        fonts += Format("/F%d %d 0 R ", font->index, font->object);
    }
    BeginObject(kResources);
    Write("<< /ProcSet [/PDF /Text] /Font << " + fonts + ">> >>\nendobj\n");
    std::string kids;
    for (const int page : pages_) kids += std::to_string(page) + " 0 R ";
    BeginObject(kPages);
    Write(Format("<< /Type /Pages /Kids [%s] /Count %d >>\nendobj\n", kids, static_cast<int>(pages_.size())));
    BeginObject(kCatalog);
    Write(Format("<< /Type /Catalog /Pages %d 0 R >>\nendobj\n", kPages));
    const std::string date = PdfDate(info.date);
    BeginObject(kInformation);
    Write(Format("<< /Title %s /Creator %s /Producer %s /CreationDate %s /ModDate %s >>\nendobj\n",
                 PdfTextString(info.title), PdfTextString(info.creator), PdfTextString(info.producer), date, date));

    const long long xref = written_;
    std::string table = Format("xref\n0 %d\n0000000000 65535 f \n", static_cast<int>(offsets_.size()));
    for (std::size_t object = 1; object < offsets_.size(); ++object)
        table += Format("%.10d 00000 n \n", offsets_[object]);
    // The identifier is a digest of the document's first version, as readers expect of a new file.
    const QByteArray id =
        QCryptographicHash::hash(QByteArray::fromStdString(PdfTextString(info.title) + date + std::to_string(written_)),
                                 QCryptographicHash::Md5)
            .toHex()
            .toUpper();
    table +=
        Format("trailer\n<< /Size %d /Root %d 0 R /Info %d 0 R /ID [<%s> <%s>] >>\nstartxref\n%d\n%%%%EOF\n",
               static_cast<int>(offsets_.size()), kCatalog, kInformation, id.toStdString(), id.toStdString(), xref);
    Write(table);
    const bool written = !failed_ && std::fflush(file_) == 0 && std::ferror(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return written && closed;
}

}  // namespace velmora
