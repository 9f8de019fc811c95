#include "desktop/designer/model/record_parser.h"

#include "platform/base/strings.h"
#include "platform/components/text/parser.h"

namespace velmora {
namespace {

constexpr std::string_view kShellHeader = "object A: T";
constexpr std::string_view kEnd = "end";
constexpr std::string_view kTail = "\r\nend\r\n";
constexpr std::string_view kIndent = "  ";

// `text` as the whole of one object, or nothing when it fails or something follows its end.
std::optional<TObjectNode> ParseAlone(std::string_view text) {
    try {
        std::size_t offset = 0;
        TObjectNode node = ParseObjectText(text, offset);
        if (offset == text.size()) return node;
    } catch (const EParserError&) {
    }
    return std::nullopt;
}

}  // namespace

// Only a text laid out as the printer writes a component without children is taken line by line: its header, one
// line for each property at the first indent, and its end. Any other goes to the parser whole, as does one of which
// a line does not hold exactly one property by itself: where a value goes on past its line, its first line does not.
const TObjectNode& TRecordParser::Parse(std::string_view text) {
    const std::size_t headerEnd = text.find(kLineBreak);
    if (headerEnd == std::string_view::npos || !text.ends_with(kTail)) return ParseWhole(text);
    shell_.assign(text.substr(0, headerEnd)).append(kLineBreak).append(kEnd);
    std::optional<TObjectNode> header = ParseAlone(shell_);
    if (!header || !header->properties.empty() || !header->children.empty()) return ParseWhole(text);

    Shape& shape = shapes_[header->className];
    TTreeList<TPropertyNode>& properties = shape.node.properties;
    std::size_t count = 0;
    const std::size_t bodyEnd = text.size() - kTail.size();
    for (std::size_t at = headerEnd; at < bodyEnd; ++count) {
        const std::size_t start = at + kLineBreak.size();
        at = std::min(text.find(kLineBreak, start), bodyEnd);
        const std::string_view line = text.substr(start, at - start);
        if (count < shape.lines.size() && shape.lines[count] == line) continue;
        const bool indented = line.size() > kIndent.size() && line.starts_with(kIndent) && line[kIndent.size()] != ' ';
        const std::optional<TPropertyNode>* const property = indented ? &Line(line) : nullptr;
        if (property == nullptr || !property->has_value()) {
            shapes_.erase(header->className);
            return ParseWhole(text);
        }
        if (count < shape.lines.size()) {
            shape.lines[count] = line;
            properties[count] = **property;
        } else {
            shape.lines.push_back(line);
            properties.push_back(**property);
        }
    }
    shape.lines.resize(count);
    properties.erase(properties.begin() + static_cast<std::ptrdiff_t>(count), properties.end());
    shape.node.keyword = header->keyword;
    shape.node.name = std::move(header->name);
    shape.node.className = std::move(header->className);
    shape.node.position = header->position;
    return shape.node;
}

const TObjectNode& TRecordParser::ParseWhole(std::string_view text) {
    whole_ = ParseObjectText(text);
    return whole_;
}

const std::optional<TPropertyNode>& TRecordParser::Line(std::string_view line) {
    const auto [known, fresh] = lines_.try_emplace(line);
    if (!fresh) return known->second;
    shell_.assign(kShellHeader).append(kLineBreak).append(line).append(kLineBreak).append(kEnd);
    std::optional<TObjectNode> node = ParseAlone(shell_);
    if (node && node->properties.size() == 1 && node->children.empty()) {
        known->second = std::move(node->properties.front());
    }
    return known->second;
}

}  // namespace velmora
