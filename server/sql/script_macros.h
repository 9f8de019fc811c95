// The %macros% of the SQL scripts. A statement is expanded in one pass, after the script has been split, so nothing
// inside a value is ever taken for a macro, a quote or a terminator.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/firebird/connection.h"

namespace velmora {

class ScriptMacros {
public:
    enum class Case { Exact, Any };

    // Names are given without their per cent signs. A text is meant for a string literal: its apostrophes are doubled.
    void SetText(std::string_view name, std::string_view text, Case match = Case::Exact);
    void SetNumber(std::string_view name, double number, Case match = Case::Exact);

    // Also turns the two characters \n into CR LF. An unknown macro stays as it is.
    std::string Expand(std::string_view statement) const;

private:
    const std::string* Find(std::string_view name) const;

    std::unordered_map<std::string, std::string> exact_;
    std::unordered_map<std::string, std::string> anyCase_;  // by the name in upper case
};

// What the scripts that create and update a database need to know.
struct ScriptValues {
    ConnectionOptions connection{};
    std::string databaseGuid{};
    std::string serverName{};     // this computer
    std::string userName{};       // who asked for the job, for the journal
    std::string adminPassword{};  // both in their stored, hashed form
    std::string guestPassword{};
};

// All but %ScriptDateTime% and %ScriptErrorCount%, which change as a script runs.
// Throws Exception for a character set that is not a plain identifier.
ScriptMacros DatabaseMacros(const ScriptValues& values);

}  // namespace velmora
