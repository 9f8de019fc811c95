#include "desktop/workbench/iec_editor/declarations/model/type_declaration.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "desktop/iec/compiler/parser/syntax_parser.h"
#include "desktop/iec/compiler/scanner/lexer.h"
#include "desktop/iec/model/language/identifiers.h"
#include "desktop/iec/model/types/type_lookup.h"
#include "platform/base/collation.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/base/number_text.h"
#include "platform/base/strings.h"

namespace velmora {
namespace {

struct TokenName {
    TypeDeclToken code;
    std::string_view name;
    std::string_view text;
};

const TokenName kTokenNames[] = {
    {TT_ARRAY, "TT_ARRAY", "ARRAY"},
    {TT_COMMA, "TT_COMMA", ","},
    {TT_DOTDOT, "TT_DOTDOT", ".."},
    {TT_ENUMERATION, "TT_ENUMERATION", "ENUMERATION"},
    {TT_IDENTIFIER, "TT_IDENTIFIER", "IDENTIFIER"},
    {TT_INTEGER, "TT_INTEGER", "целое число"_cp},
    {TT_LBRAC, "TT_LBRAC", "["},
    {TT_LPAREN, "TT_LPAREN", "("},
    {TT_OF, "TT_OF", "OF"},
    {TT_RBRAC, "TT_RBRAC", "]"},
    {TT_RPAREN, "TT_RPAREN", ")"},
    {TT_SUBRANGE, "TT_SUBRANGE", "SUBRANGE"},
    {TT_TYPE_NAME, "TT_TYPE_NAME", "имя типа данных"_cp},
};

// A keyword wins over an identifier of the same length because it comes later.
constexpr TTokenDef kTokens[] = {
    {TT_IDENTIFIER, kLetters, MatchIdentifier},
    {TT_INTEGER, kDigits, MatchInteger},
    {TT_ARRAY, "ARRAY"},
    {TT_ENUMERATION, "ENUMERATED"},
    {TT_OF, "OF"},
    {TT_SUBRANGE, "SUBRANGE"},
    {TT_COMMA, ","},
    {TT_DOTDOT, ".."},
    {TT_LBRAC, "["},
    {TT_RBRAC, "]"},
    {TT_LPAREN, "("},
    {TT_RPAREN, ")"},
};

const TGrammarRule kRules[] = {
    {"declaration", "", "array | enumeration | subrange | derived"},
    {"range", "диапазон целых значений"_cp, "TT_INTEGER TT_DOTDOT TT_INTEGER"},
    {"array", "объявление массива"_cp,
     "TT_ARRAY TT_LBRAC range [ TT_COMMA range [ TT_COMMA range ] ] TT_RBRAC TT_OF TT_TYPE_NAME"},
    {"enumeration", "объявление перечисляемого типа"_cp,
     "TT_ENUMERATION TT_LPAREN TT_IDENTIFIER { TT_COMMA TT_IDENTIFIER } TT_RPAREN"},
    {"subrange", "объявление поддиапазона"_cp, "TT_SUBRANGE TT_LPAREN range TT_RPAREN"},
    {"derived", "объявление производного типа данных"_cp, "TT_TYPE_NAME"},
};

constexpr std::string_view kDimensionNames[] = {"Размерность по X"_cp, "Размерность по Y"_cp, "Размерность по Z"_cp};

constexpr std::size_t kMaxTokenText = 127;

struct Token {
    std::string text;
    int code = T_EOF;
};

std::string WithFullStop(std::string text) {
    if (!text.ends_with('.')) text += '.';
    return text;
}

// Signs cannot be written; "_" between digits is allowed, and a bound beyond 32 bits is refused.
std::int32_t BoundOf(const Token& token) {
    try {
        return StrToInt(ReplaceStr(token.text, "_", ""));
    } catch (const EConvertError& error) {
        throw Exception{error.Message()};
    }
}

class Translator {
public:
    Translator(std::span<const Token> tokens, const TCustomUnitContainer* unit) : tokens_{tokens}, unit_{unit} {}

    TTypeDeclaration Translate() {
        TTypeDeclaration result;
        const Token& first = Take();
        if (EqualsNoCase(first.text, "ARRAY")) {
            result.created = Array();
        } else if (EqualsNoCase(first.text, "ENUMERATED")) {
            result.created = Enumeration();
        } else if (EqualsNoCase(first.text, "SUBRANGE")) {
            result.created = Subrange();
        } else if (TDataType* const type = FindTypeByName(first.text, unit_)) {
            result.existing = type;
        } else {
            throw Exception{Format("Ожидается \"%s\" или \"%s\" или \"%s\", найдено \"%s\"."_cp, "ARRAY", "ENUMERATED",
                                   "SUBRANGE", first.text)};
        }
        return result;
    }

private:
    const Token& Take() { return tokens_[next_++]; }
    const Token& Peek() const { return tokens_[next_]; }

    static Owned<TDataType> NewType(TTypeClass typeClass) {
        return Owned<TDataType>{TDataType::CreateType(nullptr, {}, {}, {}, typeClass, kNoType)};
    }

    // low ".." high
    std::pair<std::int32_t, std::int32_t> Range() {
        const std::int32_t low = BoundOf(Take());
        Take();
        return {low, BoundOf(Take())};
    }

