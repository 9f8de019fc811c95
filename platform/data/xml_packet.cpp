#include "platform/data/xml_packet.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>
#include <vector>

#include "platform/data/errors.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::string_view kSpaces = " \t\r\n";

struct Attribute {
    std::string_view name;
    std::string value;  // with its references resolved
};

// One tag: <NAME ...>, <NAME .../> or </NAME>.
struct Tag {
    std::string_view name;
    std::vector<Attribute> attributes;
    bool closing = false;
    bool empty = false;  // ends in "/>"

    const std::string* Find(std::string_view attribute) const {
        for (const Attribute& item : attributes) {
            if (item.name == attribute) return &item.value;
        }
        return nullptr;
    }
};

[[noreturn]] void Refuse(std::string_view what) {
    throw EDataSetError("Неверный пакет данных XML: "_cp + std::string{what});
}

struct Reference {
    std::string_view name;
    char character;
};

constexpr Reference kReferences[] = {{"quot", '"'}, {"amp", '&'}, {"apos", '\''}, {"lt", '<'}, {"gt", '>'}};

void AppendCharacter(std::string& text, char32_t code) {
    const std::optional<char> character = cp1251::FromUnicode(code);
    if (!character) Refuse("символ, которого нет в кодировке CP1251"_cp);
    text += *character;
}

std::string Resolve(std::string_view raw) {
    std::string text;
    while (!raw.empty()) {
        const std::size_t amp = raw.find('&');
        text += raw.substr(0, amp);
        if (amp == std::string_view::npos) break;
        raw.remove_prefix(amp + 1);
        const std::size_t end = raw.find(';');
        if (end == std::string_view::npos) Refuse("незакрытая ссылка на символ"_cp);
        const std::string_view name = raw.substr(0, end);
        raw.remove_prefix(end + 1);
        if (name.starts_with('#')) {
            const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
            const std::string_view digits = name.substr(hex ? 2 : 1);
            std::uint32_t code = 0;
            const auto [stop, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            if (digits.empty() || error != std::errc{} || stop != digits.data() + digits.size() || code > 0x10FFFF) {
                Refuse("неверная ссылка на символ"_cp);
            }
            AppendCharacter(text, code);
            continue;
        }
        bool known = false;
        for (const Reference& reference : kReferences) {
            if (reference.name == name) {
                text += reference.character;
                known = true;
            }
        }
        if (!known) Refuse("неизвестная сущность"_cp);
    }
    return text;
}

bool IsNameCharacter(char c) {
    return kSpaces.find(c) == std::string_view::npos && c != '=' && c != '/' && c != '>' && c != '<' && c != '"' &&
           c != '\'';
}

class TagReader {
public:
    explicit TagReader(std::string_view xml) : rest_(xml) {}

    // The next tag, past text, comments and declarations; nothing at the end.
    std::optional<Tag> Next() {
        for (;;) {
            const std::size_t open = rest_.find('<');
            if (open == std::string_view::npos) {
                if (rest_.find_first_not_of(kSpaces) != std::string_view::npos) Refuse("текст вне элементов"_cp);
                return std::nullopt;
            }
            rest_.remove_prefix(open + 1);
            if (Skip("!--", "-->") || Skip("?", "?>") || Skip("!", ">")) continue;
            return ReadTag();
        }
    }

    // Whether the declaration names UTF-8, or names no encoding at all.
    static bool DeclaresUtf8(std::string_view xml) {
        if (!xml.starts_with("<?xml")) return false;
        const std::string_view declaration = xml.substr(0, xml.find("?>"));
        constexpr std::string_view kEncoding = "encoding=";
        const std::size_t at = declaration.find(kEncoding);
        if (at == std::string_view::npos) return true;  // XML's own default
        const std::string_view value = declaration.substr(at + kEncoding.size());
        return EqualsNoCaseAscii(value.substr(value.empty() ? 0 : 1, 5), "UTF-8");
    }

private:
    bool Skip(std::string_view opener, std::string_view closer) {
        if (!rest_.starts_with(opener)) return false;
        const std::size_t end = rest_.find(closer, opener.size());
        if (end == std::string_view::npos) Refuse("незакрытое объявление или комментарий"_cp);
        rest_.remove_prefix(end + closer.size());
        return true;
    }

    void SkipSpaces() { rest_.remove_prefix(std::min(rest_.find_first_not_of(kSpaces), rest_.size())); }

    std::string_view Name() {
        std::size_t length = 0;
        while (length < rest_.size() && IsNameCharacter(rest_[length])) ++length;
        if (length == 0) Refuse("тег или атрибут без имени"_cp);
        const std::string_view name = rest_.substr(0, length);
        rest_.remove_prefix(length);
        return name;
    }

    Tag ReadTag() {
        Tag tag;
        tag.closing = rest_.starts_with('/');
        if (tag.closing) rest_.remove_prefix(1);
        tag.name = Name();
        for (;;) {
            SkipSpaces();
            if (rest_.starts_with("/>") && !tag.closing) {
                rest_.remove_prefix(2);
                tag.empty = true;
                return tag;
            }
            if (rest_.starts_with('>')) {
                rest_.remove_prefix(1);
                return tag;
            }
            if (tag.closing || rest_.empty()) Refuse("незакрытый тег"_cp);
            Attribute attribute{.name = Name(), .value = {}};
            SkipSpaces();
            if (!rest_.starts_with('=')) Refuse("атрибут без значения"_cp);
            rest_.remove_prefix(1);
            SkipSpaces();
            if (rest_.empty() || (rest_.front() != '"' && rest_.front() != '\'')) Refuse("значение без кавычек"_cp);
            const std::size_t end = rest_.find(rest_.front(), 1);
            if (end == std::string_view::npos) Refuse("незакрытое значение"_cp);
            attribute.value = Resolve(rest_.substr(1, end - 1));
            rest_.remove_prefix(end + 1);
            if (tag.Find(attribute.name) != nullptr) Refuse("атрибут указан дважды"_cp);
            tag.attributes.push_back(std::move(attribute));
        }
    }

    std::string_view rest_;
};

struct TypeName {
    std::string_view name;
    FieldType type;
};

constexpr TypeName kTypeNames[] = {
    {"string", FieldType::String}, {"string.uni", FieldType::String}, {"i2", FieldType::SmallInt},
    {"i4", FieldType::Integer},    {"r8", FieldType::Float},          {"bin.hex", FieldType::Blob},
};

FieldDef ReadField(const Tag& tag) {
    const std::string* name = tag.Find("attrname");
    const std::string* typeName = tag.Find("fieldtype");
    if (name == nullptr || name->empty() || typeName == nullptr) Refuse("поле без имени или типа"_cp);
    FieldDef field{.name = *name};
    const auto type = std::ranges::find(kTypeNames, *typeName, &TypeName::name);
    if (type == std::end(kTypeNames)) Refuse("неизвестный тип поля"_cp);
    field.type = type->type;
    if (const std::string* subtype = tag.Find("SUBTYPE"); field.type == FieldType::Blob && subtype != nullptr) {
        if (*subtype == "Text") field.type = FieldType::Memo;
    }
    if (const std::string* width = tag.Find("WIDTH"); width != nullptr && field.type == FieldType::String) {
        const auto [stop, error] = std::from_chars(width->data(), width->data() + width->size(), field.size);
        if (error != std::errc{} || stop != width->data() + width->size() || field.size < 0)
            Refuse("неверная ширина поля"_cp);
    }
    if (const std::string* required = tag.Find("required")) field.required = *required == "true";
    return field;
}

Variant ParseValue(const FieldDef& field, const std::string& text) {
    switch (field.type) {
        case FieldType::SmallInt:
        case FieldType::Integer: {
            std::int32_t value = 0;
            const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (error != std::errc{} || stop != text.data() + text.size()) Refuse("неверное целое число"_cp);
            return value;
        }
        case FieldType::Float: {
            double value = 0;
            const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (error != std::errc{} || stop != text.data() + text.size()) Refuse("неверное число"_cp);
            return value;
        }
        default: return text;
    }
}

// A text longer than its field's width widens the field rather than lose its end.
Record ReadRow(const Tag& tag, std::vector<FieldDef>& fields) {
    Record record;
    for (FieldDef& field : fields) {
        const std::string* value = tag.Find(field.name);
        if (value != nullptr && field.size > 0 && std::cmp_greater(value->size(), field.size)) {
            field.size = static_cast<std::int32_t>(value->size());
        }
        AppendValue(record, field, value == nullptr ? Variant::Null() : ParseValue(field, *value));
    }
    return record;
}

}  // namespace

