// Property values to nodes and back: the part of the stored form on which the writer and the reader must agree.
#pragma once

#include <string_view>

#include "platform/components/component.h"
#include "platform/components/property.h"
#include "platform/components/text/nodes.h"

namespace velmora {

// A string list `Lines` is stored as `Lines.Strings`.
inline constexpr std::string_view kStringsName = "Strings";
inline constexpr std::string_view kNilName = "nil";

// For ordinals, reals and strings.
TValueNode ValueToNode(const TypeInfo& type, const PropertyValue& value);
PropertyValue NodeToValue(const TypeInfo& type, const TValueNode& node);

TValueNode LinesToNode(const TStringList& lines);
std::vector<std::string> NodeToLines(const TValueNode& node);

// "Name" for the root and what it owns, else "Owner.Name"; "nil" for no component or one without a name.
std::string ReferenceName(const TComponent* target, const TComponent& root);
TComponent* FindReferenced(std::string_view name, TComponent& root);

}  // namespace velmora
