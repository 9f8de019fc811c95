#include "desktop/iec/compiler/codegen/case_search.h"

#include <algorithm>

namespace velmora {
namespace {

using Op = VmOpcode;

struct TInterval {
    std::int32_t low;
    std::int32_t high;
    std::int32_t branchLabel;
};

std::vector<TInterval> CollectIntervals(const TSyntaxNode& node, std::span<const std::int32_t> branchLabels) {
    std::vector<TInterval> all;
    for (std::size_t branch = 0; branch < node.branches.size(); ++branch) {
        for (const TCaseRange& range : node.branches[branch].ranges) {
            all.push_back({range.low, range.high, branchLabels[branch]});
        }
    }
    std::ranges::sort(all, {}, &TInterval::low);

    std::vector<TInterval> merged;
    for (const TInterval& next : all) {
        const bool adjoins = !merged.empty() && merged.back().branchLabel == next.branchLabel &&
                             std::int64_t{merged.back().high} + 1 == next.low;
        if (adjoins) {
            merged.back().high = next.high;
        } else {
            merged.push_back(next);
        }
    }
    return merged;
}

struct TSearch {
    TCodeWriter& out;
    TOperand selector;
    std::int32_t defaultLabel;

    void Compare(std::int32_t bound) const { out.Emit(NewCmp(selector, MakeDintOperand(bound))); }

    // Tests the middle interval. The lower half is never the longer one.
    void Emit(std::span<const TInterval> intervals) const {
        const std::size_t middle = (intervals.size() - 1) / 2;
        const std::span<const TInterval> lower = intervals.first(middle);
        const std::span<const TInterval> upper = intervals.subspan(middle + 1);
        const std::int32_t lowerLabel = out.NewLabel();
        const std::int32_t upperLabel = out.NewLabel();

        if (upper.empty()) return EmitLeaf(intervals[middle]);
        if (lower.empty()) {
            EmitLowest(intervals[middle], upperLabel);
        } else {
            EmitFork(intervals[middle], lowerLabel, upperLabel);
            out.PlaceLabel(lowerLabel);
            Emit(lower);
        }
        out.PlaceLabel(upperLabel);
        Emit(upper);
    }

    void EmitLeaf(const TInterval& interval) const {
        Compare(interval.low);
        if (interval.low < interval.high) {
            out.EmitJump(Op::JmpLt, defaultLabel);
            Compare(interval.high);
        }
        Conclude(interval, Op::JmpLe);
    }

    void EmitLowest(const TInterval& interval, std::int32_t upperLabel) const {
        Compare(interval.high);
        out.EmitJump(Op::JmpGt, upperLabel);
        if (interval.low < interval.high) Compare(interval.low);
        Conclude(interval, Op::JmpGe);
    }

    void EmitFork(const TInterval& interval, std::int32_t lowerLabel, std::int32_t upperLabel) const {
        Compare(interval.low);
        out.EmitJump(Op::JmpLt, lowerLabel);
        if (interval.low < interval.high) Compare(interval.high);
        out.EmitJump(Op::JmpGt, upperLabel);
        if (interval.low == interval.high) return Conclude(interval, Op::JmpEq);
        out.EmitJump(Op::Jmp, interval.branchLabel);
    }

    // `inside` is the jump that accepts the last comparison with a bound of a true range.
    void Conclude(const TInterval& interval, Op inside) const {
        out.EmitJump(interval.low == interval.high ? Op::JmpEq : inside, interval.branchLabel);
        out.EmitJump(Op::Jmp, defaultLabel);
    }
};

}  // namespace

void EmitCaseSearch(TCodeWriter& out, const TSyntaxNode& node, const TOperand& selector,
                    std::span<const std::int32_t> branchLabels, std::int32_t defaultLabel) {
    const std::vector<TInterval> intervals = CollectIntervals(node, branchLabels);
    if (intervals.empty()) FailGeneration("Internal Error. CASE has no condition intervals");
    TSearch{out, selector, defaultLabel}.Emit(intervals);
}

}  // namespace velmora
