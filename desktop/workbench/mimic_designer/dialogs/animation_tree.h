// What the animation dialog shows and does in its tree of conditions and frames, apart from its widgets: the node
// texts, the packed node data, which tree commands apply to a selection and their effect on the collection, and the
// parsing of the typed values and mask of a condition.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "desktop/mimic/elements/animation.h"

namespace velmora {

// A node's data: the item index in the low 16 bits, the frame index in the high 16 bits, all ones for an item.
constexpr std::uint32_t AniNodeData(int item, int frame) {
    return (static_cast<std::uint32_t>(item) & 0xFFFFu) | (static_cast<std::uint32_t>(frame) << 16);
}
constexpr int AniNodeItem(std::uint32_t data) {
    return static_cast<int>(data & 0xFFFFu);
}
constexpr int AniNodeFrame(std::uint32_t data) {
    return (data >> 16) == 0xFFFFu ? -1 : static_cast<int>(data >> 16);
}

// "Любое", or the compare symbol and the first value, or the interval.
std::string AniValueText(const TMsAnimationItem& item);
// "Любой", or the kind of test and the names of the selected bits.
std::string AniStatusText(const TMsAnimationItem& item);
// "По умолчанию. ..." or "N. Значение: ... | Статус: ..." with the 1-based index.
std::string AniItemNodeText(const TMsAnimationItem& item, int index);
// "N. Текст: "..."" with line breaks as \n, cut to 35 characters; or "N. Текст: <Значение>".
std::string AniFrameNodeText(const TMsAniFrame& frame, int index);

// The selected node: an item, and a frame of it or -1.
struct TAniSelection {
    int item = 0;
    int frame = -1;
    bool operator==(const TAniSelection&) const = default;
};

enum class TAniTreeCommand {
    AddCondition,
    AddFrame,
    Delete,
    DeleteAllConditions,
    DeleteAllFrames,
    Duplicate,
    Up,
    Down
};

// Whether the command applies; `selected` is null without a selection.
bool AniCommandEnabled(TAniTreeCommand command, const TMsAnimationItems& items, const TAniSelection* selected);
// Carries the command out on the collection (questions are the caller's) and answers the node to select.
TAniSelection RunAniCommand(TAniTreeCommand command, TMsAnimationItems& items, const TAniSelection* selected);

// The typed value of a condition as its value type; false with the conversion's message ending in a full stop.
bool ParseAniValue(TBasicType type, std::string_view text, TBasicValue& value, std::string& message);
// The typed mask: decimal, or hexadecimal after "$" or "0x".
bool ParseAniMask(std::string_view text, std::uint32_t& mask, std::string& message);
// "0x" and eight hexadecimal digits.
std::string AniMaskText(std::uint32_t mask);

}  // namespace velmora
