#include "runtime/plcvm/lib/interpreter/interpreter.h"

#include "runtime/plcvm/lib/interpreter/apply.h"
#include "runtime/plcvm/lib/interpreter/commands.h"

#define VELMORA_INLINE [[gnu::always_inline]]

namespace velmora::vm {
namespace {

// A condition is the set of comparisons that meet it.
using Condition = unsigned;

constexpr Condition Only(VmComparison comparison) {
    return 1U << Underlying(comparison);
}

constexpr Condition kEqual = Only(VmComparison::Equal);
constexpr Condition kLess = Only(VmComparison::Less);
constexpr Condition kGreater = Only(VmComparison::Greater);
constexpr Condition kNotEqual = kLess | kGreater;
constexpr Condition kNotLess = kEqual | kGreater;
constexpr Condition kNotGreater = kEqual | kLess;

// What every command touches. Each handler gives the handler to go on with. All is inlined into Interpret and the
// object's address is never taken, so its fields stay in the processor's registers whatever a cell's store aliases.
class Processor {
public:
    using Command = bool (*)(BoundMachine&, const Operands&);

    VELMORA_INLINE Processor(BoundMachine& machine, std::int64_t budget)
        : machine_{machine},
          image_{machine.image},
          current_{&machine.instructions[machine.run.cp]},
          budget_{budget},
          comparison_{machine.run.fr} {
        machine.run.counter += budget;
        FollowLocalSegment();
    }

    VELMORA_INLINE Handler Fetch() const {
        if (current_->localsNeeded > localCount_) [[unlikely]] {
            return Handler::BadOperand;
        }
        return current_->handler;
    }

    template <auto kFunction>
    VELMORA_INLINE Handler Compute() {
        if (const Fault fault = Store(ApplyTo(kFunction, Src1(), Src2()), Dst())) [[unlikely]] {
            Note(fault);
        }
        return Skip();
    }

    template <auto kFunction>
    VELMORA_INLINE Handler SetComparison() {
        comparison_ = ApplyTo(kFunction, Src1(), Src2());
        return Skip();
    }

    VELMORA_INLINE Handler Skip() { return GoOnAt(current_ + 1); }

    VELMORA_INLINE Handler Move() {
        Dst().CopyValue(Src1());
        return Skip();
    }

    VELMORA_INLINE Handler ArrayGet() {
        const auto index = Src2().Get<Dint>();
        if (const VmCell* element = FindElement(machine_, Src1(), index)) [[likely]] {
            Dst().CopyValue(*element);
        } else {
            Note({VmErrorCode::ArrayIndex, index});
            Dst().ClearValue();
        }
        return Skip();
    }

    VELMORA_INLINE Handler ArrayPut() {
        const auto index = Src1().Get<Dint>();
        if (VmCell* element = FindElement(machine_, Dst(), index)) [[likely]] {
            element->CopyValue(Src2());
        } else {
            Note({VmErrorCode::ArrayIndex, index});
        }
        return Skip();
    }

    VELMORA_INLINE Handler Test(Condition condition) {
        Dst().Set(Meets(condition));
        return Skip();
    }

    VELMORA_INLINE Handler JumpIf(bool taken) { return taken ? JumpTo(current_->target) : Skip(); }
    VELMORA_INLINE Handler JumpOn(Condition condition) { return JumpIf(Meets(condition)); }
    VELMORA_INLINE Handler JumpIfOperandIs(bool value) { return JumpIf(Src1().Get<Bool>() == value); }

    template <Command kCommand>
    VELMORA_INLINE Handler Perform() {
        return Run<kCommand>() ? Skip() : Stop(VmStopReason::CriticalError);
    }

    VELMORA_INLINE Handler SetSegment() {
        if (!Run<EnterSegment>()) return Stop(VmStopReason::CriticalError);
        FollowLocalSegment();
        return Skip();
    }

    template <Command kCommand>
    VELMORA_INLINE Handler Transfer() {
        if (!Run<kCommand>()) return Stop(VmStopReason::CriticalError);
        FollowLocalSegment();
        return JumpTo(machine_.run.cp);
    }

    template <auto kRaise>
    VELMORA_INLINE Handler Refuse() {
        PublishAddress();
        kRaise(machine_);
        return Stop(VmStopReason::CriticalError);
    }

