#include "platform/controls/graphics/text_block.h"

#include "platform/base/strings.h"
#include "platform/controls/graphics/canvas.h"

namespace velmora {
namespace {

constexpr char kAcceleratorMark = '&';
constexpr std::string_view kEllipsis = "...";
constexpr std::size_t kNowhere = std::string_view::npos;

struct Caption {
    std::string text;
    std::size_t accelerator = kNowhere;
};

Caption ParseCaption(std::string_view marked) {
    Caption caption;
    for (std::size_t i = 0; i < marked.size(); ++i) {
        if (marked[i] == kAcceleratorMark && i + 1 < marked.size()) {
            if (marked[++i] != kAcceleratorMark) caption.accelerator = caption.text.size();
        }
        caption.text += marked[i];
    }
    return caption;
}

Caption PrepareText(std::string_view text, const TTextFormat& format) {
    return format.accelerator ? ParseCaption(text) : Caption{std::string{text}};
}

// A word that is wider than the line stays whole.
void Wrap(const TFontMetrics& metrics, std::string_view rest, int width, std::vector<std::string_view>& lines) {
    do {
        const auto fit = static_cast<std::size_t>(metrics.TextFit(rest, width));
        std::size_t end = fit == rest.size() ? fit : rest.rfind(' ', fit);
        if (end == kNowhere || end == 0) end = std::min(rest.find(' ', std::max<std::size_t>(fit, 1)), rest.size());
        lines.push_back(TrimRight(rest.substr(0, end)));
        rest = TrimLeft(rest.substr(end));
    } while (!rest.empty());
}

std::vector<std::string_view> BreakIntoLines(const TFontMetrics& metrics, std::string_view text,
                                             const TTextFormat& format, int width) {
    if (!format.wordWrap) return format.multiLine ? SplitLines(text) : std::vector{text};
    std::vector<std::string_view> lines;
    for (const std::string_view paragraph : SplitLines(text)) Wrap(metrics, paragraph, width, lines);
    return lines;
}

std::string Elided(const TFontMetrics& metrics, std::string_view line, int width) {
    if (metrics.TextWidth(line) <= width) return std::string{line};
    const int kept = std::max(metrics.TextFit(line, width - metrics.TextWidth(kEllipsis)), 1);
    return std::string{line.substr(0, kept)}.append(kEllipsis);
}

int LeftOfLine(const TRect& rect, int width, TAlignment alignment) {
    if (alignment == TAlignment::taCenter) return rect.left + (rect.Width() - width) / 2;
    return alignment == TAlignment::taRightJustify ? rect.right - width : rect.left;
}

int TopOfBlock(const TRect& rect, int height, TTextLayout layout) {
    if (layout == TTextLayout::tlCenter) return rect.top + (rect.Height() - height) / 2;
    return layout == TTextLayout::tlBottom ? rect.bottom - height : rect.top;
}

void Underline(TCanvas& canvas, const TFontMetrics& metrics, TPoint corner, std::string_view line, std::size_t index) {
    const TPoint start = corner + TPoint{metrics.TextWidth(line.substr(0, index)), metrics.ascent + 1};
    canvas.FillRect(TRect::At(start, {metrics.Advance(line[index]), 1}), canvas.font.color);
}

}  // namespace

void DrawText(TCanvas& canvas, const TRect& rect, std::string_view text, const TTextFormat& format) {
    if (text.empty() || !canvas.IsVisible(rect)) return;
    const TCanvas::ClipScope clip{canvas, rect};
    const TFontMetrics& metrics = FontMetrics(canvas.font);
    const Caption caption = PrepareText(text, format);
    const std::vector<std::string_view> lines = BreakIntoLines(metrics, caption.text, format, rect.Width());

    int top = TopOfBlock(rect, static_cast<int>(lines.size()) * metrics.height, format.layout);
    for (const std::string_view line : lines) {
        const std::string shown = format.endEllipsis ? Elided(metrics, line, rect.Width()) : std::string{line};
        const TPoint corner{LeftOfLine(rect, metrics.TextWidth(shown), format.alignment), top};
        canvas.TextOut(corner, shown);
        if (caption.accelerator != kNowhere && !line.empty()) {
            const std::size_t index = caption.accelerator - (line.data() - caption.text.data());
            if (index < line.size() && shown == line) Underline(canvas, metrics, corner, line, index);
        }
        top += metrics.height;
    }
}

TSize MeasureText(const TFontData& font, std::string_view text, const TTextFormat& format, int width) {
    const TFontMetrics& metrics = FontMetrics(font);
    const Caption caption = PrepareText(text, format);
    TSize size;
    for (const std::string_view line : BreakIntoLines(metrics, caption.text, format, width)) {
        size = {std::max(size.width, metrics.TextWidth(line)), size.height + metrics.height};
    }
    return size;
}

std::string StripAccelerator(std::string_view caption) {
    return ParseCaption(caption).text;
}

bool IsAccelerator(char character, std::string_view caption) {
    const Caption parsed = ParseCaption(caption);
    return parsed.accelerator != kNowhere && ToUpper(parsed.text[parsed.accelerator]) == ToUpper(character);
}

}  // namespace velmora
