// The picture files, each made in memory from one picture: a codec writes no file and reads nothing else. The
// metafiles are our own small writers around one bitmap; GIF goes through giflib, JPEG and PNG through Qt's writers.
#pragma once

#include <QImage>
#include <string>
#include <string_view>

#include "desktop/common/printing/picture.h"

namespace velmora {

inline constexpr int kJpegQuality = 90;
inline constexpr int kMetafileUnitsPerInch = 96;
inline constexpr std::uint32_t kPlaceableMetafileKey = 0x9AC6CDD7;

// A Windows bitmap file, 24 bits per pixel, bottom-up.
std::string EncodeBmp(const QImage& picture);
std::string EncodeJpeg(const QImage& picture, int quality = kJpegQuality);
// With the text chunks "Title" and "Copyright": tEXt where Latin-1 holds the text, else iTXt in UTF-8.
std::string EncodePng(const QImage& picture, std::string_view title, std::string_view copyright);
// Reduced to at most 256 colours.
std::string EncodeGif(const QImage& picture);
// An enhanced metafile whose description is the creator and the title.
std::string EncodeEmf(const TVectorPicture& picture);
// A placeable Windows metafile of 96 units per inch.
std::string EncodeWmf(const TVectorPicture& picture);

}  // namespace velmora
