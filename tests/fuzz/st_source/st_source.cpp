// Any statements give either an error and no image, or an image that the virtual machine's verifier accepts.
#include <cstdint>
#include <cstdlib>

#include "desktop/iec/model/language/messages.h"
#include "tests/support/iec/assorted_program.h"
#include "tests/support/iec/running_program.h"

namespace velmora::test {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Never freed, since the model's registries may go first at exit.
    static ProgramBuilder* const program = [] {
        auto* const made = new ProgramBuilder;
        DeclareAssortment(*made);
        return made;
    }();
    program->Main().Body({reinterpret_cast<const char*>(data), size});

    for (const TCompilerParams params : {kWithoutFolding, kAllOptimizations}) {
        program->Program().CompilerParams = params;
        Bytes image;
        if (CompileUnitForDebug(&program->Program(), image) != TCompileResult::Success) {
            if (!HasCompilerErrors() || !image.empty()) std::abort();
            break;
        }
        const RunningProgram verified{std::move(image)};
    }
    return 0;
}

}  // namespace velmora::test
