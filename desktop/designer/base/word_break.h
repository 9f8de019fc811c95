// The layout of an element's text: split at line feeds or wrapped to a width, measured with the element's font at
// its scale, and drawn in one of nine places and four turns. Each text element keeps one and its lines until the
// next layout. Without a display nothing measures, so no lines are made.
#pragma once

#include <string_view>
#include <vector>

#include "desktop/designer/base/design_types.h"
#include "platform/components/values/font.h"
#include "platform/controls/geometry.h"
#include "platform/controls/graphics/text_metrics.h"

namespace velmora {

class TCanvas;

struct TWordLine {
    int start = 0;   // offset of its first character in the text
    int length = 0;  // without the blanks and breaks that end it
    int width = 0;   // of those characters, in pixels
};

class TWordBreakInfo {
public:
    double Scale() const { return scale_; }
    void SetScale(double scale) { scale_ = scale; }
    int LineCount() const { return static_cast<int>(lines_.size()); }
    int LineHeight() const { return lineHeight_; }
    int MaxWidth() const { return maxWidth_; }
    const std::vector<TWordLine>& Lines() const { return lines_; }

    void Clear();
    // In design units.
    int GetTextHeight() const;
    int GetTextWidth() const;
    // The block of the lines at the font's quarter turn, at least as long as the rectangle. False for another quarter.
    bool GetBlockRect(int quarter, const TRect& rect, TRect& block) const;

    // With the original font at this scale.
    void Measure(std::string_view text, const TFontData& originalFont);
    void BreakText(std::string_view text, const TFontData& originalFont, const TRect& rect);
    // At line feeds only.
    void SplitLines(const TFontMetrics& metrics, std::string_view text);
    // Wrapped at blanks; a carriage return ends a line early, and a word longer than a line stays whole.
    void BreakLines(const TFontMetrics& metrics, std::string_view text, int maxExtent);
    // The lines of the last layout, with the canvas's font, which must be the one measured.
    void DrawText(std::string_view text, TPlace place, const TRect& rect, TCanvas& canvas) const;

private:
    void BuildLines(const TFontMetrics& metrics, std::string_view text, const std::vector<int>& starts);

    double scale_ = 1;
    int lineHeight_ = 0;
    int maxWidth_ = 0;
    std::vector<TWordLine> lines_;
};

}  // namespace velmora
