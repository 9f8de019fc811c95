#include "runtime/plcvm/lib/interpreter/interpreter.h"

#include "runtime/plcvm/lib/interpreter/apply.h"
#include "runtime/plcvm/lib/interpreter/call_commands.h"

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

// What every command touches. A handler moves on to the next instruction, or gives false to leave the interpreter.
// All is inlined into Interpret and the object's address never escapes, so its fields stay in registers whatever the
// store to a cell may alias.
class Processor {
public:
    using Command = bool (*)(BoundMachine&, Operands);

    Processor(BoundMachine& machine, std::int64_t budget)
        : machine_{machine},
          image_{machine.image},
          current_{&machine.instructions[machine.run.cp]},
          budget_{budget},
          comparison_{machine.run.fr} {
        machine.run.counter += budget;
        FollowLocalSegment();
    }

    // Gives whether another command may follow the one just done.
    bool CountCommand() { return --budget_ != 0; }

    bool OperandsResolve() const { return current_->localsNeeded <= localCount_; }
    void* HandlerCode() const { return const_cast<void*>(current_->handler); }

    // A constant at each entry, so the compiler drops the test of it.
    void ExpectLocals(bool expected) { withLocals_ = expected; }

    template <auto kFunction>
    bool Compute() {
        if (const Fault fault = Store(ApplyTo(kFunction, Src1(), Src2()), Dst())) [[unlikely]] {
            Note(fault);
        }
        return Skip();
    }

    template <auto kFunction>
    bool SetComparison() {
        comparison_ = ApplyTo(kFunction, Src1(), Src2());
        return Skip();
    }

    bool Skip() {
        ++current_;
        return true;
    }

    bool Move() {
        Dst().CopyValue(Src1());
        return Skip();
    }

    bool ArrayGet() {
        const auto index = Src2().Get<Dint>();
        if (const VmCell* element = Element(Src1(), index)) [[likely]] {
            Dst().CopyValue(*element);
        } else {
            Note({VmErrorCode::ArrayIndex, index});
            Dst().ClearValue();
        }
        return Skip();
    }

    bool ArrayPut() {
        const auto index = Src1().Get<Dint>();
        if (VmCell* element = Element(Dst(), index)) [[likely]] {
            element->CopyValue(Src2());
        } else {
            Note({VmErrorCode::ArrayIndex, index});
        }
        return Skip();
    }

    bool Test(Condition condition) {
        Dst().Set(Meets(condition));
        return Skip();
    }

    bool JumpIf(bool taken) { return taken ? JumpTo(current_->target) : Skip(); }
    bool JumpOn(Condition condition) { return JumpIf(Meets(condition)); }
    bool JumpIfOperandIs(bool value) { return JumpIf(Src1().Get<Bool>() == value); }

    template <Command kCommand>
    bool Perform() {
        return Run<kCommand>() ? Skip() : Stop(VmStopReason::CriticalError);
    }

    // A command whose work grows with the data may take commands off the budget for it.
    template <Command kCommand>
    bool PerformBulk() {
        machine_.run.budget = budget_;
        const bool done = Run<kCommand>();
        budget_ = machine_.run.budget;
        return done ? Skip() : Stop(VmStopReason::CriticalError);
    }

    // Most calls move single values through the param stack. These do it at once when nothing can go wrong, and
    // leave anything else to the commands themselves.
    bool PushConstant() {
        if (machine_.run.psp >= machine_.paramStack.size()) [[unlikely]]
            return Perform<PushConst>();
        Push(machine_, VmCellState::Value, Src1());
        return Skip();
    }

    // A variable the decoder named is only looked at for its class.
    bool PushVariable() {
        Registers& run = machine_.run;
        if (!SingleResolves() || run.psp >= machine_.paramStack.size() ||
            SingleDescriptor().Class() != TTypeClass::tcBasic) [[unlikely]] {
            return PerformBulk<PushVars>();
        }
        Push(machine_, VmCellState::Value, Single());
        return Skip();
    }

    bool PopVariable() {
        Registers& run = machine_.run;
        if (!SingleResolves() || run.psp == 0 || machine_.paramStack.data()[run.psp - 1].state != VmCellState::Value)
            [[unlikely]] {
            return PerformBulk<PopVars>();
        }
        Single().CopyValue(machine_.paramStack.data()[--run.psp]);
        return Skip();
    }

