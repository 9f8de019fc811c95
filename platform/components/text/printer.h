// A tree to its stored text. Checksums of the text are stored, so the same tree must always give the same bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/components/text/nodes.h"

namespace velmora {

std::string PrintObjectText(const TObjectNode& node);

// Prints an object as it is written, without its tree: an object's properties, then its children, each between
// BeginObject and EndObject. The text is the one PrintObjectText gives for the tree, which it prints the same way.
class TTextPrinter {
public:
    // Prints into the room of `buffer`, whose text it drops.
    explicit TTextPrinter(std::string buffer = {}) : out_{std::move(buffer)} { out_.clear(); }

    void BeginObject(TObjectKeyword keyword, std::string_view name, std::string_view className,
                     std::optional<int> position = std::nullopt);
    // `path` is empty or the dotted name of a sub-object, ending with its dot.
    void Property(std::string_view path, std::string_view name, const TValueNode& value);
    // The lines Property prints for an integer or identifier node of text `word`, and for a string node of `text`.
    void WordProperty(std::string_view path, std::string_view name, std::string_view word);
    void StringProperty(std::string_view path, std::string_view name, std::string_view text);
    void EndObject();
    // After the outermost EndObject.
    std::string Finish();

private:
    void PropertyLine(std::string_view path, std::string_view name, const TValueNode& value, int level);
    void PropertyName(std::string_view path, std::string_view name, int level);
    // Where a value of `length` characters begins: below its name when it is a string longer than a line.
    int ValueLevel(std::size_t length, int level);
    void Value(const TValueNode& value, int level);
    template <class Char>
    void String(std::basic_string_view<Char> text, int level);
    template <class Char>
    void StringLine(std::basic_string_view<Char> line);
    void Set(const TTreeList<TValueNode>& members, int level);
    void List(const TTreeList<TValueNode>& elements, int level);
    void Collection(const TTreeList<TItemNode>& items, int level);
    void Binary(std::string_view bytes, int level);
    void Position(std::optional<int> position);
    void NewLine(int level);

    std::string out_;
    int depth_ = -1;  // of the object open now
};

}  // namespace velmora
