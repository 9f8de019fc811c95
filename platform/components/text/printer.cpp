#include "platform/components/text/printer.h"

#include "platform/base/strings.h"

namespace velmora {
namespace {

constexpr std::size_t kIndentWidth = 2;
constexpr std::size_t kCharactersPerLine = 64;
constexpr std::size_t kBytesPerLine = 32;

std::string_view KeywordText(TObjectKeyword keyword) {
    if (keyword == TObjectKeyword::Object) return "object ";
    return keyword == TObjectKeyword::Inherited ? "inherited " : "inline ";
}

std::size_t StringLength(const TValueNode& value) {
    if (value.kind == TValueKind::WideString) return value.wide.size();
    return value.kind == TValueKind::String ? value.text.size() : 0;
}

void PrintObject(TTextPrinter& printer, const TObjectNode& node) {
    printer.BeginObject(node.keyword, node.name, node.className, node.position);
    for (const TPropertyNode& property : node.properties) printer.Property({}, property.name, property.value);
    for (const TObjectNode& child : node.children) PrintObject(printer, child);
    printer.EndObject();
}

}  // namespace

std::string PrintObjectText(const TObjectNode& node) {
    TTextPrinter printer;
    PrintObject(printer, node);
    return printer.Finish();
}

void TTextPrinter::BeginObject(TObjectKeyword keyword, std::string_view name, std::string_view className,
                               std::optional<int> position) {
    if (++depth_ > 0) NewLine(depth_);
    out_ += KeywordText(keyword);
    if (!name.empty()) out_.append(name).append(": ");
    out_ += className;
    Position(position);
}

void TTextPrinter::Property(std::string_view path, std::string_view name, const TValueNode& value) {
    PropertyLine(path, name, value, depth_ + 1);
}

void TTextPrinter::WordProperty(std::string_view path, std::string_view name, std::string_view word) {
    PropertyName(path, name, depth_ + 1);
    out_ += word;
}

void TTextPrinter::StringProperty(std::string_view path, std::string_view name, std::string_view text) {
    const int level = depth_ + 1;
    PropertyName(path, name, level);
    String(text, ValueLevel(text.size(), level));
}

void TTextPrinter::PropertyLine(std::string_view path, std::string_view name, const TValueNode& value, int level) {
    PropertyName(path, name, level);
    Value(value, ValueLevel(StringLength(value), level));
}

void TTextPrinter::PropertyName(std::string_view path, std::string_view name, int level) {
    NewLine(level);
    out_.append(path).append(name).append(" = ");
}

int TTextPrinter::ValueLevel(std::size_t length, int level) {
    if (length <= kCharactersPerLine) return level;
    NewLine(level + 1);
    return level + 1;
}

void TTextPrinter::EndObject() {
    NewLine(depth_--);
    out_ += "end";
}

std::string TTextPrinter::Finish() {
    out_ += kLineBreak;
    return std::move(out_);
}

void TTextPrinter::Position(std::optional<int> position) {
    if (position) out_ += " [" + std::to_string(*position) + ']';
}

// `level` is that of the line on which the value begins.
void TTextPrinter::Value(const TValueNode& value, int level) {
    switch (value.kind) {
        case TValueKind::Integer:
        case TValueKind::Real:
        case TValueKind::Identifier: out_ += value.text; break;
        case TValueKind::Single: out_.append(value.text) += 's'; break;
        case TValueKind::Currency: out_.append(value.text) += 'c'; break;
        case TValueKind::Date: out_.append(value.text) += 'd'; break;
        case TValueKind::String: String(std::string_view{value.text}, level); break;
        case TValueKind::WideString: String(std::u16string_view{value.wide}, level); break;
        case TValueKind::Set: Set(value.elements, level); break;
        case TValueKind::List: List(value.elements, level + 1); break;
        case TValueKind::Collection: Collection(value.items, level + 1); break;
        case TValueKind::Binary: Binary(value.text, level + 1); break;
    }
}

template <class Char>
void TTextPrinter::String(std::basic_string_view<Char> text, int level) {
    if (text.empty()) out_ += "''";
    for (std::size_t start = 0; start < text.size(); start += kCharactersPerLine) {
        if (start > 0) {
            out_ += " +";
            NewLine(level);
        }
        StringLine(text.substr(start, kCharactersPerLine));
    }
}

template <class Char>
void TTextPrinter::StringLine(std::basic_string_view<Char> line) {
    bool quoted = false;
    for (const Char character : line) {
        const unsigned code = static_cast<std::make_unsigned_t<Char>>(character);
        const bool plain = code >= ' ' && code != '\'' && (sizeof(Char) == 1 || code < cp1251::kFirstNonAscii);
        if (std::exchange(quoted, plain) != plain) out_ += '\'';
        if (plain) {
            out_ += static_cast<char>(code);
        } else {
            out_ += '#' + std::to_string(code);
        }
    }
    if (quoted) out_ += '\'';
}

void TTextPrinter::Set(const TTreeList<TValueNode>& members, int level) {
    out_ += '[';
    for (const TValueNode& member : members) {
        if (&member != &members.front()) out_ += ", ";
        Value(member, level);
    }
    out_ += ']';
}

void TTextPrinter::List(const TTreeList<TValueNode>& elements, int level) {
    out_ += '(';
    for (const TValueNode& element : elements) {
        NewLine(level);
        Value(element, level);
    }
    out_ += ')';
}

void TTextPrinter::Collection(const TTreeList<TItemNode>& items, int level) {
    out_ += '<';
    for (const TItemNode& item : items) {
        NewLine(level);
        out_ += "item";
        Position(item.order);
        for (const auto& [name, value] : item.properties) PropertyLine({}, name, value, level + 1);
        NewLine(level);
        out_ += "end";
    }
    out_ += '>';
}

void TTextPrinter::Binary(std::string_view bytes, int level) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    out_ += '{';
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes.size() >= kBytesPerLine && i % kBytesPerLine == 0) NewLine(level);
        const auto byte = static_cast<unsigned char>(bytes[i]);
        out_ += kDigits[byte / kDigits.size()];
        out_ += kDigits[byte % kDigits.size()];
    }
    out_ += '}';
}

void TTextPrinter::NewLine(int level) {
    // A line break and the indent of the levels that nest deepest in practice, appended at once.
    static constexpr std::string_view kBreakAndIndent = "\r\n                                ";
    static_assert(kBreakAndIndent.starts_with(kLineBreak));
    const std::size_t width = kIndentWidth * static_cast<std::size_t>(level);
    if (kLineBreak.size() + width <= kBreakAndIndent.size()) {
        out_.append(kBreakAndIndent.substr(0, kLineBreak.size() + width));
    } else {
        out_.append(kLineBreak).append(width, ' ');
    }
}

}  // namespace velmora
