#include "desktop/designer/base/word_break.h"

#include <algorithm>

#include "desktop/designer/base/design_utils.h"
#include "platform/controls/graphics/canvas.h"

namespace velmora {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr std::string_view kHeightSample = "Wq";

bool IsBlank(char c) {
    return c == ' ' || c == kCr || c == kLf;
}

TFontData Scaled(const TFontData& font, double scale) {
    TFontData scaled = font;
    scaled.height = RoundOutward(font.height * scale);
    return scaled;
}

}  // namespace

void TWordBreakInfo::Clear() {
    lines_.clear();
    lineHeight_ = 0;
    maxWidth_ = 0;
}

int TWordBreakInfo::GetTextHeight() const {
    return RoundOutward(static_cast<double>(lineHeight_) * LineCount() / scale_);
}

int TWordBreakInfo::GetTextWidth() const {
    return RoundOutward(maxWidth_ / scale_);
}

bool TWordBreakInfo::GetBlockRect(int quarter, const TRect& rect, TRect& block) const {
    const int across = lineHeight_ * LineCount();
    if (quarter == 0 || quarter == 2) {
        block = {0, 0, std::max(rect.Width(), maxWidth_), across};
        return true;
    }
    if (quarter == 1 || quarter == 3) {
        block = {0, 0, across, std::max(rect.Height(), maxWidth_)};
        return true;
    }
    return false;
}

void TWordBreakInfo::Measure(std::string_view text, const TFontData& originalFont) {
    SplitLines(FontMetrics(Scaled(originalFont, scale_)), text);
}

void TWordBreakInfo::BreakText(std::string_view text, const TFontData& originalFont, const TRect& rect) {
    BreakLines(FontMetrics(Scaled(originalFont, scale_)), text, rect.Width());
}

void TWordBreakInfo::SplitLines(const TFontMetrics& metrics, std::string_view text) {
    Clear();
    if (text.empty()) return;
    std::vector<int> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == kLf) starts.push_back(static_cast<int>(i + 1));
    }
    starts.push_back(static_cast<int>(text.size()));
    BuildLines(metrics, text, starts);
}

void TWordBreakInfo::BreakLines(const TFontMetrics& metrics, std::string_view text, int maxExtent) {
    Clear();
    if (text.empty() || maxExtent <= 0) return;
    const int n = static_cast<int>(text.size());
    std::vector<int> starts{0};
    int p = 0;
    while (p < n) {
        const int fit = metrics.TextFit(text.substr(p), maxExtent);
        if (fit <= 0) break;
        const int e = p + fit;
        int q = -1;
        if (const auto cr = text.substr(p, fit).find(kCr); cr != std::string_view::npos) {
            const int c = p + static_cast<int>(cr);
            q = c + 1 < n && text[c + 1] == kLf ? c + 2 : c + 1;
        } else if (e == n) {
            q = e;
        } else if (IsBlank(text[e])) {
            q = e;
            while (q < n && IsBlank(text[q])) ++q;
        } else {
            for (int b = e - 1; b > p; --b) {
                if (IsBlank(text[b])) {
                    q = b + 1;
                    break;
                }
            }
            if (q < 0) {
                // One word longer than the line: it stays whole, and its blanks go with it.
                q = e + 1;
                while (q < n && !IsBlank(text[q])) ++q;
                while (q < n && IsBlank(text[q])) ++q;
                q = std::min(q, n);
            }
        }
        starts.push_back(q);
        p = q;
    }
    if (starts.size() > 1) BuildLines(metrics, text, starts);
}

void TWordBreakInfo::BuildLines(const TFontMetrics& metrics, std::string_view text, const std::vector<int>& starts) {
    try {
        lines_.reserve(starts.size() - 1);
        for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
            const int start = starts[i];
            int length = starts[i + 1] - start;
            while (length > 0 && static_cast<unsigned char>(text[start + length - 1]) <= ' ') --length;
            const int width = metrics.TextWidth(text.substr(start, length));
            lines_.push_back({start, length, width});
            maxWidth_ = std::max(maxWidth_, width);
        }
        lineHeight_ = metrics.TextExtent(kHeightSample).height;
    } catch (...) {
        Clear();
        throw;
    }
}

void TWordBreakInfo::DrawText(std::string_view text, TPlace place, const TRect& rect, TCanvas& canvas) const {
    const int quarter = OrientationToQuarter(canvas.font.orientation);
    TRect block;
    if (!GetBlockRect(quarter, rect, block)) return;
    const int column = PlaceColumn(place);
    const int row = PlaceRow(place);
    int dx = 0;
    int dy = 0;
    if (column == 0) dx = rect.left - block.left;
    if (column == 1) dx = RectCenterX(rect) - RectCenterX(block);
    if (column == 2) dx = rect.right - block.right;
    if (row == 0) dy = rect.top - block.top;
    if (row == 1) dy = RectCenterY(rect) - RectCenterY(block);
    if (row == 2) dy = rect.bottom - block.bottom;
    const TRect b = block.Moved(dx, dy);
    const int h = lineHeight_;
    TRect line;
    TPoint step;
    switch (quarter) {
        case 0: line = {b.left, b.top, b.right, b.top + h}, step = {0, h}; break;
        case 1: line = {b.left, b.top, b.left + h, b.bottom}, step = {h, 0}; break;
        case 2: line = {b.left, b.bottom - h, b.right, b.bottom}, step = {0, -h}; break;
        default: line = {b.right - h, b.top, b.right, b.bottom}, step = {-h, 0}; break;
    }
    for (const TWordLine& each : lines_) {
        if (line.Intersects(rect)) {
            const int w = each.width;
            const int middleX = line.left + line.Width() / 2;
            const int middleY = line.top + line.Height() / 2;
            TPoint at;
            switch (quarter) {
                case 0:
                    at = {column == 0 ? line.left : column == 1 ? middleX - w / 2 : line.right - w, line.bottom};
                    break;
                case 1: at = {line.right, row == 0 ? line.top + w : row == 1 ? middleY + w / 2 : line.bottom}; break;
                case 2:
                    at = {column == 0 ? line.left + w : column == 1 ? middleX + w / 2 : line.right, line.top};
                    break;
                default: at = {line.left, row == 0 ? line.top : row == 1 ? middleY - w / 2 : line.bottom - w}; break;
            }
            canvas.TextRect(line, at, text.substr(each.start, each.length), TTextAnchor::BottomLeft);
        }
        line = line.Moved(step);
    }
}

}  // namespace velmora
