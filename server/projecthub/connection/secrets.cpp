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

// In a text without blanks and comments, so that none can be put between the words.
constexpr std::string_view kNumberingWords[] = {"GEN_ID", "NEXTVALUEFOR", "PROC_NEW_"};

std::string WithoutBlanksAndComments(std::string_view sql) {
    std::string text;
    for (std::size_t at = 0; at < sql.size(); ++at) {
        if (sql.substr(at, 2) == "/*") {
            at = std::min(sql.find("*/", at + 2), sql.size()) + 1;
        } else if (sql.substr(at, 2) == "--") {
            at = std::min(sql.find('\n', at), sql.size());
        } else if (static_cast<unsigned char>(sql[at]) > ' ') {
            text += sql[at];
        }
    }
    return ToUpperAscii(text);
}

}  // namespace

bool TakesNumbers(std::string_view sql) {
    const std::string text = WithoutBlanksAndComments(sql);
    return std::ranges::any_of(kNumberingWords,
                               [&](std::string_view word) { return text.find(word) != std::string::npos; });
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
