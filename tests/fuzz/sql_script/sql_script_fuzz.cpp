// SQL text from outside: a client's statement with its parameters, and a script with values in its macros.
#include <cstdint>
#include <cstdlib>

#include "platform/firebird/named_parameters.h"
#include "platform/firebird/sql_text.h"
#include "server/sql/script_macros.h"
#include "server/sql/sql_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    const std::string text{data, data + size};
    ReplaceNamedParameters(text);
    SqlReplaceKeywordValue(text, "PASSWORD", ";", "* *");

    TIBDDLScript script;
    script.Script = text;
    script.Execute();

    // Whatever a value holds, it stays one string and is read back whole.
    ScriptMacros macros;
    macros.SetText("Value", text);
    macros.Expand(text);
    const auto found = SqlKeywordValue(macros.Expand("CONNECT '%Value%' USER 'u'"), "CONNECT", ";");
    if (!found || found->value != text) std::abort();
    return 0;
}
