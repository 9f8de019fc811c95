#include "desktop/common/printing/picture_writers.h"

#include <gif_lib.h>
#include <zlib.h>

#include <QBuffer>
#include <QImageWriter>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/base/exception.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kBitmapFileHeaderSize = 14;
constexpr int kBitmapInfoHeaderSize = 40;
constexpr int kPixelsPerMetre = 3780;  // 96 per inch
constexpr std::uint32_t kSourceCopy = 0x00CC0020;
constexpr int kHundredthsMmPerInch = 2540;

// EMF records and fields.
constexpr std::uint32_t kEmrHeader = 1;
constexpr std::uint32_t kEmrEof = 14;
constexpr std::uint32_t kEmrStretchDiBits = 81;
constexpr std::uint32_t kEmfSignature = 0x464D4520;
constexpr std::uint32_t kEmfVersion = 0x10000;
constexpr int kEmfHeaderSize = 108;
constexpr int kEmfStretchDiBitsSize = 80;
constexpr int kEmfEofSize = 20;
// The reference device of the header: a 96 dpi screen of 1920 by 1080 pixels.
constexpr int kReferenceWidthPx = 1920, kReferenceHeightPx = 1080;
constexpr int kReferenceWidthMm = 508, kReferenceHeightMm = 286;

// WMF records.
constexpr std::uint16_t kMetaSetWindowOrg = 0x020B;
constexpr std::uint16_t kMetaSetWindowExt = 0x020C;
constexpr std::uint16_t kMetaStretchDib = 0x0F43;
constexpr std::uint16_t kMetaEof = 0x0000;
constexpr std::uint16_t kMemoryMetafile = 1;
constexpr std::uint16_t kMetaHeaderWords = 9;
constexpr std::uint16_t kMetaVersion = 0x0300;
constexpr int kPlaceableHeaderSize = 22;
constexpr int kMaxMetafileSide = 32767;

class LittleEndian {
public:
    explicit LittleEndian(std::string& out) : out_{out} {}
    void U8(std::uint8_t value) { out_.push_back(static_cast<char>(value)); }
    void U16(std::uint16_t value) {
        U8(value & 0xFF);
        U8(value >> 8);
    }
    void U32(std::uint32_t value) {
        U16(value & 0xFFFF);
        U16(value >> 16);
    }
    void I16(int value) { U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(value))); }
    void I32(int value) { U32(static_cast<std::uint32_t>(value)); }
    void Bytes(std::string_view bytes) { out_ += bytes; }
    void Pad4() {
        while (out_.size() % 4 != 0) U8(0);
    }

private:
    std::string& out_;
};

QImage Rgb888(const QImage& picture) {
    if (picture.isNull()) throw Exception{"Нет изображения"_cp};
    return picture.format() == QImage::Format_RGB888 ? picture : picture.convertToFormat(QImage::Format_RGB888);
}

int DibStride(int width) {
    return (width * 3 + 3) / 4 * 4;
}

// BITMAPINFOHEADER and the bottom-up rows in blue, green, red order.
std::string EncodeDib(const QImage& picture) {
    const QImage image = Rgb888(picture);
    const int width = image.width(), height = image.height(), stride = DibStride(width);
    std::string dib;
    dib.reserve(kBitmapInfoHeaderSize + static_cast<std::size_t>(stride) * height);
    LittleEndian out{dib};
    out.U32(kBitmapInfoHeaderSize);
    out.I32(width);
    out.I32(height);
    out.U16(1);
    out.U16(24);
    out.U32(0);
    out.U32(static_cast<std::uint32_t>(stride) * height);
    out.I32(kPixelsPerMetre);
    out.I32(kPixelsPerMetre);
    out.U32(0);
    out.U32(0);
    std::string row(static_cast<std::size_t>(stride), '\0');
    for (int y = height - 1; y >= 0; --y) {
        const uchar* const source = image.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            row[x * 3] = static_cast<char>(source[x * 3 + 2]);
            row[x * 3 + 1] = static_cast<char>(source[x * 3 + 1]);
            row[x * 3 + 2] = static_cast<char>(source[x * 3]);
        }
        dib += row;
    }
    return dib;
}

