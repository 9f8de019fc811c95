// Any stored diagram gives either messages and no image, or an image that the virtual machine's verifier accepts.
#include <cstdint>
#include <cstdlib>

#include "desktop/iec/compiler/fbd/fbd_language.h"
#include "desktop/iec/model/language/messages.h"
#include "tests/support/iec/program_builder.h"
#include "tests/support/iec/running_program.h"

namespace velmora::test {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Never freed, since the model's registries may go first at exit.
    static ProgramBuilder* const program = [] {
        RegisterFbdLanguage();
        auto* const made = new ProgramBuilder{"Station"};
        UnitBuilder main = made->Main();
        for (const char* name : {"inflow", "setpoint", "outflow", "level", "sp", "delivery", "change"}) {
            main.Var(name, "LREAL");
        }
        main.Var("pump", "BOOL").Var("a", "INT").Var("b", "INT").Var("sum", "INT").Var("timer", "TON");
        main.Const("kGain", "LREAL", "0.05").Const("LIMIT", "INT", "40");
        return made;
    }();
    program->Main().Diagram({reinterpret_cast<const char*>(data), size});
    Bytes image;
    if (CompileUnitForDebug(&program->Program(), image) != TCompileResult::Success) {
        if (!HasCompilerErrors() || !image.empty()) std::abort();
        return 0;
    }
    const RunningProgram verified{std::move(image)};
    return 0;
}

}  // namespace velmora::test
