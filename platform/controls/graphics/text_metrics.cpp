#include "platform/controls/graphics/text_metrics.h"

#include "platform/controls/services/desktop_services.h"

namespace velmora {

int TFontMetrics::TextWidth(std::string_view text) const {
    std::int64_t width = 0;
    for (const char character : text) width += Advance(character);
    return static_cast<int>(std::min<std::int64_t>(width, kCoordinateLimit));
}

int TFontMetrics::TextFit(std::string_view text, int width) const {
    int count = 0;
    for (const char character : text) {
        if (Advance(character) > width) break;
        width -= Advance(character);
        ++count;
    }
    return count;
}

bool CanMeasureText() {
    return Graphics() != nullptr;
}

const TFontMetrics& FontMetrics(const TFontData& font) {
    static constexpr TFontMetrics kNothing;
    return CanMeasureText() ? Graphics()->Metrics(font) : kNothing;
}

}  // namespace velmora
