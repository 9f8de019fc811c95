#include "platform/components/value_nodes.h"

#include "platform/base/string_list.h"
#include "platform/base/strings.h"

namespace velmora {
namespace {

TValueNode OrdinalNode(std::string text) {
    return {.kind = IsValidIdent(text) ? TValueKind::Identifier : TValueKind::Integer, .text = std::move(text)};
}

TValueNode SetNode(const TypeInfo& type, std::int64_t bits) {
    TValueNode set{.kind = TValueKind::Set};
    for (std::string& name : SetToNames(type, bits)) set.elements.push_back(OrdinalNode(std::move(name)));
    return set;
}

TValueNode FloatNode(FloatForm form, double value) {
    if (form == FloatForm::Single) return TValueNode::Single(static_cast<float>(value));
    return form == FloatForm::DateTime ? TValueNode::Date(value) : TValueNode::Real(value);
}

std::int64_t NodeToSet(const TypeInfo& type, const TValueNode& node) {
    std::vector<std::string> names;
    for (const TValueNode& member : node.Expect(TValueKind::Set).elements) names.push_back(member.text);
    return NamesToSet(type, names);
}

}  // namespace

TValueNode ValueToNode(const TypeInfo& type, const PropertyValue& value) {
    switch (type.kind) {
        case TypeKind::String: return TValueNode::String(ValueAs<std::string>(value));
        case TypeKind::Float: return FloatNode(type.floatForm, ValueAs<double>(value));
        case TypeKind::Set: return SetNode(type, ValueAs<std::int64_t>(value));
        default: return OrdinalNode(OrdinalToText(type, ValueAs<std::int64_t>(value)));
    }
}

PropertyValue NodeToValue(const TypeInfo& type, const TValueNode& node) {
    switch (type.kind) {
        case TypeKind::String: return node.AsString();
        case TypeKind::Float: return node.AsReal();
        case TypeKind::Set: return NodeToSet(type, node);
        default: return TextToOrdinal(type, node.kind == TValueKind::Integer ? node.text : node.AsIdentifier());
    }
}

TValueNode LinesToNode(const TStringList& lines) {
    TValueNode list{.kind = TValueKind::List};
    for (const std::string& line : lines) list.elements.push_back(TValueNode::String(line));
    return list;
}

std::vector<std::string> NodeToLines(const TValueNode& node) {
    std::vector<std::string> lines;
    for (const TValueNode& element : node.AsList()) lines.push_back(element.AsString());
    return lines;
}

std::string ReferenceName(const TComponent* target, const TComponent& root) {
    if (target == nullptr || target->Name().empty()) return std::string{kNilName};
    const TComponent* const owner = target->Owner();
    const bool plain = target == &root || owner == &root || owner == nullptr || owner->Name().empty();
    return plain ? target->Name() : owner->Name() + '.' + target->Name();
}

TComponent* FindReferenced(std::string_view name, TComponent& root) {
    std::size_t dot = name.find('.');
    TComponent* found = root.FindComponent(name.substr(0, dot));
    if (found == nullptr) found = root.FindNestedComponent(name.substr(0, dot));
    while (found != nullptr && dot != std::string_view::npos) {
        name.remove_prefix(dot + 1);
        dot = name.find('.');
        found = found->FindComponent(name.substr(0, dot));
    }
    return found;
}

}  // namespace velmora
