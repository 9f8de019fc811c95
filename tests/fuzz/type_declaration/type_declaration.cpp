// Any typed data type declaration either gives a type and no message, or a message and no type, and never throws.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "desktop/workbench/iec_editor/declarations/model/type_declaration.h"
#include "tests/support/iec/program_builder.h"

namespace velmora::test {
namespace {

// An array up to the model's limit is legal and holds an initial value per element, gigabytes at the top; the limit
// itself is tested apart. Numbers of two figures at most, after any radix, keep every accepted array small.
bool SmallNumbers(std::string_view text) {
    std::size_t figures = 0;
    bool inNumber = false;
    for (const char c : text) {
        const bool word = std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '#';
        if (!word) {
            inNumber = false;
        } else if (!inNumber && std::isdigit(static_cast<unsigned char>(c))) {
            inNumber = true;
            figures = 1;
        } else if (inNumber && c == '#') {
            figures = 0;
        } else if (inNumber && c != '_' && ++figures > 2) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Never freed, since the model's registries may go first at exit.
    static ProgramBuilder* const program = [] {
        auto* const made = new ProgramBuilder{"Station"};
        made->AddDerived("LEVEL", "LREAL");
        made->AddArray("ROW", "INT", {{0, 9}});
        return made;
    }();
    const std::string_view text{reinterpret_cast<const char*>(data), size};
    if (!SmallNumbers(text)) return -1;
    const TTypeDeclaration result = ParseTypeDeclaration(text, &program->Program());
    if (result.Succeeded() != (result.Type() != nullptr)) std::abort();
    return 0;
}

}  // namespace velmora::test
