#include "platform/ui/qt_values.h"

#include <cmath>
#include <cstring>

#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::string_view kSansFamilies[] = {"MS Sans Serif", "Microsoft Sans Serif", "Tahoma", "Arial", ""};
constexpr double kLineToCharacterHeight = 1.15;
constexpr int kMaxPixelSize = 2000;

QString FamilyOf(const TFontData& font) {
    const auto isNamed = [&](std::string_view name) { return EqualsNoCase(name, font.name); };
    return std::ranges::any_of(kSansFamilies, isNamed) ? QStringLiteral("Liberation Sans") : ToQt(font.name);
}

int PixelSizeOf(int height) {
    if (height == 0) return -TFontData{}.height;
    const double size = height < 0 ? -1.0 * height : std::round(height / kLineToCharacterHeight);
    return static_cast<int>(std::clamp<double>(size, 1, kMaxPixelSize));
}

struct CursorShape {
    TCursor cursor;
    Qt::CursorShape shape;
};

using enum TCursor;
constexpr CursorShape kCursorShapes[] = {
    {crNone, Qt::BlankCursor},         {crCross, Qt::CrossCursor},        {crIBeam, Qt::IBeamCursor},
    {crSizeNESW, Qt::SizeBDiagCursor}, {crSizeNS, Qt::SizeVerCursor},     {crSizeNWSE, Qt::SizeFDiagCursor},
    {crSizeWE, Qt::SizeHorCursor},     {crUpArrow, Qt::UpArrowCursor},    {crHourGlass, Qt::WaitCursor},
    {crDrag, Qt::DragMoveCursor},      {crNoDrop, Qt::ForbiddenCursor},   {crHSplit, Qt::SplitHCursor},
    {crVSplit, Qt::SplitVCursor},      {crMultiDrag, Qt::DragCopyCursor}, {crNo, Qt::ForbiddenCursor},
    {crAppStart, Qt::BusyCursor},      {crHelp, Qt::WhatsThisCursor},     {crHandPoint, Qt::PointingHandCursor},
    {crSizeAll, Qt::SizeAllCursor},
};

}  // namespace

QString ToQt(std::string_view text) {
    return QString::fromStdU16String(ToUtf16(text));
}

std::string FromQt(const QString& text) {
    return FromUtf16(text.toStdU16String());
}

QColor ToQt(TColor color) {
    return QColor::fromRgba(ToPixel(color));
}

TColor FromQt(const QColor& color) {
    return color.isValid() && color.alpha() > 0 ? PixelToColor(color.rgb()) : clNone;
}

QFont ToQt(const TFontData& font) {
    QFont converted{FamilyOf(font)};
    converted.setPixelSize(PixelSizeOf(font.height));
    converted.setBold(font.style.Has(TFontStyle::fsBold));
    converted.setItalic(font.style.Has(TFontStyle::fsItalic));
    converted.setUnderline(font.style.Has(TFontStyle::fsUnderline));
    converted.setStrikeOut(font.style.Has(TFontStyle::fsStrikeOut));
    if (font.pitch == TFontPitch::fpFixed) converted.setStyleHint(QFont::TypeWriter);
    // Whole advances and no kerning, so that widgets lay text out as the canvas does.
    converted.setHintingPreference(QFont::PreferFullHinting);
    converted.setKerning(false);
    return converted;
}

QCursor ToQt(TCursor cursor) {
    const auto* const found = std::ranges::find(kCursorShapes, cursor, &CursorShape::cursor);
    return found != std::end(kCursorShapes) ? found->shape : Qt::ArrowCursor;
}

QImage ViewOf(const TBitmap& bitmap) {
    return {reinterpret_cast<const uchar*>(bitmap.Pixels().data()), bitmap.Width(), bitmap.Height(),
            QImage::Format_ARGB32_Premultiplied};
}

QImage ToQt(const TBitmap& bitmap) {
    return ViewOf(bitmap).copy();
}

TBitmap FromQt(const QImage& image) {
    const QImage converted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    TBitmap bitmap{converted.width(), converted.height()};
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::memcpy(bitmap.Row(y).data(), converted.constScanLine(y), bitmap.Row(y).size_bytes());
    }
    return bitmap;
}

}  // namespace velmora
