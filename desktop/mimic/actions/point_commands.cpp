#include "desktop/mimic/actions/point_commands.h"

#include <algorithm>
#include <optional>

#include "desktop/mimic/actions/exec_items.h"
#include "desktop/mimic/actions/global_actions.h"
#include "platform/components/class_info.h"
#include "platform/components/text/parser.h"

namespace velmora {
namespace {

// The field that an item of the class writes, or nothing for an item that sends nothing to a point.
std::optional<std::int32_t> SentField(std::string_view className) {
    static const ClassInfo* const kValues[] = {
        &TVelSendValueExecItem::StaticClass(),
        &TVelSendElementPositionExecItem::StaticClass(),
        &TVelSendElementCheckValueExecItem::StaticClass(),
        &TVelSendElementUncheckValueExecItem::StaticClass(),
        &TGlobalSendValueActionItem::StaticClass(),
        &TVelGlobalSendElementPositionExecItem::StaticClass(),
        &TVelGlobalSendElementCheckValueExecItem::StaticClass(),
        &TVelGlobalSendElementUncheckValueExecItem::StaticClass(),
    };
    static const ClassInfo* const kStatuses[] = {&TVelSendStatusExecItem::StaticClass(),
                                                 &TGlobalSendStatusActionItem::StaticClass()};
    const auto named = [&](const ClassInfo* info) { return info->StoredName() == className; };
    if (std::ranges::any_of(kValues, named)) return kFieldValue;
    if (std::ranges::any_of(kStatuses, named)) return kFieldStatus;
    return std::nullopt;
}

const TValueNode* Property(const TObjectNode& object, std::string_view name) {
    const auto found = std::ranges::find(object.properties, name, [](const TPropertyNode& p) { return p.name.View(); });
    return found != object.properties.end() ? &found->value : nullptr;
}

// `owner` holds `object`, `element` holds `owner`.
void Collect(const TObjectNode& object, const TObjectNode* owner, const TObjectNode* element,
             std::vector<TSchemePointCommand>& commands) {
    if (const std::optional<std::int32_t> field = SentField(object.className)) {
        const TValueNode* const kind = Property(object, "DstKind");
        const TValueNode* const point = Property(object, "DstPointId");
        const bool toPoint = kind == nullptr || kind->AsIdentifier() == "skPoint";
        if (toPoint && point != nullptr && point->AsInt() > 0) {
            const bool global =
                owner != nullptr && owner->className == TVelGlobalActionList::StaticClass().StoredName();
            const TObjectNode* const sender = global || element == nullptr ? &object : element;
            commands.push_back({.sender = sender->name, .pointId = point->AsInt(), .field = *field});
        }
    }
    for (const TObjectNode& child : object.children) Collect(child, &object, owner, commands);
}

}  // namespace

std::vector<TSchemePointCommand> SchemePointCommands(std::string_view text) {
    std::vector<TSchemePointCommand> commands;
    if (text.empty()) return commands;
    Collect(ParseObjectText(text), nullptr, nullptr, commands);
    return commands;
}

}  // namespace velmora
