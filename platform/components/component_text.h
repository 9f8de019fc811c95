// Components to stored text and back in one call. Reading goes through TComponentReader: what cannot be read is
// skipped, but broken text (EParserError) and an unknown root class (EClassNotFound) are thrown.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/components/component.h"

namespace velmora {

struct TUnresolvedReference;

// A whole tree, or its differences from an ancestor.
std::string ComponentToText(TComponent& root, TComponent* ancestor = nullptr);
Owned<TComponent> TextToComponent(std::string_view text);
void TextToComponent(std::string_view text, TComponent& root);
// As TextToComponent into a root, with the root's children parsed and read one at a time, so that a long text never
// stands whole as a tree in memory. After a fault in the text, what was read before it stays in the root.
void ReadLongComponentText(std::string_view text, TComponent& root);

// One component of a larger tree (see WriteComponent), read back as a root without an owner.
void SaveComponentToStream(TComponent& component, std::ostream& stream, bool ignoreChildren = false);
// Takes one component from the stream's position, and leaves the position after it.
Owned<TComponent> ReadComponentFromStream(std::istream& stream);

// The prefix, then the text of each component.
std::string ComponentsToText(std::span<TComponent* const> components, std::string_view prefix = {});
// Appends `count` components from the offset on, and gives the size of the list. After an error those read so far
// stay in it. References among them are resolved; the rest are appended to `unresolved`.
int TextToComponents(std::string_view text, std::size_t offset, int count, std::vector<Owned<TComponent>>& components,
                     std::vector<TUnresolvedReference>* unresolved = nullptr);

}  // namespace velmora
