#include "server/projecthub/connection/secrets.h"

#include <algorithm>

#include "platform/os/cp1251.h"
#include "server/projecthub/setup/server_log.h"

namespace velmora {
namespace {

constexpr std::string_view kSecretColumn = "PASSWD";

// The column itself, and whatever runs a statement built at run time: EXECUTE BLOCK and EXECUTE STATEMENT, and the
// procedure that selects a column named by its caller.
constexpr std::string_view kRefusedWords[] = {kSecretColumn, "EXECUTE", "FREE_NUMBERS"};

// The words of a statement as the engine reads them. Comments, blanks and string literals (also q'{...}') are no
// words; a double-quoted text, a name or a string by the database's dialect, is one word. A line comment ends at
// either end of line, as the engine's does. A literal or comment left open makes the rest of the text plain words,
// marks and all: the engine refuses such a text anyway, no mark it does not take as one hides what follows, and the
// text is read once.
class SqlWords {
public:
    explicit SqlWords(std::string_view sql) : sql_{sql} {}

    // The next word in upper case; false at the end of the text.
    bool Next(std::string& word, bool& quoted) {
        while (at_ < sql_.size()) {
            const char c = sql_[at_];
            const std::size_t from = at_;
            if (IsAsciiLetter(c) && (open_ || !IsQLiteral())) {
                while (at_ < sql_.size() && IsNameChar(sql_[at_])) ++at_;
                word = ToUpperAscii(sql_.substr(from, at_ - from));
                quoted = false;
                return true;
            }
            if (open_) {
                ++at_;
            } else if (Starts("--")) {
                at_ = std::min(sql_.find_first_of("\r\n", at_), sql_.size());
            } else if (Starts("/*")) {
                SkipTo(at_ + 2, "*/");
            } else if (c == '\'') {
                SkipQuoted('\'');
            } else if (IsQLiteral()) {
                SkipTo(at_ + 3, std::string{ClosingOf(sql_[at_ + 2]), '\''});
            } else if (c == '"') {
                if (SkipQuoted('"')) {
                    word = ToUpperAscii(sql_.substr(from + 1, at_ - from - 2));
                    quoted = true;
                    return true;
                }
            } else {
                ++at_;
            }
        }
        return false;
    }

private:
    static bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
    static bool IsNameChar(char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '$'; }
    static char ClosingOf(char open) {
        switch (open) {
            case '(': return ')';
            case '[': return ']';
            case '{': return '}';
            case '<': return '>';
            default: return open;
        }
    }

    bool Starts(std::string_view mark, std::size_t at) const { return sql_.substr(at, mark.size()) == mark; }
    bool Starts(std::string_view mark) const { return Starts(mark, at_); }
    bool IsQLiteral() const {
        return (sql_[at_] == 'q' || sql_[at_] == 'Q') && Starts("'", at_ + 1) && at_ + 2 < sql_.size();
    }

    // Past the end mark, found from `from` on; an open one leaves the rest of the text to be read as plain words.
    void SkipTo(std::size_t from, std::string_view end) {
        const std::size_t found = sql_.find(end, from);
        if (found == std::string_view::npos) {
            open_ = true;
            ++at_;
        } else {
            at_ = found + end.size();
        }
    }

    // Past a text in `quote`s, in which a doubled one stands for itself; false, and past the opening one only, when
    // the text is left open, whose rest is then read as plain words.
    bool SkipQuoted(char quote) {
        for (std::size_t at = at_ + 1; at < sql_.size(); ++at) {
            if (sql_[at] != quote) continue;
            if (at + 1 < sql_.size() && sql_[at + 1] == quote) {
                ++at;
                continue;
            }
            at_ = at + 1;
            return true;
        }
        open_ = true;
        ++at_;
        return false;
    }

    std::string_view sql_;
    std::size_t at_ = 0;
    bool open_ = false;  // a literal or comment was left open
};

}  // namespace

bool TakesNumbers(std::string_view sql) {
    SqlWords words{sql};
    std::string word;
    bool quoted = false;
    int sequenceWords = 0;  // of NEXT VALUE FOR, read so far in a row
    while (words.Next(word, quoted)) {
        if (word.starts_with("PROC_NEW_")) return true;  // a quoted name of the procedure is the procedure too
        if (quoted) {
            sequenceWords = 0;
            continue;
        }
        // A statement built at run time may take them unseen.
        if (word == "GEN_ID" || word == "EXECUTE") return true;
        constexpr std::string_view kSequence[] = {"NEXT", "VALUE", "FOR"};
        sequenceWords = word == kSequence[sequenceWords] ? sequenceWords + 1 : word == kSequence[0] ? 1 : 0;
        if (sequenceWords == 3) return true;
    }
    return false;
}

bool IsSecretColumn(const SqlColumn& column) {
    return EqualsNoCase(column.name, kSecretColumn) || EqualsNoCase(column.field, kSecretColumn);
}

void RefuseSecretQuery(std::string_view sql) {
    const std::string text = ToUpperAscii(sql);
    if (std::ranges::none_of(kRefusedWords,
                             [&](std::string_view word) { return text.find(word) != std::string::npos; }))
        return;
    throw ENoLogException{"Недостаточно прав для чтения паролей пользователей"_cp};
}

}  // namespace velmora
