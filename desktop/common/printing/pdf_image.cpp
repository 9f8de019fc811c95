#include "desktop/common/printing/pdf_image.h"

#include <zlib.h>

#include <QGuiApplication>
#include <QScreen>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <vector>

#include "desktop/common/printing/mul_div.h"
#include "desktop/common/reports/pdf_info.h"
#include "platform/base/date_time.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr int kPointsPerInch = 72;
constexpr int kMarginUnitsPerInch = 10000;  // the margin formula: hundredths of a millimetre over 254 per inch
constexpr int kMarginScale = 254;

int ScreenResolution() {
    if (QGuiApplication::instance() != nullptr && QGuiApplication::primaryScreen() != nullptr) {
        return static_cast<int>(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
    }
    return 96;
}

// A PDF text string: UTF-16 with its byte order mark, in hexadecimal.
std::string PdfDate(double localTime) {
    const auto fields = DecodeDateTime(localTime);
    if (!fields) return "(D:18991230000000)";
    return Format("(D:%.4d%.2d%.2d%.2d%.2d%.2d)", fields->year, fields->month, fields->day, fields->hour,
                  fields->minute, fields->second);
}

std::string Compress(const std::string& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK) {
        throw Exception{"Не удается сжать изображение"_cp};
    }
    out.resize(size);
    return out;
}

// Whatever the decimal separator of the format settings.
std::string Number(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    std::string text{buffer, error == std::errc{} ? end : buffer};
    if (text.empty()) return "0";
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

struct TPDFImage2::Document {
    int pageWidth = kPortraitWidth;  // points
    int pageHeight = kPortraitHeight;
    int resolution = 96;
    std::string title, creator;
    double date = 0;
    QImage image;  // 24 bits per pixel, or none
    QRect imageRect;
};

TPDFImage2::TPDFImage2() : Resolution{ScreenResolution()} {}
TPDFImage2::~TPDFImage2() = default;

void TPDFImage2::CreateDocument() {
    document_ = std::make_unique<Document>();
    document_->resolution = Resolution;
    if (Landscape) std::swap(document_->pageWidth, document_->pageHeight);
}

int TPDFImage2::Width() {
    if (!document_) CreateDocument();
    return MulDivRound(document_->pageWidth, document_->resolution, kPointsPerInch);
}

int TPDFImage2::Height() {
    if (!document_) CreateDocument();
    return MulDivRound(document_->pageHeight, document_->resolution, kPointsPerInch);
}

QRect TPDFImage2::ImageRect() const {
    return document_ ? document_->imageRect : QRect{};
}

void TPDFImage2::Assign(const QImage* source) {
    if (source == nullptr) {
        document_.reset();
        return;
    }
    CreateDocument();
    document_->title = Title;
    document_->creator = Creator;
    document_->date = DocDate;
    const int pageW = Width(), pageH = Height();
    const auto margin = [](int m) { return MulDivRound(m, kMarginScale, kMarginUnitsPerInch); };
    const QRect box{QPoint{margin(MarginLeft), margin(MarginTop)},
                    QPoint{pageW - margin(MarginRight) - 1, pageH - margin(MarginBottom) - 1}};
    const int sourceW = source->width(), sourceH = source->height();
    const double rx = box.width() == 0 ? 1 : static_cast<double>(sourceW) / box.width();
    const double ry = box.height() == 0 ? 1 : static_cast<double>(sourceH) / box.height();
    QRect target{box.topLeft(), QSize{sourceW, sourceH}};
    if (rx > 1 || ry > 1) {
        if (rx > ry) {
            target.setSize({box.width(), RoundEven(sourceH / rx)});
        } else {
            target.setSize({RoundEven(sourceW / ry), box.height()});
        }
    }
    document_->image = source->convertToFormat(QImage::Format_RGB888);
    document_->imageRect = target;
}

void TPDFImage2::SaveToStream(std::ostream& stream) {
    if (!document_) CreateDocument();
    const Document& doc = *document_;
    std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    const auto object = [&](const std::string& body) {
        offsets.push_back(pdf.size());
        pdf += Format("%d 0 obj\n", static_cast<int>(offsets.size())) + body + "\nendobj\n";
    };
    const bool hasImage = !doc.image.isNull() && !doc.imageRect.isEmpty();
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object(Format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Resources << %s>> /Contents 4 0 R >>",
                  doc.pageWidth, doc.pageHeight, hasImage ? "/XObject << /Im1 5 0 R >> " : ""));
    std::string content;
    if (hasImage) {
        const double scale = static_cast<double>(kPointsPerInch) / doc.resolution;
        const QRect& r = doc.imageRect;
        content = Format("q %s 0 0 %s %s %s cm /Im1 Do Q", Number(r.width() * scale), Number(r.height() * scale),
                         Number(r.left() * scale), Number(doc.pageHeight - (r.top() + r.height()) * scale));
    }
    object(Format("<< /Length %d >>\nstream\n", static_cast<int>(content.size())) + content + "\nendstream");
    if (hasImage) {
        std::string pixels;
        const int rowBytes = doc.image.width() * 3;
        pixels.reserve(static_cast<std::size_t>(rowBytes) * doc.image.height());
        for (int y = 0; y < doc.image.height(); ++y) {
            pixels.append(reinterpret_cast<const char*>(doc.image.constScanLine(y)), rowBytes);
        }
        const std::string packed = Compress(pixels);
        object(Format("<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB "
                      "/BitsPerComponent 8 /Filter /FlateDecode /Length %d >>\nstream\n",
                      doc.image.width(), doc.image.height(), static_cast<int>(packed.size())) +
               packed + "\nendstream");
    }
    object(Format("<< /Title %s /Creator %s /Producer %s /CreationDate %s /ModDate %s >>", PdfTextString(doc.title),
                  PdfTextString(doc.creator), PdfTextString(kProducer), PdfDate(doc.date), PdfDate(doc.date)));
    const std::size_t xref = pdf.size();
    pdf += Format("xref\n0 %d\n0000000000 65535 f \n", static_cast<int>(offsets.size() + 1));
    for (const std::size_t offset : offsets) pdf += Format("%.10d 00000 n \n", static_cast<int>(offset));
    pdf += Format("trailer\n<< /Size %d /Root 1 0 R /Info %d 0 R >>\nstartxref\n%d\n%%%%EOF\n",
                  static_cast<int>(offsets.size() + 1), static_cast<int>(offsets.size()), static_cast<int>(xref));
    stream.write(pdf.data(), static_cast<std::streamsize>(pdf.size()));
    if (!stream) throw EInOutError{"Не удается записать документ PDF"_cp};
}

void TPDFImage2::SaveToFile(const std::string& fileName) {
    std::ofstream stream{std::filesystem::path{fileName}, std::ios::binary | std::ios::trunc};
    if (!stream) throw EInOutError{Format("Не удается создать файл \"%s\"."_cp, fileName)};
    SaveToStream(stream);
}

}  // namespace velmora