std::string QtEncode(const QImage& picture, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer{&bytes};
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer{&buffer, format};
    if (quality >= 0) writer.setQuality(quality);
    if (!writer.write(Rgb888(picture))) throw Exception{FromQt(writer.errorString())};
    return bytes.toStdString();
}

std::string Utf16Le(std::u16string_view text) {
    std::string bytes;
    LittleEndian out{bytes};
    for (const char16_t unit : text) out.U16(unit);
    return bytes;
}

// A text chunk's type and body. Readers take tEXt as Latin-1, so a text beyond it, a Cyrillic title say, goes into an
// uncompressed iTXt chunk as UTF-8, with no language tag.
std::pair<std::string, std::string> PngTextChunk(std::string_view keyword, std::string_view text) {
    const std::u16string units = ToUtf16(text);
    const bool latin1 = std::ranges::all_of(units, [](char16_t unit) {
        return unit == u'\n' || (unit >= 0x20 && unit <= 0x7E) || (unit >= 0xA1 && unit <= 0xFF);
    });
    std::string body{keyword};
    body.push_back('\0');
    if (latin1) {
        for (const char16_t unit : units) body.push_back(static_cast<char>(unit));
        return {"tEXt", body};
    }
    body.append(4, '\0');  // not compressed, method 0, no language tag, no translated keyword
    body += ToUtf8(text);
    return {"iTXt", body};
}

int GifWrite(GifFileType* file, const GifByteType* data, int length) {
    static_cast<std::string*>(file->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

}  // namespace

std::string EncodeBmp(const QImage& picture) {
    const std::string dib = EncodeDib(picture);
    std::string file;
    LittleEndian out{file};
    out.Bytes("BM");
    out.U32(static_cast<std::uint32_t>(kBitmapFileHeaderSize + dib.size()));
    out.U16(0);
    out.U16(0);
    out.U32(kBitmapFileHeaderSize + kBitmapInfoHeaderSize);
    out.Bytes(dib);
    return file;
}

std::string EncodeJpeg(const QImage& picture, int quality) {
    return QtEncode(picture, "JPEG", quality);
}

std::string EncodePng(const QImage& picture, std::string_view title, std::string_view copyright) {
    std::string png = QtEncode(picture, "PNG", -1);
    // The text chunks go right after IHDR, which follows the 8-byte signature: 4 length, 4 type, 13 data, 4 CRC.
    constexpr std::size_t kAfterHeader = 8 + 4 + 4 + 13 + 4;
    if (png.size() < kAfterHeader) throw Exception{"PNG"};
    std::string chunks;
    for (const auto& [keyword, text] : {std::pair{std::string_view{"Title"}, title}, {"Copyright", copyright}}) {
        const auto [type, body] = PngTextChunk(keyword, text);
        std::string chunk;
        const auto length = static_cast<std::uint32_t>(body.size());
        for (const int shift : {24, 16, 8, 0}) chunk.push_back(static_cast<char>((length >> shift) & 0xFF));
        chunk += type + body;
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(chunk.data() + 4), static_cast<uInt>(chunk.size() - 4)));
        for (const int shift : {24, 16, 8, 0}) chunk.push_back(static_cast<char>((crc >> shift) & 0xFF));
        chunks += chunk;
    }
    png.insert(kAfterHeader, chunks);
    return png;
}

