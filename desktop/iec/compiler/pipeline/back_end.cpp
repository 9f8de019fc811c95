#include "desktop/iec/compiler/pipeline/back_end.h"

#include <limits>
#include <ranges>

#include "desktop/iec/compiler/codegen/clean_up.h"
#include "desktop/iec/compiler/codegen/generator.h"
#include "desktop/iec/compiler/link/call_tree.h"
#include "desktop/iec/compiler/link/link.h"
#include "desktop/iec/compiler/link/unused_vars.h"
#include "desktop/iec/compiler/optimizer/optimizer.h"
#include "desktop/iec/compiler/pipeline/unit_body.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

constexpr std::string_view kInternalError = "Internal Error. ";
constexpr int kMaxCallDepth = kVmDefaultCallStackSize;
constexpr int kMaxVarIndex = std::numeric_limits<std::uint16_t>::max();

bool GenerateCode(TCompiler& compiler) {
    bool ok = true;
    for (const auto& unit : compiler.units) {
        const TMessageLocation location{*unit};
        ok &= GenerateUnitCode({compiler, *unit});
        compiler.observer.ShowCode(unit->name + ": Code After Code Generation", unit->code);
    }
    return ok;
}

void CheckCallDepth(const TCallTree& calls) {
    if (calls.GetDepth() <= kMaxCallDepth) return;
    throw Exception{
        Format("Глубина вызовов превышает максимально допустимый уровень (обнаружено: %d, допустимо: %d)"_cp,
               calls.GetDepth(), kMaxCallDepth)};
}

void DropUncalledUnits(TCompiler& compiler, const TCallTree& calls) {
    for (const auto& unit : compiler.units | std::views::reverse) {
        if (calls.Reaches(*unit) || unit->IsLibraryUnit()) continue;
        AddWarningMessage(unit->unitClass == ucFunction
                              ? Format("Функция %s объявлена, но нигде не используется"_cp, unit->name)
                              : Format("Функциональный блок %s объявлен, но нигде не используется"_cp, unit->name));
    }
    std::erase_if(compiler.units, [&calls](const auto& unit) { return !calls.Reaches(*unit); });
}

bool CleanUpCode(TCompiler& compiler) {
    bool ok = true;
    for (const auto& unit : compiler.units) {
        if (unit->IsLibraryUnit()) continue;
        compiler.observer.ShowCode(unit->name + ": Code Before First Optimization", unit->code);
        ReturnsToEpilogue(unit->code);
        ok &= CleanUpUnitCode(unit->code);
        compiler.observer.ShowCode(unit->name + ": Code After First Optimization", unit->code);
    }
    return ok;
}

void CheckSegmentSize(TUnitScope scope) {
    if (scope.OwnSegment().Count() - 1 <= kMaxVarIndex) return;
    throw Exception{Format("Слишком много переменных в %s (обнаружено: %d, допустимо: %d)"_cp, scope.unit.name,
                           scope.OwnSegment().Count(), kMaxVarIndex + 1)};
}

bool RunPhases(TCompiler& compiler) {
    if (!GenerateCode(compiler)) return false;

    TCompileUnitRec& program = *compiler.units.back();
    const TCallTree calls{program};
    CheckCallDepth(calls);
    DropUncalledUnits(compiler, calls);

    if (!CleanUpCode(compiler)) return false;
    RemoveUnusedVars(compiler);
    for (const auto& unit : compiler.units) {
        if (!unit->IsLibraryUnit()) OptimizeUnit({compiler, *unit});
        CheckSegmentSize({compiler, *unit});
    }

    compiler.observer.ShowCallTree("Main Calc Tree", program);
    calls.LayOutStorage(compiler);
    LinkProgram(compiler);
    return true;
}

}  // namespace

bool GenerateProgram(TCompiler& compiler) {
    try {
        return RunPhases(compiler);
    } catch (const std::exception& error) {
        const std::string text = error.what();
        AddErrorMessage(text.find(kInternalError) == std::string::npos ? std::string{kInternalError} + text : text);
        return false;
    }
}

}  // namespace velmora
