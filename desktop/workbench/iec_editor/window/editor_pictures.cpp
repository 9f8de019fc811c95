#include "desktop/workbench/iec_editor/window/editor_pictures.h"

#include <QPixmap>
#include <array>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "platform/controls/graphics/canvas.h"
#include "platform/controls/graphics/image_list.h"
#include "platform/controls/graphics/text_block.h"
#include "platform/os/embedded_file.h"

namespace velmora {

std::span<const EmbeddedFile> IecEditorIconFiles();

namespace {

constexpr int kStMarkSide = 14;  // twice that and 4 is the gutter: the text control's own width
constexpr TColor kBreakpointFill{0x0000C0};
constexpr TColor kSwitchedOffFill{0x808080};

// A disc with a black rim, `inset` pixels inside the picture.
TBitmap Disc(int side, int inset, TColor fill) {
    TBitmap mark{side, side, clNone};
    TBitmapCanvas canvas{mark};
    canvas.pen = TPen{.color = clBlack};
    canvas.brush = TBrush{.color = fill};
    canvas.SmoothEllipse(ToFloat(mark.Rect().Inflated(-inset)));
    return mark;
}

// The palette's image list: folders of the pages, library, host and program units, and the FBD elements; the
// Structured Text statements share the text element's picture.
constexpr std::pair<int, std::string_view> kPaletteImages[] = {
    {kPalettePageImage, "page_closed"},
    {kPaletteOpenPageImage, "page_open"},
    {6, "std_function"},
    {7, "host_function"},
    {8, "program_function"},
    {10, "std_block"},
    {11, "host_block"},
    {12, "program_block"},
    {20, "function"},
    {21, "block"},
    {22, "variable"},
    {24, "constant"},
    {25, "label"},
    {26, "goto"},
    {27, "return"},
    {28, "line"},
    {29, "line_cross"},
    {30, "text"},
};

QPixmap IconPixmap(std::string_view name) {
    static std::map<std::string, QPixmap, std::less<>> made;
    if (const auto known = made.find(name); known != made.end()) return known->second;
    QPixmap picture;
    const std::string file = "window/icons/" + std::string{name} + ".svg";
    for (const EmbeddedFile& icon : IecEditorIconFiles()) {
        if (icon.name != file) continue;
        picture.loadFromData(reinterpret_cast<const uchar*>(icon.contents.data()),
                             static_cast<uint>(icon.contents.size()), "SVG");
    }
    return made.emplace(std::string{name}, picture).first->second;
}

std::string_view PaletteFile(int index) {
    for (const auto& [number, name] : kPaletteImages) {
        if (number == index) return name;
    }
    return {};
}

}  // namespace

QIcon PaletteImage(int normal, int selected) {
    const std::string_view file = PaletteFile(normal);
    if (file.empty()) return {};
    QIcon icon{IconPixmap(file)};
    if (const std::string_view other = PaletteFile(selected); !other.empty() && other != file) {
        icon.addPixmap(IconPixmap(other), QIcon::Selected);
    }
    return icon;
}

QIcon PaletteSelectNoneImage() {
    return QIcon{IconPixmap("select_none")};
}

QIcon EditorTabImage() {
    return QIcon{IconPixmap("editor_page")};
}

QIcon MousePositionImage() {
    return QIcon{IconPixmap("mouse_position")};
}

void DrawFbdExecImages(TImageList& images) {
    constexpr int kSide = 16;
    images.SetSize({kSide, kSide});
    const TColor fills[] = {kBreakpointFill, kBreakpointFill, kSwitchedOffFill};
    for (int image = 0; image < 3; ++image) {
        TBitmap mark{kSide, kSide, clNone};
        {
            TBitmapCanvas canvas{mark};
            canvas.pen = TPen{.color = clBlack};
            canvas.brush = TBrush{.color = fills[image]};
            const TRect circle = mark.Rect().Inflated(-2);
            canvas.SmoothEllipse(ToFloat(circle));
            if (image == 1) {
                const TPoint centre = circle.Center();
                const int half = circle.Width() / 4;
                const std::array<TPoint, 3> arrow{TPoint{centre.x - half, centre.y - half},
                                                  TPoint{centre.x + half, centre.y},
                                                  TPoint{centre.x - half, centre.y + half}};
                canvas.brush = TBrush{.color = clYellow};
                canvas.SmoothPolygon(std::span<const TPoint>{arrow});
            }
        }
        images.Add(mark);
    }
}

void DrawStExecImages(TImageList& images) {
    images.SetSize({kStMarkSide, kStMarkSide});
    TBitmap point{kStMarkSide, kStMarkSide, clNone};
    {
        TBitmapCanvas canvas{point};
        canvas.pen = TPen{.color = clGreen};
        canvas.brush = TBrush{.color = clLime};
        canvas.SmoothEllipse(ToFloat(point.Rect().Inflated(-4)));
    }
    TBitmap current{kStMarkSide, kStMarkSide, clNone};
    {
        TBitmapCanvas canvas{current};
        canvas.pen = TPen{.color = clBlack};
        canvas.brush = TBrush{.color = clYellow};
        constexpr int kMiddle = kStMarkSide / 2;
        const std::array<TPoint, 7> arrow{
            TPoint{1, kMiddle - 2},     TPoint{6, kMiddle - 2}, TPoint{6, 2},          TPoint{kStMarkSide - 2, kMiddle},
            TPoint{6, kStMarkSide - 2}, TPoint{6, kMiddle + 2}, TPoint{1, kMiddle + 2}};
        canvas.SmoothPolygon(std::span<const TPoint>{arrow});
    }
    images.Add(point);
    images.Add(Disc(kStMarkSide, 2, kBreakpointFill));
    images.Add(Disc(kStMarkSide, 2, kSwitchedOffFill));
    images.Add(TBitmap{kStMarkSide, kStMarkSide, clNone});
    images.Add(current);
}

void DrawStBookmarkImages(TImageList& images) {
    constexpr int kBookmarks = 10;
    images.SetSize({kStMarkSide, kStMarkSide});
    for (int number = 1; number <= kBookmarks; ++number) {
        TBitmap mark{kStMarkSide, kStMarkSide, clNone};
        {
            TBitmapCanvas canvas{mark};
            canvas.pen = TPen{.color = clNavy};
            canvas.brush = TBrush{.color = clBlue};
            canvas.SmoothRoundRect(ToFloat(mark.Rect().Inflated(-1)), {4, 4});
            canvas.font.name = "Liberation Sans";
            canvas.font.height = -10;
            canvas.font.style = {TFontStyle::fsBold};
            canvas.font.color = clWhite;
            canvas.brush.style = TBrushStyle::bsClear;
            DrawText(canvas, mark.Rect(), std::to_string(number % kBookmarks),
                     {.alignment = TAlignment::taCenter, .layout = TTextLayout::tlCenter});
        }
        images.Add(mark);
    }
}

}  // namespace velmora