// The picture's own colours when there are at most 256 of them, as on most schemes; otherwise giflib's median cut.
std::string EncodeGif(const QImage& picture) {
    const QImage image = Rgb888(picture);
    const int width = image.width(), height = image.height();
    const std::size_t count = static_cast<std::size_t>(width) * height;
    std::vector<GifByteType> indexes(count);
    std::vector<GifColorType> palette;
    palette.reserve(256);
    std::unordered_map<std::uint32_t, GifByteType> exact;
    bool fits = true;
    for (int y = 0; fits && y < height; ++y) {
        const uchar* const row = image.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t key = row[x * 3] << 16 | row[x * 3 + 1] << 8 | row[x * 3 + 2];
            auto found = exact.find(key);
            if (found == exact.end()) {
                if (palette.size() == 256) {
                    fits = false;
                    break;
                }
                found = exact.emplace(key, static_cast<GifByteType>(palette.size())).first;
                palette.push_back({row[x * 3], row[x * 3 + 1], row[x * 3 + 2]});
            }
            indexes[static_cast<std::size_t>(y) * width + x] = found->second;
        }
    }
    if (!fits) {
        std::vector<GifByteType> red(count), green(count), blue(count);
        for (int y = 0; y < height; ++y) {
            const uchar* const row = image.constScanLine(y);
            for (int x = 0; x < width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * width + x;
                red[i] = row[x * 3];
                green[i] = row[x * 3 + 1];
                blue[i] = row[x * 3 + 2];
            }
        }
        int colours = 256;
        palette.assign(256, {});
        if (GifQuantizeBuffer(width, height, &colours, red.data(), green.data(), blue.data(), indexes.data(),
                              palette.data()) == GIF_ERROR) {
            throw Exception{"Не удается сократить число цветов изображения"_cp};
        }
    }
    palette.resize(256);
    std::string gif;
    int error = 0;
    GifFileType* const file = EGifOpen(&gif, GifWrite, &error);
    if (file == nullptr) throw Exception{GifErrorString(error)};
    ColorMapObject* const map = GifMakeMapObject(256, palette.data());
    bool ok = map != nullptr && EGifPutScreenDesc(file, width, height, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(file, 0, 0, width, height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < height; ++y) {
        ok = EGifPutLine(file, indexes.data() + static_cast<std::size_t>(y) * width, width) == GIF_OK;
    }
    const int failure = file->Error;
    GifFreeMapObject(map);
    if (EGifCloseFile(file, &error) == GIF_ERROR && ok) throw Exception{GifErrorString(error)};
    if (!ok) throw Exception{GifErrorString(failure)};
    return gif;
}

std::string EncodeEmf(const TVectorPicture& picture) {
    const QImage raster = picture.Raster();
    const int width = raster.width(), height = raster.height();
    const std::string dib = EncodeDib(raster);
    std::u16string description = ToUtf16(picture.Creator());
    description.push_back(u'\0');
    description += ToUtf16(picture.Title());
    description.append(2, u'\0');
    std::string text = Utf16Le(description);
    while (text.size() % 4 != 0) text.push_back('\0');
    const auto headerSize = static_cast<std::uint32_t>(kEmfHeaderSize + text.size());
    const auto stretchSize = static_cast<std::uint32_t>(kEmfStretchDiBitsSize + dib.size());
    const std::uint32_t total = headerSize + stretchSize + kEmfEofSize;

    std::string emf;
    emf.reserve(total);
    LittleEndian out{emf};
    const auto bounds = [&] {
        out.I32(0);
        out.I32(0);
        out.I32(width - 1);
        out.I32(height - 1);
    };
    out.U32(kEmrHeader);
    out.U32(headerSize);
    bounds();
    out.I32(0);  // the frame, in hundredths of a millimetre
    out.I32(0);
    out.I32(width * kHundredthsMmPerInch / kMetafileUnitsPerInch - 1);
    out.I32(height * kHundredthsMmPerInch / kMetafileUnitsPerInch - 1);
    out.U32(kEmfSignature);
    out.U32(kEmfVersion);
    out.U32(total);
    out.U32(3);  // records
    out.U16(1);  // handles: the reserved one
    out.U16(0);
    out.U32(static_cast<std::uint32_t>(description.size()));
    out.U32(kEmfHeaderSize);
    out.U32(0);  // palette entries
    out.I32(kReferenceWidthPx);
    out.I32(kReferenceHeightPx);
    out.I32(kReferenceWidthMm);
    out.I32(kReferenceHeightMm);
    out.U32(0);  // no pixel format
    out.U32(0);
    out.U32(0);  // no OpenGL
    out.I32(kReferenceWidthMm * 1000);
    out.I32(kReferenceHeightMm * 1000);
    out.Bytes(text);

    out.U32(kEmrStretchDiBits);
    out.U32(stretchSize);
    bounds();
    out.I32(0);  // destination
    out.I32(0);
    out.I32(0);  // source
    out.I32(0);
    out.I32(width);
    out.I32(height);
    out.U32(kEmfStretchDiBitsSize);
    out.U32(kBitmapInfoHeaderSize);
    out.U32(kEmfStretchDiBitsSize + kBitmapInfoHeaderSize);
    out.U32(static_cast<std::uint32_t>(dib.size() - kBitmapInfoHeaderSize));
    out.U32(0);  // RGB colours
    out.U32(kSourceCopy);
    out.I32(width);
    out.I32(height);
    out.Bytes(dib);

    out.U32(kEmrEof);
    out.U32(kEmfEofSize);
    out.U32(0);
    out.U32(16);  // where the palette would start
    out.U32(kEmfEofSize);
    return emf;
}

