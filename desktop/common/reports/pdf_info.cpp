#include "desktop/common/reports/pdf_info.h"

#include <fstream>
#include <optional>
#include <regex>

#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::streamoff kTailLength = 4096;

// What the last trailer says of the document.
struct Trailer {
    long long size = 0;
    std::string root;
    std::string id;  // with its brackets, or empty
    long long xref = 0;
};

std::optional<Trailer> ReadTrailer(std::string_view tail) {
    const std::size_t start = tail.rfind("startxref");
    const std::size_t trailer = tail.rfind("trailer", start);
    if (start == std::string_view::npos || trailer == std::string_view::npos) return std::nullopt;
    const std::string dictionary{tail.substr(trailer, start - trailer)};
    const std::string after{tail.substr(start)};
    std::smatch size, root, id, xref;
    if (!std::regex_search(dictionary, size, std::regex{R"(/Size\s+(\d+))"}) ||
        !std::regex_search(dictionary, root, std::regex{R"(/Root\s+(\d+\s+\d+\s+R))"}) ||
        !std::regex_search(after, xref, std::regex{R"(startxref\s+(\d+))"})) {
        return std::nullopt;
    }
    Trailer result{.size = std::stoll(size[1]), .root = root[1], .xref = std::stoll(xref[1])};
    if (std::regex_search(dictionary, id, std::regex{R"(/ID\s*(\[[^\]]*\]))"})) result.id = id[1];
    return result;
}

}  // namespace

std::string PdfDate(const QDateTime& date) {
    return "(D:" + date.toString("yyyyMMddHHmmss").toStdString() + ")";
}

std::string PdfTextString(std::string_view text) {
    std::string out = "<FEFF";
    for (const char16_t unit : ToUtf16(text)) out += Format("%.4X", static_cast<unsigned>(unit));
    return out + ">";
}

bool UpdatePdfDocumentInfo(const std::filesystem::path& file, const PdfDocumentInfo& info) {
    std::ifstream in{file, std::ios::binary | std::ios::ate};
    if (!in) return false;
    const std::streamoff length = in.tellg();
    const std::streamoff from = std::max<std::streamoff>(0, length - kTailLength);
    std::string tail(static_cast<std::size_t>(length - from), '\0');
    in.seekg(from);
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    in.close();
    const std::optional<Trailer> trailer = ReadTrailer(tail);
    if (!trailer) return false;
    const long long number = trailer->size;
    const std::string date = PdfDate(info.date);
    std::string update = "\n";
    const long long object = length + static_cast<long long>(update.size());
    update +=
        Format("%d 0 obj\n<< /Title %s /Creator %s /Producer %s /CreationDate %s /ModDate %s >>\nendobj\n", number,
               PdfTextString(info.title), PdfTextString(info.creator), PdfTextString(info.producer), date, date);
    const long long xref = length + static_cast<long long>(update.size());
    update += Format("xref\n%d 1\n%.10d 00000 n \n", number, object);
    update +=
        Format("trailer\n<< /Size %d /Root %s /Info %d 0 R /Prev %d", number + 1, trailer->root, number, trailer->xref);
    if (!trailer->id.empty()) update += " /ID " + trailer->id;
    update += Format(" >>\nstartxref\n%d\n%%%%EOF\n", xref);
    std::ofstream out{file, std::ios::binary | std::ios::app};
    out.write(update.data(), static_cast<std::streamsize>(update.size()));
    out.close();
    if (!out) throw EInOutError{Format("Не удается записать файл \"%s\"."_cp, FromUtf8(file.string()))};
    return true;
}

}  // namespace velmora
