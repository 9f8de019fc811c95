// The password hashes of a project's users reach only those who manage its users, and its own nodes. Whoever else
// reads the database gets them as NULL, and may not send a text that names them or could put their name together.
#pragma once

#include <string_view>

#include "platform/firebird/value.h"

namespace velmora {

bool IsSecretColumn(const SqlColumn& column);

// Throws ENoLogException.
void RefuseSecretQuery(std::string_view sql);

// Whether a client's query takes numbers from a generator, which never gives them back: through a generator itself or
// a procedure that hands out identifiers. A read-only transaction does not keep it from doing so.
bool TakesNumbers(std::string_view sql);

}  // namespace velmora
