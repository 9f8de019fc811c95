// dbsetup: installs the database server, and gives it the account and the cache that the project server needs.
#include <algorithm>
#include <span>

#include "platform/firebird/engine.h"
#include "platform/os/cp1251.h"
#include "server/dbsetup/server_setup.h"

int main(int argc, char* argv[]) {
    using namespace velmora;
    const auto given = [words = std::span{argv, argv + argc}.subspan(1)](std::string_view name) {
        return std::ranges::any_of(words, [&](std::string_view word) {
            return (word.starts_with('-') || word.starts_with('/')) && EqualsNoCaseAscii(word.substr(1), name);
        });
    };
    if (given("UNREGSERVER")) return 0;

    PrepareEngine();
    try {
        ServerSetup setup{given("m")};
        if (given("S")) setup.InstallServer();
        if (given("C")) setup.InstallClient();
        if (given("U") || given("REGSERVER")) setup.AddAccount();
        if (given("REGSERVER")) setup.UpdateParameters();
        return 0;
    } catch (const EAbort&) {
        return 1;
    }
}