    VELMORA_INLINE Handler Pause(VmStopReason reason) {
        PublishAddress();
        return Stop(reason);
    }

    VELMORA_INLINE void Finish() {
        machine_.run.counter -= budget_;
        machine_.run.fr = comparison_;
    }

private:
    VELMORA_INLINE VmCell& Cell(Operand operand) const {
        return *reinterpret_cast<VmCell*>(image_ + (operand.offset + (localOffset_ & operand.localMask)));
    }
    VELMORA_INLINE VmCell& Src1() const { return Cell(current_->src1); }
    VELMORA_INLINE VmCell& Src2() const { return Cell(current_->src2); }
    VELMORA_INLINE VmCell& Dst() const { return Cell(current_->dst); }

    VELMORA_INLINE bool Meets(Condition condition) const { return (condition & Only(comparison_)) != 0; }

    VELMORA_INLINE void FollowLocalSegment() {
        localOffset_ = machine_.local->cellsOffset;
        localCount_ = static_cast<std::uint32_t>(machine_.local->cells.size());
    }

    VELMORA_INLINE void PublishAddress() { machine_.run.cp = current_->address; }

    VELMORA_INLINE void Note(Fault fault) {
        PublishAddress();
        RaiseValueFault(machine_, fault);
    }

    template <Command kCommand>
    VELMORA_INLINE bool Run() {
        PublishAddress();
        return kCommand(machine_, {Src1(), Src2(), Dst()});
    }

    // This and JumpTo count the current command as done.
    VELMORA_INLINE Handler GoOnAt(const Instruction* next) {
        current_ = next;
        if (--budget_ == 0) [[unlikely]] {
            return Handler::Pause;
        }
        return Fetch();
    }

    VELMORA_INLINE Handler JumpTo(std::uint32_t address) {
        if (address < machine_.code.size()) [[likely]] {
            return GoOnAt(machine_.instructions.data() + address);
        }
        --budget_;
        machine_.run.cp = address;
        return Handler::Leave;
    }

    VELMORA_INLINE Handler Stop(VmStopReason reason) {
        machine_.run.stopReason = reason;
        return Handler::Leave;
    }

    BoundMachine& machine_;
    std::byte* image_;
    const Instruction* current_;
    std::int64_t budget_;
    VmComparison comparison_;
    std::uint32_t localOffset_ = 0;
    std::uint32_t localCount_ = 0;
};

}  // namespace

// Every handler ends in a jump of its own to the next, which the processor predicts far better than one shared switch.
void Interpret(BoundMachine& machine, std::int64_t budget) {
    // clang-format off
#define VELMORA_LABEL(name, ...) &&name,
    static const void* const kLabels[] = {
        VELMORA_ALL_OPCODES(VELMORA_LABEL) &&UnknownCommand, &&BadOperand, &&Breakpoint, &&Pause, &&Leave};
    static_assert(std::size(kLabels) == Underlying(Handler::Leave) + 1);

#define VELMORA_HANDLE(name, ...) name: goto* kLabels[Underlying(processor.__VA_ARGS__)];
#define VELMORA_COMPUTE(name, ...) VELMORA_HANDLE(name, Compute<&__VA_ARGS__>())
#define VELMORA_COMPARE(name, ...) VELMORA_HANDLE(name, SetComparison<&__VA_ARGS__>())
    Processor processor{machine, budget};
    goto* kLabels[Underlying(processor.Fetch())];

    VELMORA_VALUE_OPCODES(VELMORA_COMPUTE)
    VELMORA_COMPARE_OPCODES(VELMORA_COMPARE)
    VELMORA_MACHINE_OPCODES(VELMORA_HANDLE)
    VELMORA_HANDLE(UnknownCommand, Refuse<RaiseUnknownCommand>())
    VELMORA_HANDLE(BadOperand, Refuse<RaiseBadOperand>())
    VELMORA_HANDLE(Breakpoint, Pause(VmStopReason::Breakpoint))
    VELMORA_HANDLE(Pause, Pause(VmStopReason::None))
Leave:
    processor.Finish();
    // clang-format on
}

}  // namespace velmora::vm
