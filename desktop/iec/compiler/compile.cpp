#include "desktop/iec/compiler/compile.h"

#include "desktop/iec/compiler/image/image_writer.h"
#include "desktop/iec/compiler/pipeline/back_end.h"
#include "desktop/iec/compiler/pipeline/declarations.h"
#include "desktop/iec/compiler/pipeline/unit_body.h"
#include "desktop/iec/compiler/tree/syntax_node.h"

namespace velmora {
namespace {

bool cancelRequested = false;

// The arrays of the program's templates have IDs while this lives.
class DebugArrays {
public:
    explicit DebugArrays(TProgram& program) : program_{program} { program_.BuildDebugArrays(); }
    ~DebugArrays() { program_.ClearDebugArrays(); }
    DebugArrays(const DebugArrays&) = delete;
    DebugArrays& operator=(const DebugArrays&) = delete;

private:
    TProgram& program_;
};

bool CompileBodies(TCompiler& compiler, TUnitClass unitClass) {
    bool ok = true;
    for (const auto& unit : compiler.units) {
        if (!unit->IsLibraryUnit() && unit->unitClass == unitClass) ok &= CompileUnitBody({compiler, *unit});
    }
    compiler.checkCancel();
    return ok;
}

bool Compile(TProgram& program, TCompileMode mode, Bytes& image, const TCompileEvents& events) {
    TCompileObserver nobody;
    TCompiler compiler{program, events.observer ? *events.observer : nobody};
    compiler.checkCancel = [&events] {
        if (events.onProcessMessages) events.onProcessMessages();
        if (cancelRequested) throw ECompileCancelled{};
    };

    if (!CheckDeclarations(program, events)) return false;
    compiler.checkCancel();
    if (!compiler.types.BuildTypeTable(program)) return false;
    const DebugArrays arrays{program};
    if (!DeclareUnits(compiler)) return false;
    compiler.checkCancel();
    for (const TUnitClass unitClass : {ucFunction, ucBlock, ucProgram}) {
        if (!CompileBodies(compiler, unitClass)) return false;
    }
    if (mode == TCompileMode::CheckOnly) return true;

    if (!GenerateProgram(compiler)) return false;
    image = WriteSicImage(compiler);
    if (mode == TCompileMode::Runtime) TrimSicImage(image);
    return true;
}

}  // namespace

TCompileResult CompileUnit(TProgram* program, TCompileMode mode, Bytes& image, const TCompileEvents& events) {
    if (program == nullptr) return TCompileResult::Success;
    cancelRequested = false;
    ResetAutoVarCounter();
    ResetLoopVarCounter();
    ResetNodeIds();
    ClearCompilerMessages();
    try {
        if (Compile(*program, mode, image, events)) return TCompileResult::Success;
    } catch (const ECompileCancelled&) {
        if (!HasCompilerErrors()) return TCompileResult::Cancelled;
    } catch (const std::exception& error) {
        if (*error.what() != '\0') AddErrorMessage(error.what());
    }
    if (!HasCompilerErrors()) AddErrorMessage("Не удалось скомпилировать программу"_cp);
    return TCompileResult::Failure;
}

TCompileResult CheckUnitSyntax(TProgram* program, const TCompileEvents& events) {
    Bytes unused;
    return CompileUnit(program, TCompileMode::CheckOnly, unused, events);
}

TCompileResult CompileUnitForDebug(TProgram* program, Bytes& image, const TCompileEvents& events) {
    return CompileUnit(program, TCompileMode::Debug, image, events);
}

TCompileResult CompileUnitForRuntime(TProgram* program, Bytes& image, const TCompileEvents& events) {
    return CompileUnit(program, TCompileMode::Runtime, image, events);
}

void SetCompileCancel(bool cancel) {
    cancelRequested = cancel;
}

}  // namespace velmora
