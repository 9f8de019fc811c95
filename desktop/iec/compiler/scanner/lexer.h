// The scanning engine: it skips blanks and comments, and takes the longest token that the language's table offers.
// Bad input gives T_INVALID tokens, never an exception. A lexer scans any number of texts, on one thread at a time.
#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "desktop/iec/model/language/tokens.h"

namespace velmora {

struct TTokenDef {
    int code = T_INVALID;
    // The token's one spelling, in any letter case; with `match`, the characters with which it can begin.
    std::string_view text;
    // The length of the longest such token at the start of the text, or 0.
    std::size_t (*match)(std::string_view text) = nullptr;
};

// What most languages share: `{T_IDENTIFIER, kLetters, MatchIdentifier}`, `{T_INTEGER, kDigits, MatchInteger}`.
inline constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr std::string_view kDigits = "0123456789";
std::size_t MatchIdentifier(std::string_view text);
std::size_t MatchInteger(std::string_view text);
// One underscore may stand between two digits.
std::size_t MatchDigits(std::string_view text, std::string_view digits);
std::size_t MatchWord(std::string_view text, std::string_view word);

class TCustomLexicParser {
public:
    // Both must outlive the lexer. Of two matches of one length, the later definition wins.
    TCustomLexicParser(const TDictionary& dictionary, std::span<const TTokenDef> definitions);

    // The text ends at its first NUL, if it has one, and must stay while it is scanned.
    void SetText(std::string_view text);
    bool NextToken();

    // Without a current token: T_EMPTY, an empty text, and -1.
    int GetToken() const { return token_.code; }
    std::string_view GetTokenText() const { return token_.text; }
    int GetTokenLine() const { return token_.line; }
    int GetTokenColumn() const { return token_.column; }

private:
    struct Token {
        int code = T_EMPTY;
        std::string_view text;
        int line = -1;
        int column = -1;
    };

    const std::vector<const TTokenDef*>& CandidatesFor(char first) const;
    void Advance(std::size_t count);
    void SkipBlanksAndComments();
    void TakeLongestMatch();
    void TakeInvalidRun();

    const TDictionary& dictionary_;
    std::array<std::vector<const TTokenDef*>, UCHAR_MAX + 1> candidates_;
    std::string_view rest_;
    int line_ = 1;
    int column_ = 1;
    Token token_;
};

}  // namespace velmora
