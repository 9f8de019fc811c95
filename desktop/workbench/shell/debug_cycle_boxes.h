// The texts of the debug tool bar's two boxes: how many cycles the IEC debugger runs and how long one cycle is.
// A typed text counts up to its first blank.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr std::int32_t kDefaultCycleSize = 500;  // ms

std::string CycleLimitText(std::int32_t limit);  // "(бесконечно)", "1 цикл", "10 циклов"
std::string CycleSizeText(std::int32_t size);    // "500 мс"

// Empty or "(бесконечно)" is 0; a word that is no number reads -1. Nothing, with the error shown, for a negative one.
std::optional<std::int32_t> TypedCycleLimit(std::string_view text);
// Empty is 500; nothing, with the error shown, for 0, a negative number or no number.
std::optional<std::int32_t> TypedCycleSize(std::string_view text);
// A picked list item: item 0 is 0, another the number before its first blank, 1 when it is not one.
std::int32_t ListedCycleLimit(int index, std::string_view text);
// The number before the first blank, 500 when it is not one.
std::int32_t ListedCycleSize(std::string_view text);
// What the box holds while it is edited.
std::string CycleLimitEditText(std::string_view text);
std::string CycleSizeEditText(std::string_view text);

}  // namespace velmora