std::string EncodeWmf(const TVectorPicture& picture) {
    if (picture.Width() > kMaxMetafileSide || picture.Height() > kMaxMetafileSide) {
        throw Exception{"Изображение слишком велико для метафайла Windows"_cp};
    }
    const QImage raster = picture.Raster();
    const int width = raster.width(), height = raster.height();
    const std::string dib = EncodeDib(raster);
    constexpr std::uint32_t kWindowRecordWords = 5;
    constexpr std::uint32_t kEofWords = 3;
    const auto stretchWords = static_cast<std::uint32_t>((28 + dib.size() + 1) / 2);
    const std::uint32_t totalWords = kMetaHeaderWords + 2 * kWindowRecordWords + stretchWords + kEofWords;

    std::string wmf;
    LittleEndian out{wmf};
    std::string placeable;
    LittleEndian header{placeable};
    header.U32(kPlaceableMetafileKey);
    header.U16(0);
    header.I16(0);
    header.I16(0);
    header.I16(width);
    header.I16(height);
    header.U16(kMetafileUnitsPerInch);
    header.U32(0);
    std::uint16_t checksum = 0;
    for (std::size_t i = 0; i + 1 < placeable.size(); i += 2) {
        checksum ^= static_cast<std::uint16_t>(static_cast<std::uint8_t>(placeable[i]) |
                                               static_cast<std::uint8_t>(placeable[i + 1]) << 8);
    }
    header.U16(checksum);
    out.Bytes(placeable);

    out.U16(kMemoryMetafile);
    out.U16(kMetaHeaderWords);
    out.U16(kMetaVersion);
    out.U32(totalWords);
    out.U16(0);  // objects
    out.U32(stretchWords);
    out.U16(0);

    out.U32(kWindowRecordWords);
    out.U16(kMetaSetWindowOrg);
    out.I16(0);
    out.I16(0);
    out.U32(kWindowRecordWords);
    out.U16(kMetaSetWindowExt);
    out.I16(height);
    out.I16(width);

    out.U32(stretchWords);
    out.U16(kMetaStretchDib);
    out.U32(kSourceCopy);
    out.U16(0);  // RGB colours
    out.I16(height);
    out.I16(width);
    out.I16(0);
    out.I16(0);
    out.I16(height);
    out.I16(width);
    out.I16(0);
    out.I16(0);
    out.Bytes(dib);
    if (dib.size() % 2 != 0) out.U8(0);

    out.U32(kEofWords);
    out.U16(kMetaEof);
    if (wmf.size() != kPlaceableHeaderSize + totalWords * 2) throw Exception{"WMF"};
    return wmf;
}

}  // namespace velmora