    Owned<TDataType> Array() {
        TArrayShape shape;
        shape.dimCount = 0;
        Take();  // "["
        do {
            const auto [low, high] = Range();
            if (high < low) {
                throw Exception{Format(
                    "%s: %s"_cp, kDimensionNames[shape.dimCount],
                    Format("нижняя граница %d больше верхней границы %d. При задании границ массива нижняя граница не "
                           "может быть больше верхней границы."_cp,
                           low, high))};
            }
            const std::int64_t count = std::int64_t{high} - low + 1;
            CheckArraySize(count);
            shape.dims[shape.dimCount++] = {low, static_cast<std::int32_t>(count)};
        } while (Take().code == TT_COMMA);
        Take();  // OF
        const Token& element = Take();
        const TDataType* const elementType = FindTypeByName(element.text, unit_);
        if (elementType == nullptr) {
            throw Exception{
                Format("%s не является именем базового типа данных. Элементы массива могут иметь "
                       "только базовые типы данных."_cp,
                       element.text)};
        }
        if (elementType->TypeClass() != tcBasic) {
            throw Exception{
                Format("Тип %s не является базовым типом данных. Элементы массива могут иметь "
                       "только базовые типы данных."_cp,
                       elementType->TypeName())};
        }
        shape.ElementCount();  // refuses a product beyond what an image can hold, before anything is allocated
        Owned<TDataType> type = NewType(tcArray);
        TArrayDataTypeContainer& body = *type->AsArray();
        body.SetShape(shape);
        body.SetElementType(elementType, true);
        body.Holder().FillArray(elementType->InitValue().GetValue());
        return type;
    }

    Owned<TDataType> Enumeration() {
        Owned<TDataType> type = NewType(tcEnum);
        TEnumDataTypeContainer& body = *type->AsEnum();
        Take();  // "("
        for (const Token* value = &Take(); value->code != TT_RPAREN; value = &Take()) {
            if (value->code == TT_COMMA) continue;
            if (const TNameFault fault = CheckEnumValueName(value->text)) throw Exception{*fault};
            for (const std::string& known : body.Enums().Lines()) {
                if (EqualsNoCase(known, value->text)) {
                    throw Exception{Format(
                        "Имя \"%s\" элемента перечисления уже использовано в текущем типе данных."_cp, value->text)};
                }
            }
            body.AddEnum(value->text);
        }
        return type;
    }

    Owned<TDataType> Subrange() {
        Take();  // "("
        const auto [low, high] = Range();
        if (high < low) {
            throw Exception{
                Format("Нижняя граница диапазона %d больше верхней границы %d. При задании границ "
                       "диапазона нижняя граница не может быть больше верхней границы."_cp,
                       low, high)};
        }
        Owned<TDataType> type = NewType(tcSubrange);
        type->AsSubrange()->SetBounds(low, high);
        return type;
    }

    std::span<const Token> tokens_;
    const TCustomUnitContainer* unit_;
    std::size_t next_ = 0;
};

const TCustomSyntaxParser& TypeDeclParser() {
    static const TCustomSyntaxParser parser{GetTypeDeclDictionary(), kRules, "Незавершенное объявление типа данных"_cp};
    return parser;
}

std::vector<Token> Scan(std::string_view text, const TCustomUnitContainer* unit) {
    TCustomLexicParser lexer{GetTypeDeclDictionary(), kTokens};
    lexer.SetText(text);
    std::vector<Token> tokens;
    while (lexer.NextToken()) {
        Token& token =
            tokens.emplace_back(Token{std::string{lexer.GetTokenText().substr(0, kMaxTokenText)}, lexer.GetToken()});
        if (token.code == TT_IDENTIFIER && FindTypeByName(token.text, unit) != nullptr) token.code = TT_TYPE_NAME;
    }
    return tokens;
}

}  // namespace

const TDictionary& GetTypeDeclDictionary() {
    static const TDictionary dictionary = [] {
        TDictionary made;
        for (const TokenName& token : kTokenNames) made.AddToken(token.code, token.name);
        for (const TokenName& token : kTokenNames) made.AddTokenText(token.code, token.text);
        return made;
    }();
    return dictionary;
}

TTypeDeclaration ParseTypeDeclaration(std::string_view text, const TCustomUnitContainer* unit) {
    std::vector<Token> tokens = Scan(text, unit);
    std::vector<int> codes;
    codes.reserve(tokens.size());
    for (const Token& token : tokens) codes.push_back(token.code);
    const TParseResult parsed = TypeDeclParser().Parse(codes);
    if (parsed.errorText) {
        const std::string found = parsed.position < tokens.size() ? tokens[parsed.position].text : std::string{};
        TTypeDeclaration failed;
        failed.error =
            Format("Ошибка разбора объявления типа данных:\r\n\r\nНайдено %s, %s"_cp, found, *parsed.errorText);
        return failed;
    }
    // The parse has checked the sequence, so the translator can read it without looking.
    tokens.resize(parsed.position);
    tokens.push_back({});
    try {
        return Translator{tokens, unit}.Translate();
    } catch (const Exception& error) {
        TTypeDeclaration failed;
        failed.error = WithFullStop(error.Message());
        return failed;
    }
}

}  // namespace velmora
