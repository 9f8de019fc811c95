// A command decoded for running: its handler, and its operands as offsets that need no further check but one, that
// the local segment of the moment has enough variables.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/plcvm/lib/interpreter/handler_lists.h"
#include "runtime/plcvm/lib/machine/machine.h"

namespace velmora::vm {

enum class Handler : std::uint8_t {
#define VELMORA_HANDLER(name, ...) name,
    VELMORA_ALL_OPCODES(VELMORA_HANDLER)
#undef VELMORA_HANDLER
        UnknownCommand,
    Breakpoint,
    EnterAndCall,  // a SET_DS from the global base whose CALL of program code follows it
    AgetGlobal,    // an AGET or APUT whose array operand, of its own, counts from the global segment's array base
    AputGlobal,
    EndOfCode,
};

// The cell lies at image + offset + (offset of the local segment's cells & localMask).
struct Operand {
    std::uint32_t offset = 0;
    std::uint32_t localMask = 0;
};

// Which operands of a command lie in the local segment: bit 0 src1, bit 1 src2, bit 2 dst.
using LocalOperands = std::uint32_t;
inline constexpr LocalOperands kNoLocals = 0;
inline constexpr LocalOperands kAllLocals = 7;

// Every handler has an entry for each set of local operands. The entry for none neither checks nor adds them. The
// other sets share one entry, which masks each operand as it runs, but for the sets that a block's own computations
// and comparisons mostly have: there the commonest value commands and the comparisons have an entry of their own,
// which adds the local segment's place to just those operands.
inline constexpr std::uint32_t kEntriesEach = kAllLocals + 1;
constexpr std::uint32_t EntryOf(Handler handler, LocalOperands locals = kNoLocals) {
    return Underlying(handler) * kEntriesEach + locals;
}

// Where the interpreter's code for an entry lies. Only the interpreter knows.
const void* HandlerAt(std::uint32_t entry);

inline constexpr std::uint32_t kNoTarget = 0xFFFF'FFFF;

// How many variables an instruction needs the local segment to have, in the upper half, so that it compares with the
// interpreter's view of the segment (its number of cells there, the place of its cells in the lower half) at once.
constexpr std::uint64_t LocalsNeeded(std::uint32_t variables) {
    return std::uint64_t{variables} << 32;
}

// A run of the program is charged its commands a straight run at a time: on arriving at an instruction, the
// commands up to the next that may lead elsewhere (a jump, a call, a return) come off the budget at once. Where the
// budget cannot take them all, the instruction at which it runs out is stopped at as if at the end of the code.
struct alignas(64) Instruction {
    const void* handler = nullptr;  // HandlerAt its entry
    // Of a jump or a call of program code: how far its target lies from this instruction, in bytes. A target
    // outside the code is an instruction of its own behind the end of the code, which stops there. Of AgetGlobal and
    // AputGlobal, the place in the image of the array that the decoder found, and its number of elements in the
    // upper half.
    std::int64_t hop = 0;
    // What the operands need, more than any segment has if one can never be resolved. A push or pop of one variable
    // names it in dst and needs it (none for a global one); every other push or pop more than any segment has.
    std::uint64_t localsNeeded = 0;
    std::uint32_t address = 0;
    // Of a push or pop of one global variable, where its descriptor lies in the image; of a SET_DS that names its
    // base's cell, what it adds to the base; of a call, where it returns to; of AgetGlobal and AputGlobal, the number
    // of the array that the decoder found.
    std::uint32_t descriptor = 0;
    // Which operands lie in the local segment; the masks of the two sources, too, are read in one load.
    std::uint32_t src1Mask = 0;
    std::uint32_t src2Mask = 0;
    std::uint32_t dstMask = 0;
    // The commands from this one to the end of its straight run, both counted: 1 for one that may lead elsewhere, and
    // for the instructions behind the code.
    std::uint32_t straight = 1;
    // The operands' offsets stand in pairs that a command reads in one load each: src1 with src2, dst with target.
    std::uint32_t src1 = 0;
    std::uint32_t src2 = 0;
    std::uint32_t dst = 0;
    // Of a jump or a call of program code (kNoTarget if the call goes elsewhere); for AgetGlobal and AputGlobal the
    // global array base's cell; for a push or pop of one variable its index; for a SET_DS that counts from
    // the global segment's base, that base's cell (kNoTarget for one that counts from another).
    std::uint32_t target = 0;

    Operand Src1() const { return {src1, src1Mask}; }
    Operand Src2() const { return {src2, src2Mask}; }
    Operand Dst() const { return {dst, dstMask}; }
    void SetSrc1(Operand operand) {
        src1 = operand.offset;
        src1Mask = operand.localMask;
    }
    void SetSrc2(Operand operand) {
        src2 = operand.offset;
        src2Mask = operand.localMask;
    }
    void SetDst(Operand operand) {
        dst = operand.offset;
        dstMask = operand.localMask;
    }

    bool EndsStraight() const { return straight == 1; }
};
static_assert(sizeof(Instruction) == 64);
static_assert(offsetof(Instruction, src2) == offsetof(Instruction, src1) + 4 && offsetof(Instruction, src1) % 8 == 0);
static_assert(offsetof(Instruction, target) == offsetof(Instruction, dst) + 4 && offsetof(Instruction, dst) % 8 == 0);
static_assert(offsetof(Instruction, src2Mask) == offsetof(Instruction, src1Mask) + 4 &&
              offsetof(Instruction, src1Mask) % 8 == 0);

void DecodeProgram(BoundMachine& machine);
void DecodeAgain(BoundMachine& machine, std::uint32_t address);

// Raises the fault of the first operand of the current command that does not resolve.
void RaiseBadOperand(BoundMachine& machine);

}  // namespace velmora::vm
