#include "platform/components/component_text.h"

#include <algorithm>
#include <istream>
#include <iterator>
#include <ostream>

#include "platform/components/reader.h"
#include "platform/components/text/parser.h"
#include "platform/components/text/printer.h"
#include "platform/components/writer.h"

namespace velmora {
namespace {

// A target that the property refuses settles the matter too: it is skipped like any other bad value.
bool ResolveAmong(const TUnresolvedReference& reference, const std::vector<Owned<TComponent>>& roots) {
    try {
        return std::ranges::any_of(roots,
                                   [&](const Owned<TComponent>& root) { return root && reference.Resolve(*root); });
    } catch (const Exception&) {
        return true;
    }
}

}  // namespace

std::string ComponentToText(TComponent& root, TComponent* ancestor) {
    return WriteRootComponentText(root, ancestor);
}

Owned<TComponent> TextToComponent(std::string_view text) {
    return TComponentReader{}.ReadRootComponent(ParseObjectText(text));
}

void TextToComponent(std::string_view text, TComponent& root) {
    TComponentReader{}.ReadRootComponent(ParseObjectText(text), root);
}

void ReadLongComponentText(std::string_view text, TComponent& root) {
    TObjectTextCursor cursor{text};
    TComponentReader{}.ReadRootComponent(cursor, root);
}

void SaveComponentToStream(TComponent& component, std::ostream& stream, bool ignoreChildren) {
    if (!(stream << PrintObjectText(WriteComponent(component, ignoreChildren))))
        throw EInOutError{"Stream write error"};
}

Owned<TComponent> ReadComponentFromStream(std::istream& stream) {
    const std::streampos start = stream.tellg();
    const std::string text{std::istreambuf_iterator<char>{stream}, {}};
    std::size_t length = 0;
    const TObjectNode node = ParseObjectText(text, length);
    stream.seekg(start + static_cast<std::streamoff>(length));
    return TComponentReader{}.ReadRootComponent(node);
}

std::string ComponentsToText(std::span<TComponent* const> components, std::string_view prefix) {
    std::string text{prefix};
    for (TComponent* const component : components) text += PrintObjectText(WriteComponent(*component));
    return text;
}

int TextToComponents(std::string_view text, std::size_t offset, int count, std::vector<Owned<TComponent>>& components,
                     std::vector<TUnresolvedReference>* unresolved) {
    TComponentReader reader;
    for (int i = 0; i < count && !text.empty(); ++i) {
        components.push_back(reader.ReadRootComponent(ParseObjectText(text, offset)));
    }
    for (const TUnresolvedReference& reference : reader.UnresolvedReferences()) {
        if (!ResolveAmong(reference, components) && unresolved != nullptr) unresolved->push_back(reference);
    }
    return static_cast<int>(components.size());
}

}  // namespace velmora
