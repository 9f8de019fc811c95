#include "runtime/plcvm/lib/interpreter/interpreter.h"

#include <bit>
#include <cstddef>
#include <cstring>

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

    Processor(BoundMachine& machine, std::int64_t budget, const void* stop)
        : machine_{machine},
          image_{machine.image},
          current_{&machine.instructions[machine.run.cp]},
          comparison_{Only(machine.run.fr)},
          stackBase_{machine.paramStack.data()},
          stackEnd_{stackBase_ + machine.paramStack.size()},
          top_{stackBase_ + machine.run.psp},
          callBase_{machine.callStack.data()},
          callEnd_{callBase_ + machine.callStack.size()},
          frame_{callBase_ + machine.run.csp},
          stop_{stop} {
        machine.run.counter += budget;
        FollowLocalSegment();
        Charge(current_, budget);
    }

    // A push or pop of one local variable checks it itself, as a fault there is the command's own.
    template <Handler kHandler>
    bool OperandsResolve() const {
        if constexpr (kHandler == Handler::PushVars || kHandler == Handler::PopVars) return true;
        return current_->localsNeeded <= localSegment_;
    }
    void* HandlerCode() const { return const_cast<void*>(current_->handler); }

    // The entries that every set of local operands shares mask each operand as it runs.
    static constexpr LocalOperands kMasked = kEntriesEach;

    // A constant at each entry, so the compiler drops the tests of it.
    void ExpectLocals(LocalOperands expected) { locals_ = expected; }

    template <auto kFunction>
    bool Compute() {
        if (const Fault fault = Store(ApplyTo(kFunction, Src1(), Src2()), Dst())) [[unlikely]] {
            Note(fault);
        }
        return Skip();
    }

    template <auto kFunction>
    bool SetComparison() {
        comparison_ = Only(ApplyTo(kFunction, Src1(), Src2()));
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

    // An array operand of the command's own that counts from the global base finds the base's cell as decoded; any
    // other array operand is looked up as it runs.
    template <bool kFromGlobalBase>
    bool ArrayGet() {
        const auto index = Src2().Get<Dint>();
        const std::uint32_t number = ArrayNumberOf<kFromGlobalBase>(Low(Sources()), Low(SourceMasks()), kSrc1);
        if (VmCell * element; FindElement<kFromGlobalBase>(number, index, element)) [[likely]] {
            Dst().CopyValue(*element);
        } else {
            Note({VmErrorCode::ArrayIndex, index});
            Dst().ClearValue();
        }
        return Skip();
    }

    template <bool kFromGlobalBase>
    bool ArrayPut() {
        const auto index = Src1().Get<Dint>();
        const std::uint32_t number = ArrayNumberOf<kFromGlobalBase>(Low(DstAndTarget()), current_->dstMask, kDst);
        if (VmCell * element; FindElement<kFromGlobalBase>(number, index, element)) [[likely]] {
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

    bool JumpIf(bool taken) {
        const Instruction* next = taken ? Hop() : current_ + 1;
        Charge(next, budget_);
        current_ = next;
        return true;
    }
    bool JumpOn(Condition condition) { return JumpIf(Meets(condition)); }
    bool JumpIfOperandIs(bool value) { return JumpIf(Src1().Get<Bool>() == value); }

    template <Command kCommand>
    bool Perform() {
        return Run<kCommand>() ? Skip() : Fail();
    }

    // A command whose work grows with the data may take commands off the budget for it, and what is left of the
    // straight run is charged again.
    template <Command kCommand>
    bool PerformBulk() {
        machine_.run.budget = Left();
        const bool done = Run<kCommand>();
        const std::int64_t left = machine_.run.budget;
        if (!done) {
            budget_ = left;
            return Stop(VmStopReason::CriticalError);
        }
        Charge(current_ + 1, left - 1);
        return Skip();
    }

    // Most calls move single values through the param stack. These do it at once when nothing can go wrong, and
    // leave anything else to the commands themselves.
    bool PushConstant() {
        if (top_ >= stackEnd_) [[unlikely]]
            return Perform<PushConst>();
        PushValue(Src1());
        return Skip();
    }

    // A variable the decoder named is only looked at for its class.
    bool PushVariable() {
        if (!SingleResolves() || top_ >= stackEnd_ || SingleDescriptor().Class() != TTypeClass::tcBasic) [[unlikely]] {
            return PerformBulk<PushVars>();
        }
        PushValue(Single());
        return Skip();
    }

    bool PopVariable() {
        if (!SingleResolves() || top_ == stackBase_ || top_[-1].state != VmCellState::Value) [[unlikely]] {
            return PerformBulk<PopVars>();
        }
        --top_;
        Single().CopyValue(*top_);
        return Skip();
    }

    // Mostly the segment counts from the global base, whose cell the decoder named; a SET_DS paired with its CALL
    // always does.
    template <bool kFromGlobalBase = false>
    bool SetSegment() {
        if (frame_ >= callEnd_) [[unlikely]]
            return EnterFully();
        std::uint32_t number;
        if (kFromGlobalBase || current_->target != kNoTarget) [[likely]] {
            number =
                reinterpret_cast<const VmCell*>(image_ + current_->target)->Get<std::uint32_t>() + current_->descriptor;
        } else {
            const std::span<VmCell> holder = machine_.Addressed(Src1().Get<std::int32_t>()).cells;
            if (holder.empty()) [[unlikely]]
                return EnterFully();
            number = holder.data()[kVmSegmentBaseVar].Get<std::uint32_t>() + Src2().Get<std::uint32_t>();
        }
        if (number >= machine_.segmentCount) [[unlikely]]
            return EnterFully();
        Registers& run = machine_.run;
        frame_->segment = run.ds;
        ++frame_;
        run.ds = number;
        machine_.local = machine_.segments.data() + number;
        FollowLocalSegment();
        return Skip();
    }

    // A block's call: its SET_DS and the CALL behind it at once, unless the budget stops before the CALL.
    bool EnterAndCall() {
        if (!SetSegment<true>()) return false;
        if (budget_ < 0) [[unlikely]]
            return true;
        frame_[-1].returnAddress = current_->descriptor;
        return JumpWithin(Hop());
    }

    // SET_DS when something goes wrong, which the command raises.
    bool EnterFully() {
        if (!Run<EnterSegment>()) return Fail();
        FollowLocalSegment();
        return Skip();
    }

    // Calls of blocks and functions of the program, and their returns, the same way.
    bool CallCode() {
        if (current_->target == kNoTarget || frame_ == callBase_) [[unlikely]]
            return Transfer<CallCommand>();
        frame_[-1].returnAddress = current_->descriptor;
        return JumpWithin(Hop());
    }

    bool ReturnFromCode() {
        if (frame_ == callBase_) [[unlikely]]
            return Transfer<Return>();
        // SET_DS and CALL wrote the entry's halves apart, and each is read as written, so that the processor can
        // hand them over from its stores at once.
        const std::uint32_t returnAddress = frame_[-1].returnAddress;
        const std::uint32_t segment = frame_[-1].segment;
        if (returnAddress >= machine_.code.size() || segment >= machine_.segmentCount) [[unlikely]]
            return Transfer<Return>();
        --frame_;
        machine_.run.ds = segment;
        machine_.local = segment != 0 ? machine_.segments.data() + segment : &kNoSegment;
        FollowLocalSegment();
        return JumpWithin(machine_.instructions.data() + returnAddress);
    }

    // A call of a library function may take commands off the budget for its work, as a bulk command does.
    template <Command kCommand>
    bool Transfer() {
        machine_.run.budget = Left();
        const bool done = Run<kCommand>();
        budget_ = machine_.run.budget;
        if (!done) return Stop(VmStopReason::CriticalError);
        FollowLocalSegment();
        --budget_;  // the command is done
        const std::uint32_t address = machine_.run.cp;
        if (address >= machine_.code.size()) return false;
        return JumpWithin(machine_.instructions.data() + address);
    }

    template <auto kRaise>
    bool Refuse() {
        PublishAddress();
        kRaise(machine_);
        return Fail();
    }

    // Stops before the current command, which is not done.
    bool Pause(VmStopReason reason) {
        PublishAddress();
        budget_ = Left();
        return Stop(reason);
    }

    void Finish() {
        RemoveStop();
        PublishStack();
        machine_.run.counter -= budget_;
        machine_.run.fr = static_cast<VmComparison>(std::countr_zero(comparison_));
    }

private:
    static constexpr LocalOperands kSrc1 = 1;
    static constexpr LocalOperands kSrc2 = 2;
    static constexpr LocalOperands kDst = 4;

    std::uint32_t LocalOffset() const { return locals_ != kNoLocals ? static_cast<std::uint32_t>(localSegment_) : 0; }

    // The mask is read only by the entries that share it, as the others know which operands are local.
    VmCell& Cell(std::uint32_t offset, std::uint32_t localMask, LocalOperands operand) const {
        std::uint32_t local = 0;
        if (locals_ == kMasked) {
            local = LocalOffset() & localMask;
        } else if ((locals_ & operand) != 0) {
            local = LocalOffset();
        }
        return *reinterpret_cast<VmCell*>(image_ + (local + offset));
    }
    VmCell& Src1() const { return Cell(Low(Sources()), locals_ == kMasked ? Low(SourceMasks()) : 0, kSrc1); }
    VmCell& Src2() const { return Cell(High(Sources()), locals_ == kMasked ? High(SourceMasks()) : 0, kSrc2); }
    VmCell& Dst() const { return Cell(Low(DstAndTarget()), locals_ == kMasked ? current_->dstMask : 0, kDst); }

    // Two offsets at once, as a command's loads are what most often waits.
    std::uint64_t Sources() const { return PairAt(offsetof(Instruction, src1)); }
    std::uint64_t DstAndTarget() const { return PairAt(offsetof(Instruction, dst)); }
    std::uint64_t SourceMasks() const { return PairAt(offsetof(Instruction, src1Mask)); }
    std::uint64_t PairAt(std::size_t field) const {
        std::uint64_t pair;
        std::memcpy(&pair, reinterpret_cast<const std::byte*>(current_) + field, sizeof pair);
        return pair;
    }
    static std::uint32_t Low(std::uint64_t pair) { return static_cast<std::uint32_t>(pair); }
    static std::uint32_t High(std::uint64_t pair) { return static_cast<std::uint32_t>(pair >> 32); }

    // The number that an array operand stands for, which need not be an array's. The decoder named the global base's
    // cell only for an operand of the command's own, which is never a local variable.
    template <bool kFromGlobalBase>
    std::uint32_t ArrayNumberOf(std::uint32_t offset, std::uint32_t localMask, LocalOperands operand) const {
        if constexpr (kFromGlobalBase) {
            const auto index =
                static_cast<std::uint32_t>(reinterpret_cast<const VmCell*>(image_ + offset)->Get<VmAddress>().index);
            return reinterpret_cast<const VmCell*>(image_ + High(DstAndTarget()))->Get<std::uint32_t>() + index;
        } else {
            return ArrayNumber(machine_, Cell(offset, localMask, operand).Get<VmAddress>());
        }
    }

    // Whether the array and its element exist, and where the element lies. An array counted from the global base is
    // mostly the one the decoder found there, whose place it holds: the element's place then waits for one load only.
    template <bool kFromGlobalBase>
    bool FindElement(std::uint32_t array, std::int32_t index, VmCell*& element) const {
        const auto at = static_cast<std::uint32_t>(index);
        if (kFromGlobalBase && array == current_->descriptor) [[likely]] {
            const auto place = std::bit_cast<std::uint64_t>(current_->hop);
            element = reinterpret_cast<VmCell*>(image_ + Low(place) + std::size_t{at} * sizeof(VmCell));
            return at < High(place);
        }
        if (!IsArray(machine_, array) || at >= machine_.arrays.data()[array].elementCount) [[unlikely]]
            return false;
        element = machine_.arrays.data()[array].cells.data() + at;
        return true;
    }

    // The one variable of a push or pop, when the decoder named it. Its entry tells whether it is a local one.
    bool SingleResolves() const { return current_->localsNeeded <= localSegment_; }
    VmCell& Single() const {
        const std::uint32_t offset = current_->dst + LocalOffset();  // a local one if so
        return *reinterpret_cast<VmCell*>(image_ + offset);
    }
    const VmVarDescriptor& SingleDescriptor() const {
        if (locals_ != kNoLocals) return machine_.local->vars.data()[current_->target];
        return *reinterpret_cast<const VmVarDescriptor*>(image_ + current_->descriptor);
    }

    void PushValue(const VmCell& value) {
        top_->CopyValue(value);
        top_->state = VmCellState::Value;
        ++top_;
    }

    // The commands find PSP and CSP in the machine.
    void PublishStack() {
        machine_.run.psp = static_cast<std::uint32_t>(top_ - stackBase_);
        machine_.run.csp = static_cast<std::uint32_t>(frame_ - callBase_);
    }

    bool Meets(Condition condition) const { return (condition & comparison_) != 0; }

    void FollowLocalSegment() { localSegment_ = machine_.local->extent; }

    void PublishAddress() { machine_.run.cp = current_->address; }

    void Note(Fault fault) {
        PublishAddress();
        RaiseValueFault(machine_, fault);
    }

    template <Command kCommand>
    bool Run() {
        PublishAddress();
        PublishStack();
        const bool done = kCommand(machine_, {image_, LocalOffset(), *current_});
        top_ = stackBase_ + machine_.run.psp;
        frame_ = callBase_ + machine_.run.csp;
        return done;
    }

    const Instruction* Hop() const {
        return reinterpret_cast<const Instruction*>(reinterpret_cast<const std::byte*>(current_) + current_->hop);
    }

    // After a command that leads elsewhere, which is done.
    bool JumpWithin(const Instruction* next) {
        Charge(next, budget_);
        current_ = next;
        return true;
    }

    // Takes the straight run from `next` on off `left`, the budget before it. Where the budget cannot take it all,
    // the instruction at which it runs out stops the run. budget_ is then below 0, and stays so until the stop.
    void Charge(const Instruction* next, std::int64_t left) {
        budget_ = left - next->straight;
        if (budget_ < 0) [[unlikely]]
            PlaceStop(next + left);
    }

    // The budget before the current command: what its straight run was charged for, and is not yet done, returns.
    std::int64_t Left() const { return budget_ + current_->straight; }

    void PlaceStop(const Instruction* at) {
        RemoveStop();
        stopped_ = const_cast<Instruction*>(at);
        stoppedHandler_ = stopped_->handler;
        stopped_->handler = stop_;
    }

    void RemoveStop() {
        if (stopped_ == nullptr) return;
        stopped_->handler = stoppedHandler_;
        stopped_ = nullptr;
    }

    // The current command is not done.
    bool Fail() {
        budget_ = Left();
        return Stop(VmStopReason::CriticalError);
    }

    bool Stop(VmStopReason reason) {
        machine_.run.stopReason = reason;
        return false;
    }

    BoundMachine& machine_;
    std::byte* image_;
    const Instruction* current_;
    std::int64_t budget_ = 0;
    Condition comparison_;
    VmCell* const stackBase_;
    VmCell* const stackEnd_;
    VmCell* top_;  // the param stack's first free cell
    VmCallStackEntry* const callBase_;
    VmCallStackEntry* const callEnd_;
    VmCallStackEntry* frame_;         // the call stack's first free entry
    std::uint64_t localSegment_ = 0;  // the local segment's extent
    LocalOperands locals_ = kNoLocals;
    const void* stop_;                // the handler that stops before an instruction
    Instruction* stopped_ = nullptr;  // where it stands in for the instruction's own
    const void* stoppedHandler_ = nullptr;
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
#define VELMORA_MASKED(name) &&name##WithLocals
#define VELMORA_LABELS(name, ...) &&name, VELMORA_MASKED(name), VELMORA_MASKED(name), VELMORA_MASKED(name), \
    VELMORA_MASKED(name), VELMORA_MASKED(name), VELMORA_MASKED(name), VELMORA_MASKED(name),
#define VELMORA_VALUE_LABELS(name, ...) &&name, VELMORA_MASKED(name), VELMORA_MASKED(name), VELMORA_MASKED(name), \
    VELMORA_MASKED(name), &&name##5, VELMORA_MASKED(name), &&name##7,
#define VELMORA_COMPARE_LABELS(name, ...) &&name, &&name##1, VELMORA_MASKED(name), &&name##3, \
    VELMORA_MASKED(name), VELMORA_MASKED(name), VELMORA_MASKED(name), VELMORA_MASKED(name),
    static const void* const kHandlers[] = {VELMORA_BLOCK_VALUE_OPCODES(VELMORA_VALUE_LABELS)
                                            VELMORA_OTHER_VALUE_OPCODES(VELMORA_LABELS)
                                            VELMORA_COMPARE_OPCODES(VELMORA_COMPARE_LABELS)
                                            VELMORA_MACHINE_OPCODES(VELMORA_LABELS) VELMORA_LABELS(UnknownCommand)
                                            VELMORA_LABELS(Breakpoint) VELMORA_LABELS(EnterAndCall)
                                            VELMORA_LABELS(AgetGlobal) VELMORA_LABELS(AputGlobal) &&Pause};
    static_assert(std::size(kHandlers) == EntryOf(Handler::EndOfCode) + 1);
    if (budget == 0) {  // asked for the handlers
        handlers = kHandlers;
        return;
    }

#define VELMORA_EXECUTE(locals, ...)                                 \
    processor.ExpectLocals(locals);                                  \
    if (!processor.__VA_ARGS__) [[unlikely]] goto Leave;             \
    goto* processor.HandlerCode();
#define VELMORA_HANDLE(name, ...)                                    \
    name:                                                            \
    VELMORA_EXECUTE(kNoLocals, __VA_ARGS__)                          \
    name##WithLocals:                                                \
    if (!processor.OperandsResolve<Handler::name>()) [[unlikely]] goto BadOperand; \
    VELMORA_EXECUTE(Processor::kMasked, __VA_ARGS__)
#define VELMORA_LOCAL_ENTRY(name, locals, ...)                       \
    name##locals:                                                    \
    if (!processor.OperandsResolve<Handler::name>()) [[unlikely]] goto BadOperand; \
    VELMORA_EXECUTE(locals, __VA_ARGS__)
// A block's own computations mostly take its variables and constants to its variables, and compare its variables with
// constants or with each other: these sets of local operands have entries of their own.
#define VELMORA_COMPUTE(name, ...) VELMORA_HANDLE(name, Compute<&__VA_ARGS__>())
#define VELMORA_OWN_COMPUTE(name, ...)                               \
    VELMORA_COMPUTE(name, __VA_ARGS__)                               \
    VELMORA_LOCAL_ENTRY(name, 5, Compute<&__VA_ARGS__>())            \
    VELMORA_LOCAL_ENTRY(name, 7, Compute<&__VA_ARGS__>())
#define VELMORA_COMPARE(name, ...)                                   \
    VELMORA_HANDLE(name, SetComparison<&__VA_ARGS__>())              \
    VELMORA_LOCAL_ENTRY(name, 1, SetComparison<&__VA_ARGS__>())      \
    VELMORA_LOCAL_ENTRY(name, 3, SetComparison<&__VA_ARGS__>())

    Processor processor{machine, budget, &&Pause};
    goto* processor.HandlerCode();
    VELMORA_BLOCK_VALUE_OPCODES(VELMORA_OWN_COMPUTE)
    VELMORA_OTHER_VALUE_OPCODES(VELMORA_COMPUTE)
    VELMORA_COMPARE_OPCODES(VELMORA_COMPARE)
    VELMORA_MACHINE_OPCODES(VELMORA_HANDLE)
    VELMORA_HANDLE(UnknownCommand, Refuse<RaiseUnknownCommand>())
    VELMORA_HANDLE(Breakpoint, Pause(VmStopReason::Breakpoint))
    VELMORA_HANDLE(EnterAndCall, EnterAndCall())
    VELMORA_HANDLE(AgetGlobal, ArrayGet<true>())
    VELMORA_HANDLE(AputGlobal, ArrayPut<true>())
BadOperand:
    VELMORA_EXECUTE(kNoLocals, Refuse<RaiseBadOperand>())
Pause:
    processor.Pause(VmStopReason::None);
Leave:
    processor.Finish();
    // clang-format on
}

}  // namespace velmora::vm
