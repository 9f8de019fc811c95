#include "desktop/iec/compiler/optimizer/common_expressions.h"

#include <map>
#include <tuple>
#include <unordered_set>

#include "desktop/iec/compiler/codegen/generator.h"
#include "desktop/iec/compiler/commands/instruction_set.h"
#include "desktop/iec/compiler/optimizer/data_flow.h"

namespace velmora {
namespace {

// The opcode fixes the operands' types, so constants match by their bits.
auto KeyOf(const TCommand& command) {
    return std::tuple{command.opcode, command.src1.kind, command.src1.value.Get<std::uint64_t>(), command.src2.kind,
                      command.src2.value.Get<std::uint64_t>()};
}
using TExpressionKey = decltype(KeyOf(TCommand{}));
using TLocationSet = std::unordered_set<TLocation>;

bool ReadsAny(const TCommand& expression, const TLocationSet& locations) {
    const auto among = [&](const TOperand& source) { return source.IsVar() && locations.contains(LocationOf(source)); };
    return among(expression.src1) || among(expression.src2);
}

class TEnableExpressions {
public:
    TEnableExpressions(TUnitScope scope, TControlGraph& graph, TEffects& effects)
        : scope_{scope}, graph_{graph}, effects_{effects}, written_(graph.Count()) {}

    bool RemoveDoubles() {
        for (const int node : graph_.Order()) FindRepeaters(node);
        for (const int node : graph_.Order()) FindProviders(node);
        const TDataFlow flow = Compute();
        scope_.compiler.observer.ShowDataFlow("Enabled Expressions", graph_, flow);

        for (const auto& [key, candidates] : byKey_) {
            for (const TCommandPlace repeater : candidates.repeaters) {
                const TBitSet& available = flow.nodes[repeater.node].in;
                const auto bit = std::ranges::find_if(candidates.bits, [&](int each) { return available.Has(each); });
                if (bit != candidates.bits.end()) Replace(repeater, providers_[*bit]);
            }
        }
        KeepProvidedValues();
        return !keepers_.empty();
    }

private:
    struct TCandidates {
        std::vector<TCommandPlace> repeaters;  // whose operands are as at the entry of their node
        std::vector<int> bits;                 // of the providers, whose operands stay to the end of theirs
    };

    void NoteWrites(const TCommand& command, TLocationSet& written) {
        for (const TLocation location : effects_.Of(command).writes) written.insert(location);
    }

    void FindRepeaters(int node) {
        for (const TCommandPlace place : graph_.Places({node})) {
            const TCommand& command = graph_[place];
            if (IsExpressionCommand(command.opcode) && !ReadsAny(command, written_[node])) {
                byKey_[KeyOf(command)].repeaters.push_back(place);
            }
            NoteWrites(command, written_[node]);
        }
    }

    // Only what another node repeats gets a bit, which keeps the sets small.
    void FindProviders(int node) {
        TLocationSet writtenLater;
        for (int index = static_cast<int>(graph_[node].commands.size()) - 1; index >= 0; --index) {
            const TCommand& command = graph_[node].commands[index];
            NoteWrites(command, writtenLater);
            const auto found = byKey_.find(KeyOf(command));
            if (found == byKey_.end() || ReadsAny(command, writtenLater)) continue;
            const auto elsewhere = [node](TCommandPlace repeater) { return repeater.node != node; };
            if (std::ranges::none_of(found->second.repeaters, elsewhere)) continue;
            found->second.bits.push_back(static_cast<int>(providers_.size()));
            providers_.push_back({node, index});
        }
    }

    TDataFlow Compute() const {
        TDataFlow flow{graph_, providers_};
        std::unordered_map<TLocation, TBitSet> readers;
        for (std::size_t bit = 0; bit < providers_.size(); ++bit) {
            flow.nodes[providers_[bit].node].gen.Include(bit);
            const TCommand& command = graph_[providers_[bit]];
            for (const TOperand& source : {command.src1, command.src2}) {
                if (source.IsVar())
                    readers.try_emplace(LocationOf(source), providers_.size()).first->second.Include(bit);
            }
        }
        for (const int node : graph_.Order()) {
            for (const TLocation location : written_[node]) {
                if (const auto found = readers.find(location); found != readers.end()) {
                    flow.nodes[node].kill.Unite(found->second);
                }
            }
        }
        flow.Solve(graph_, TFlowPaths::Every);
        return flow;
    }

    TOperand AddKeeper() const {
        TDataSegment& segment = scope_.OwnSegment();
        const int index = AddAutoVar(segment, scope_.unit.IsProgram() ? vcGlobal : vcLocal);
        segment[index].typeNo = kDintType;
        segment[index].typeClass = tcBasic;
        return MakeVarOperand(scope_.OwnSelector(), index);
    }

    void Replace(TCommandPlace repeater, TCommandPlace provider) {
        if (!keepers_.contains(provider)) {
            if (scope_.OwnSegment().Count() >= kMaxSegmentVars) return;
            keepers_.emplace(provider, AddKeeper());
        }
        TCommand& command = graph_[repeater];
        TCommand copy = NewMov(command.dst, keepers_.at(provider).As(command.dst.typeNo));
        copy.label = command.label;
        copy.sourcePos = command.sourcePos;
        command = copy;
    }

    // From the last to the first, since an insertion shifts the commands after it.
    void KeepProvidedValues() {
        for (auto entry = keepers_.rbegin(); entry != keepers_.rend(); ++entry) {
            const auto& [place, keeper] = *entry;
            TCommand& provider = graph_[place];
            TCommand copy = NewMov(provider.dst, keeper.As(provider.dst.typeNo));
            copy.sourcePos = provider.sourcePos;
            provider.dst = copy.src1;
            TCommandList& commands = graph_[place.node].commands;
            commands.insert(commands.begin() + place.index + 1, copy);
        }
    }

    TUnitScope scope_;
    TControlGraph& graph_;
    TEffects& effects_;
    std::vector<TLocationSet> written_;  // by node
    std::map<TExpressionKey, TCandidates> byKey_;
    std::vector<TCommandPlace> providers_;
    std::map<TCommandPlace, TOperand> keepers_;  // by provider
};

}  // namespace

bool RemoveCommonExpressions(TUnitScope scope, TControlGraph& graph, TEffects& effects) {
    TCompileObserver& observer = scope.compiler.observer;
    bool changed = false;
    // Every iteration is listed before and after, the last one that finds nothing more too.
    for (bool replaced = true; replaced;) {
        observer.ShowCode("Code Before Delete Double Expressions", graph.Flatten());
        replaced = TEnableExpressions{scope, graph, effects}.RemoveDoubles();
        changed |= replaced;
        observer.ShowCode("Code After Delete Double Expressions", graph.Flatten());
    }
    observer.ShowCode("Code After Remove Common Expressions", graph.Flatten());
    return changed;
}

}  // namespace velmora