    bool SetSegment() {
        Registers& run = machine_.run;
        const std::span<VmCell> holder = machine_.Addressed(Src1().Get<std::int32_t>()).cells;
        if (run.csp >= machine_.callStack.size() || holder.empty()) [[unlikely]]
            return EnterFully();
        const std::uint32_t number =
            holder.data()[kVmSegmentBaseVar].Get<std::uint32_t>() + Src2().Get<std::uint32_t>();
        if (number >= machine_.segmentCount) [[unlikely]]
            return EnterFully();
        machine_.callStack.data()[run.csp++].segment = run.ds;
        run.ds = number;
        machine_.local = machine_.segments.data() + number;
        FollowLocalSegment();
        return Skip();
    }

    // SET_DS when something goes wrong, which the command raises.
    bool EnterFully() {
        if (!Run<EnterSegment>()) return Stop(VmStopReason::CriticalError);
        FollowLocalSegment();
        return Skip();
    }

    // Calls of blocks and functions of the program, and their returns, the same way.
    bool CallCode() {
        const std::uint32_t address = current_->target;
        Registers& run = machine_.run;
        if (address == kNoTarget || run.csp == 0) [[unlikely]]
            return Transfer<CallCommand>();
        machine_.callStack.data()[run.csp - 1].returnAddress = current_->address + 1;
        return JumpWithin(address);
    }

    bool ReturnFromCode() {
        Registers& run = machine_.run;
        if (run.csp == 0) [[unlikely]]
            return Transfer<Return>();
        const VmCallStackEntry entry = machine_.callStack.data()[run.csp - 1];
        if (entry.returnAddress >= machine_.code.size() || entry.segment >= machine_.segmentCount) [[unlikely]] {
            return Transfer<Return>();
        }
        --run.csp;
        machine_.RestoreSegment(entry.segment);
        FollowLocalSegment();
        return JumpWithin(entry.returnAddress);
    }

    // A call of a library function may take commands off the budget for its work, as a bulk command does.
    template <Command kCommand>
    bool Transfer() {
        machine_.run.budget = budget_;
        const bool done = Run<kCommand>();
        budget_ = machine_.run.budget;
        if (!done) return Stop(VmStopReason::CriticalError);
        FollowLocalSegment();
        return JumpTo(machine_.run.cp);
    }

    template <auto kRaise>
    bool Refuse() {
        PublishAddress();
        kRaise(machine_);
        return Stop(VmStopReason::CriticalError);
    }

    bool Pause(VmStopReason reason) {
        PublishAddress();
        return Stop(reason);
    }

    void Finish() {
        machine_.run.counter -= budget_;
        machine_.run.fr = comparison_;
    }

private:
    std::uint32_t LocalOffset() const { return withLocals_ ? localOffset_ : 0; }

    VmCell& Cell(Operand operand) const {
        return *reinterpret_cast<VmCell*>(image_ + ((LocalOffset() & operand.localMask) + operand.offset));
    }
    VmCell& Src1() const { return Cell(current_->src1); }
    VmCell& Src2() const { return Cell(current_->src2); }
    VmCell& Dst() const { return Cell(current_->dst); }

    VmCell* Element(const VmCell& array, std::int32_t index) const {
        const std::uint32_t base = current_->target;
        if (base == 0) return FindElement(machine_, array, index);
        const auto offset = static_cast<std::uint32_t>(array.Get<VmAddress>().index);
        return FindElement(machine_, reinterpret_cast<const VmCell*>(image_ + base)->Get<std::uint32_t>() + offset,
                           index);
    }

    // The one variable of a push or pop, when the decoder named it.
    bool SingleResolves() const { return current_->singleNeeds <= localCount_; }
    VmCell& Single() const {
        const Operand variable = current_->dst;
        return *reinterpret_cast<VmCell*>(image_ + ((localOffset_ & variable.localMask) + variable.offset));
    }
    const VmVarDescriptor& SingleDescriptor() const {
        const Segment& segment = current_->dst.localMask != 0 ? *machine_.local : *machine_.global;
        return segment.vars.data()[current_->target];
    }

