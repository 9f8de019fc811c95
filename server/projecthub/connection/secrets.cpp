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

}  // namespace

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
