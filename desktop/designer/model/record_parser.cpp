#include "desktop/designer/model/record_parser.h"

#include <algorithm>
#include <utility>

#include "platform/base/same_bytes.h"
#include "platform/base/strings.h"
#include "platform/components/text/parser.h"

namespace velmora {
namespace {

constexpr std::string_view kShellName = "A";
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
    std::string_view name;
    const Header* const header = HeaderOf(text.substr(0, headerEnd), name);
    if (header == nullptr) return ParseWhole(text);

    Shape& shape = *header->shape;
    TTreeList<TPropertyNode>& properties = shape.node.properties;
    std::size_t count = 0;
    // Lines are taken with the break that ends them: one comparison then tells a line that is as it was. Each is then
    // kept as this text's, so that the next text is compared with this one's lines at once, as far as they agree.
    const std::size_t bodyEnd = text.size() - kTail.size() + kLineBreak.size();
    const bool runOn = std::exchange(shape.runOn, false);
    for (std::size_t at = headerEnd + kLineBreak.size(); at < bodyEnd; ++count) {
        if (runOn && count < shape.lines.size()) {
            const char* const from = shape.lines[count].data();
            const std::size_t same =
                CommonPrefixSize(text.substr(at, bodyEnd - at), {from, static_cast<std::size_t>(shape.end - from)});
            const std::size_t start = at;
            while (count < shape.lines.size() && at - start + shape.lines[count].size() <= same) {
                const std::size_t size = shape.lines[count].size();
                shape.lines[count++] = text.substr(at, size);
                at += size;
            }
            if (at >= bodyEnd) break;
        } else if (count < shape.lines.size() && StartsWithBytes(text.substr(at), shape.lines[count])) {
            const std::size_t size = shape.lines[count].size();
            shape.lines[count] = text.substr(at, size);
            at += size;
            continue;
        }
        const std::size_t end = text.find(kLineBreak, at) + kLineBreak.size();
        const std::string_view line = text.substr(at, end - at);
        const std::string_view bare = line.substr(0, line.size() - kLineBreak.size());
        at = end;
        const bool indented = bare.size() > kIndent.size() && bare.starts_with(kIndent) && bare[kIndent.size()] != ' ';
        const std::optional<TPropertyNode>* const property = indented ? &Line(bare) : nullptr;
        if (property == nullptr || !property->has_value()) {
            shape.lines.clear();
            properties.clear();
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
    shape.end = text.data() + bodyEnd;
    shape.runOn = true;
    const TObjectNode& read = *header->node;
    shape.node.keyword = read.keyword;
    shape.node.name = name;
    shape.node.className = read.className;
    shape.node.position = read.position;
    return shape.node;
}

// A step names hundreds of components of a few classes: "object Line12: TMsLine" is read as "object A: TMsLine",
// once, when its name is all identifier characters, which the parser takes as they stand. Another is read each time.
const TRecordParser::Header* TRecordParser::HeaderOf(std::string_view line, std::string_view& name) {
    // The last one's keyword, then a name of identifier characters, which holds no blank or colon, then its colon
    // and class: as the whole test below would find it, with the same key.
    if (lastHeader_ != nullptr && line.size() > lastHead_.size() + lastTail_.size() &&
        StartsWithBytes(line, lastHead_) && line.ends_with(lastTail_)) {
        const std::string_view plainName =
            line.substr(lastHead_.size(), line.size() - lastHead_.size() - lastTail_.size());
        if ((IsAsciiLetter(plainName.front()) || plainName.front() == '_') &&
            std::ranges::all_of(plainName, IsIdentChar)) {
            name = plainName;
            return lastHeader_;
        }
    }
    const std::size_t space = line.find(' ');
    const std::size_t colon = space == std::string_view::npos ? space : line.find(':', space + 1);
    const bool plain = colon != std::string_view::npos && space > 0 && colon > space + 1 &&
                       std::ranges::all_of(line.substr(0, space), IsAsciiLetter) &&
                       (IsAsciiLetter(line[space + 1]) || line[space + 1] == '_') &&
                       std::ranges::all_of(line.substr(space + 1, colon - space - 1), IsIdentChar);
    Header* header = &odd_;
    if (plain) {
        name = line.substr(space + 1, colon - space - 1);
        key_.assign(line.substr(0, space + 1)).append(kShellName).append(line.substr(colon));
        const auto [known, fresh] = headers_.try_emplace(key_);
        header = &known->second;
        if (!fresh) return header->node ? Keep(line, space, colon, *header) : nullptr;
    } else {
        key_.assign(line);
        odd_ = {};
    }
    shell_.assign(key_).append(kLineBreak).append(kEnd);
    std::optional<TObjectNode> node = ParseAlone(shell_);
    if (!node || !node->properties.empty() || !node->children.empty()) return nullptr;
    header->shape = &shapes_[node->className];
    header->node = std::move(node);
    if (!plain) {
        name = header->node->name;
        return header;
    }
    return Keep(line, space, colon, *header);
}

const TRecordParser::Header* TRecordParser::Keep(std::string_view line, std::size_t space, std::size_t colon,
                                                 const Header& header) {
    lastHeader_ = nullptr;
    lastHead_.assign(line.substr(0, space + 1));
    lastTail_.assign(line.substr(colon));
    lastHeader_ = &header;
    return &header;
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