    bool Meets(Condition condition) const { return (condition & Only(comparison_)) != 0; }

    void FollowLocalSegment() {
        localOffset_ = machine_.local->cellsOffset;
        localCount_ = static_cast<std::uint32_t>(machine_.local->cells.size());
    }

    void PublishAddress() { machine_.run.cp = current_->address; }

    void Note(Fault fault) {
        PublishAddress();
        RaiseValueFault(machine_, fault);
    }

    template <Command kCommand>
    bool Run() {
        PublishAddress();
        return kCommand(machine_, {image_, LocalOffset(), *current_});
    }

    bool JumpWithin(std::uint32_t address) {
        current_ = machine_.instructions.data() + address;
        return true;
    }

    bool JumpTo(std::uint32_t address) {
        if (address < machine_.code.size()) [[likely]] {
            current_ = machine_.instructions.data() + address;
            return true;
        }
        --budget_;  // the jump itself is done
        machine_.run.cp = address;
        return false;
    }

    bool Stop(VmStopReason reason) {
        machine_.run.stopReason = reason;
        return false;
    }

    BoundMachine& machine_;
    std::byte* image_;
    const Instruction* current_;
    std::int64_t budget_;
    VmComparison comparison_;
    std::uint32_t localOffset_ = 0;
    std::uint32_t localCount_ = 0;
    bool withLocals_ = false;
};

}  // namespace

namespace {

const void* const* handlers = nullptr;

}  // namespace

const void* HandlerAt(std::uint32_t entry) {
    static const void* const* const all = [] {
        BoundMachine none;
        Interpret(none, 0);
        return handlers;
    }();
    return all[entry];
}

// Every handler ends in a jump of its own to the next, which is predicted far better than one shared switch. An
// instruction holds the address of its handler, so that the jump needs no table.
[[gnu::flatten]] void Interpret(BoundMachine& machine, std::int64_t budget) {
    // clang-format off
#define VELMORA_LABELS(name, ...) &&name, &&name##WithLocals,
    static const void* const kHandlers[] = {VELMORA_ALL_OPCODES(VELMORA_LABELS) VELMORA_LABELS(UnknownCommand)
                                            VELMORA_LABELS(Breakpoint) &&Pause};
    static_assert(std::size(kHandlers) == EntryOf(Handler::EndOfCode) + 1);
    if (budget == 0) {  // asked for the handlers
        handlers = kHandlers;
        return;
    }

#define VELMORA_EXECUTE(withLocals, ...)                             \
    processor.ExpectLocals(withLocals);                              \
    if (!processor.__VA_ARGS__) [[unlikely]] goto Leave;             \
    if (!processor.CountCommand()) [[unlikely]] goto Pause;          \
    goto* processor.HandlerCode();
#define VELMORA_HANDLE(name, ...)                                    \
    name:                                                            \
    VELMORA_EXECUTE(false, __VA_ARGS__)                              \
    name##WithLocals:                                                \
    if (!processor.OperandsResolve()) [[unlikely]] goto BadOperand;  \
    VELMORA_EXECUTE(true, __VA_ARGS__)
#define VELMORA_COMPUTE(name, ...) VELMORA_HANDLE(name, Compute<&__VA_ARGS__>())
#define VELMORA_COMPARE(name, ...) VELMORA_HANDLE(name, SetComparison<&__VA_ARGS__>())

    Processor processor{machine, budget};
    goto* processor.HandlerCode();
    VELMORA_VALUE_OPCODES(VELMORA_COMPUTE)
    VELMORA_COMPARE_OPCODES(VELMORA_COMPARE)
    VELMORA_MACHINE_OPCODES(VELMORA_HANDLE)
    VELMORA_HANDLE(UnknownCommand, Refuse<RaiseUnknownCommand>())
    VELMORA_HANDLE(Breakpoint, Pause(VmStopReason::Breakpoint))
BadOperand:
    VELMORA_EXECUTE(false, Refuse<RaiseBadOperand>())
Pause:
    processor.Pause(VmStopReason::None);
Leave:
    processor.Finish();
    // clang-format on
}

}  // namespace velmora::vm
