// A text field of a stored or shared record: `Size` bytes of CP1251, ended and padded with zeros.
// Assignment cuts to Size - 1 characters. View() never reads past the field, whatever the bytes hold.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

template <std::size_t Size>
class [[gnu::packed]] FixedText {
public:
    static constexpr std::size_t kMaxLength = Size - 1;

    constexpr FixedText() = default;

    template <class Text>
    requires std::is_convertible_v<const Text&, std::string_view>
    constexpr FixedText(const Text& text) {  // NOLINT(google-explicit-constructor)
        const std::string_view kept = std::string_view{text}.substr(0, kMaxLength);
        for (std::size_t i = 0; i < kept.size(); ++i) chars_[i] = kept[i];
    }

    constexpr std::string_view View() const {
        const std::string_view field{chars_, Size};
        return field.substr(0, field.find('\0'));
    }
    constexpr operator std::string_view() const { return View(); }  // NOLINT(google-explicit-constructor)
    std::string Str() const { return std::string{View()}; }
    constexpr bool Empty() const { return chars_[0] == '\0'; }

    // For "%s". A field read from a file or a peer may lack its terminator: use View() or Str() for those.
    constexpr const char* CStr() const { return chars_; }

    constexpr bool operator==(std::string_view text) const { return View() == text; }

    template <std::size_t OtherSize>
    constexpr bool operator==(const FixedText<OtherSize>& other) const {
        return View() == other.View();
    }

private:
    char chars_[Size] = {};
};

}  // namespace velmora