DataPacket ReadXmlDataPacket(std::string_view xml) {
    const std::string converted = TagReader::DeclaresUtf8(xml) ? FromUtf8(xml) : std::string{};
    TagReader reader{converted.empty() ? xml : std::string_view{converted}};
    DataPacket packet;
    std::vector<std::string_view> open;  // the path of elements from the root
    const auto inside = [&](std::initializer_list<std::string_view> path) { return std::ranges::equal(open, path); };
    bool rooted = false;
    while (const std::optional<Tag> tag = reader.Next()) {
        if (tag->closing) {
            if (open.empty() || open.back() != tag->name) Refuse("закрывающий тег не соответствует открытому"_cp);
            open.pop_back();
            continue;
        }
        if (open.empty()) {
            if (rooted || tag->name != "DATAPACKET") Refuse("нет корневого элемента DATAPACKET"_cp);
            rooted = true;
        } else if (inside({"DATAPACKET", "METADATA", "FIELDS"}) && tag->name == "FIELD") {
            FieldDef field = ReadField(*tag);
            if (FindFieldDef(packet.fields, field.name)) Refuse("поле указано дважды"_cp);
            packet.fields.push_back(std::move(field));
        } else if (inside({"DATAPACKET", "ROWDATA"}) && tag->name == "ROW") {
            packet.rows.push_back(ReadRow(*tag, packet.fields));
        }
        if (!tag->empty) open.push_back(tag->name);
    }
    if (!rooted || !open.empty()) Refuse("пакет обрывается"_cp);
    return packet;
}

}  // namespace velmora
