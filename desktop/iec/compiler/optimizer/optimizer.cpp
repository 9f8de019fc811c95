#include "desktop/iec/compiler/optimizer/optimizer.h"

#include <algorithm>

#include "desktop/iec/compiler/codegen/clean_up.h"
#include "desktop/iec/compiler/optimizer/common_expressions.h"
#include "desktop/iec/compiler/optimizer/loop_invariants.h"
#include "platform/base/exception.h"
#include "runtime/plcvm/lib/image/function_ids.h"

namespace velmora {
namespace {

bool ReadsLastError(const TCommand& command) {
    const auto target = command.src1.value.Get<VmCallTarget>();
    if (command.opcode != VmOpcode::Call || target.kind.Type() != VmCallType::Host) return false;
    const VmHostFunctionId id{target.number};
    return id == VmHostFunctionId::GetLastError || id == VmHostFunctionId::GetLastErrorParams ||
           id == VmHostFunctionId::ClearLastError;
}

// Such a program can tell when, and how often, a command that fails is run.
bool WatchesErrors(const TCompiler& compiler) {
    return std::ranges::any_of(compiler.units,
                               [](const auto& unit) { return std::ranges::any_of(unit->code, ReadsLastError); });
}

void DeleteUnreachableCode(TUnitScope scope) {
    TControlGraph graph{scope.unit.code};
    graph.DeleteUnreachableCode();
    scope.unit.code = graph.Flatten();
    scope.compiler.observer.ShowCode(scope.unit.name + ": Unused Code Parts Deleted", scope.unit.code);
}

// True if there may be more to do.
bool RunDataFlowPasses(TUnitScope scope) {
    const TCompiler& compiler = scope.compiler;
    TControlGraph graph{scope.unit.code};
    compiler.observer.ShowControlGraph(scope.unit.name + ": Control Graph Before Optimization", graph);

    bool changed = false;
    if (!WatchesErrors(compiler)) {
        TEffects effects{scope};
        if (compiler.params.Has(cpCommonExpressions)) changed |= RemoveCommonExpressions(scope, graph, effects);
        if (compiler.params.Has(cpLoopsOptimize)) changed |= OptimizeLoops(scope, graph, effects);
    }
    scope.unit.code = graph.Flatten();
    if (!CleanUpUnitCode(scope.unit.code)) throw Exception{"Optimization of " + scope.unit.name + " failed"};
    compiler.observer.ShowCode(scope.unit.name + ": Code After Optimization", scope.unit.code);
    return changed;
}

}  // namespace

void OptimizeUnit(TUnitScope scope) {
    const TCompilerParams& params = scope.compiler.params;
    const bool analyses = params.Has(cpCommonExpressions) || params.Has(cpLoopsOptimize);
    do {
        scope.compiler.observer.ShowCode(scope.unit.name + ": Code Before Optimization", scope.unit.code);
        if (params.Has(cpPackGraph)) DeleteUnreachableCode(scope);
    } while (analyses && RunDataFlowPasses(scope));
}

}  // namespace velmora
