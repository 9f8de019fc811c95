// Components to the tree of their stored text. Against an ancestor the tree holds only what differs from the
// ancestor's component of the same name; it cannot record that one of the ancestor's children was removed.
#pragma once

#include <string>

#include "platform/components/component.h"
#include "platform/components/text/nodes.h"

namespace velmora {

class TCollection;

TObjectNode WriteRootComponent(TComponent& root, TComponent* ancestor = nullptr);
// The text of WriteRootComponent's tree, printed as the root is written.
std::string WriteRootComponentText(TComponent& root, TComponent* ancestor = nullptr);

// One component of a larger tree. The root is its owner: children and references are those that the owner would write.
TObjectNode WriteComponent(TComponent& component, bool ignoreChildren = false);
// The text of WriteComponent's tree, printed as the component is written. The second form prints into `text`, in
// place of what it held, so that a caller writing many reuses its room.
std::string WriteComponentText(TComponent& component, bool ignoreChildren = false);
void WriteComponentText(TComponent& component, bool ignoreChildren, std::string& text);

// Whether the two would be stored alike. The roots are those against which their references are named.
bool CollectionsEqual(TCollection& first, const TComponent& firstRoot, TCollection& second,
                      const TComponent& secondRoot);

}  // namespace velmora
