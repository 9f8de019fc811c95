#include "desktop/workbench/shell/debug_cycle_boxes.h"

#include "desktop/common/messages/message_boxes.h"
#include "platform/base/number_text.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::string_view kEndless = "(бесконечно)"_cp;

std::string_view FirstWord(std::string_view text) {
    return text.substr(0, text.find(' '));
}

}  // namespace

std::string CycleLimitText(std::int32_t limit) {
    if (limit == 0) return std::string{kEndless};
    return std::to_string(limit) + (limit == 1 ? " цикл"_cp : " циклов"_cp);
}

std::string CycleSizeText(std::int32_t size) {
    return std::to_string(size) + " мс"_cp;
}

std::optional<std::int32_t> TypedCycleLimit(std::string_view text) {
    const std::string_view word = FirstWord(text);
    const std::int32_t limit = word.empty() || word == kEndless ? 0 : StrToIntDef(word, -1);
    if (limit < 0) {
        ShowErrorMsg(
            "Количество циклов исполнения не может быть отрицательной величиной. Введите 0 для бесконечного исполнения"_cp);
        return std::nullopt;
    }
    return limit;
}

std::optional<std::int32_t> TypedCycleSize(std::string_view text) {
    const std::string_view word = FirstWord(text);
    const std::int32_t size = word.empty() ? kDefaultCycleSize : StrToIntDef(word, -1);
    if (size <= 0) {
        ShowErrorMsg("Длина цикла исполнения не может быть отрицательной величиной или 0"_cp);
        return std::nullopt;
    }
    return size;
}

std::int32_t ListedCycleLimit(int index, std::string_view text) {
    return index == 0 ? 0 : StrToIntDef(FirstWord(text), 1);
}

std::int32_t ListedCycleSize(std::string_view text) {
    return StrToIntDef(FirstWord(text), kDefaultCycleSize);
}

std::string CycleLimitEditText(std::string_view text) {
    return text == kEndless ? std::string{"0"} : std::string{FirstWord(text)};
}

std::string CycleSizeEditText(std::string_view text) {
    return std::string{FirstWord(text)};
}

}  // namespace velmora
