// A cursor over a text, for the library's small hand-written parsers.
// It never moves past the end, and a Take that fails leaves it where it was.
#pragma once

#include <optional>
#include <string_view>

#include "platform/os/ascii.h"

namespace velmora {

class TextScanner {
public:
    explicit TextScanner(std::string_view text) : text_{text} {}

    bool AtEnd() const { return offset_ == text_.size(); }
    std::size_t Offset() const { return offset_; }
    std::string_view Rest() const { return text_.substr(offset_); }

    // At most `count` characters.
    std::string_view Take(std::size_t count) {
        const std::string_view taken = text_.substr(offset_, count);
        offset_ += taken.size();
        return taken;
    }
    std::string_view TakeWhile(std::string_view characters) { return Take(Rest().find_first_not_of(characters)); }
    std::string_view TakeUntil(std::string_view characters) { return Take(Rest().find_first_of(characters)); }

    bool TakeChar(char wanted) {
        if (!Rest().starts_with(wanted)) return false;
        ++offset_;
        return true;
    }

    // One to `maxDigits` (at most 9) decimal digits.
    std::optional<int> TakeNumber(int maxDigits) {
        std::optional<int> number;
        for (int digits = 0; digits < maxDigits && !AtEnd() && IsAsciiDigit(text_[offset_]); ++digits) {
            number = number.value_or(0) * 10 + (text_[offset_++] - '0');
        }
        return number;
    }

private:
    std::string_view text_;
    std::size_t offset_ = 0;
};

}  // namespace velmora
