// Appends commands to the code of one unit, and hands out its temporaries. Every generator is told the first
// temporary that it may write: those below hold live values, and those above are its to spoil.
#pragma once

#include <string_view>
#include <vector>

#include "desktop/iec/compiler/core/compiler.h"

namespace velmora {

// Abandons the statement in hand. What there was to say has been reported.
struct EGenerationFailed {};

[[noreturn]] void FailGeneration(std::string_view text);
[[noreturn]] void FailGenerationAt(std::string_view text, const TSyntaxNode& node);

// False if the step was abandoned.
template <class Step>
bool Attempt(Step step) {
    try {
        step();
        return true;
    } catch (const EGenerationFailed&) {
        return false;
    }
}

class TCodeWriter {
public:
    explicit TCodeWriter(TUnitScope unitScope) : scope{unitScope} {}

    const TUnitScope scope;
    std::vector<std::int32_t> loopExits;  // labels, the innermost loop's last

    // The commands that follow carry it.
    void SetPosition(std::int32_t sourcePos) { sourcePos_ = sourcePos; }
    void SetPosition(const TSyntaxNode& node) { sourcePos_ = NodeDebugLine(node); }

    void Emit(TCommand command, std::int32_t label = 0);
    void EmitJump(VmOpcode opcode, std::int32_t target) { Emit(NewJump(opcode, target)); }
    std::int32_t NewLabel() const { return scope.compiler.NewLabel(); }
    void PlaceLabel(std::int32_t label) { Emit({}, label); }

    TOperand OwnVar(int index, IecTypeNo typeNo = kNoType) const;
    // Fails beyond the last one.
    TOperand Temp(int temp, IecTypeNo typeNo, const TSyntaxNode& at) const;
    // The first temporary that is free while `value`, made with `temp` as its first, is live.
    int TempAfter(const TOperand& value, int temp) const;

    // The basic type in which the machine holds a value: DINT for an enumeration or subrange.
    IecTypeNo MachineType(IecTypeNo typeNo) const;
    // A constant is converted at once; a variable that needs it, into `temp`.
    TOperand Convert(const TOperand& value, IecTypeNo target, int temp, const TSyntaxNode& at);
    TOperand MoveToTemp(const TOperand& value, int temp, const TSyntaxNode& at);

private:
    std::int32_t sourcePos_ = 0;
};

}  // namespace velmora
