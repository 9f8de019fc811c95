#include "desktop/iec/compiler/codegen/clean_up.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "desktop/iec/model/language/messages.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

using Op = VmOpcode;

bool IsNop(const TCommand& command) {
    return command.opcode == Op::Nop;
}

// The position of the command that carries each label.
class TLabelTable {
public:
    explicit TLabelTable(const TCommandList& code) {
        for (std::size_t position = 0; position < code.size(); ++position) {
            if (code[position].label != 0) positions_.emplace(code[position].label, position);
        }
    }

    std::size_t Count() const { return positions_.size(); }

    std::size_t CommandIndexOfLabel(std::int32_t label) const {
        const auto found = positions_.find(label);
        if (found == positions_.end()) throw Exception{Format("Internal Error. Unknown JUMP Label (@%d)", label)};
        return found->second;
    }

private:
    std::unordered_map<std::int32_t, std::size_t> positions_;
};

void DropSelfMoves(TCommandList& code) {
    for (TCommand& command : code) {
        if (command.opcode == Op::Mov && SameOperand(command.src1, command.dst)) ClearCommand(command);
    }
}

void DropUnusedLabels(TCommandList& code) {
    std::unordered_set<std::int32_t> named;
    for (const TCommand& command : code) {
        if (HasJumpTarget(command)) named.insert(JumpTarget(command));
    }
    for (TCommand& command : code) {
        if (command.label != 0 && !named.contains(command.label)) command.label = 0;
    }
}

std::int32_t FinalTarget(const TCommandList& code, const TLabelTable& labels, std::int32_t label) {
    for (std::size_t steps = 0; steps <= labels.Count(); ++steps) {
        const TCommand& reached = code[labels.CommandIndexOfLabel(label)];
        if (reached.opcode != Op::Jmp) return label;
        label = JumpTarget(reached);
    }
    throw Exception{"Internal Error. Unconditional JUMP Loop"};
}

// Backwards, so that a whole run of jumps to the same place goes in one pass. True if any jump went.
bool ThreadJumps(TCommandList& code) {
    const TLabelTable labels{code};
    bool removed = false;
    std::size_t nextActive = code.size();
    for (std::size_t position = code.size(); position-- > 0;) {
        TCommand& command = code[position];
        if (HasJumpTarget(command)) {
            SetJumpTarget(command, FinalTarget(code, labels, JumpTarget(command)));
            const std::size_t target = labels.CommandIndexOfLabel(JumpTarget(command));
            if (target > position && target <= nextActive) {
                ClearCommand(command);
                removed = true;
            }
        }
        if (!IsNop(command)) nextActive = position;
    }
    return removed;
}

// The label of a NOP passes to the next real command; one that ends the list stays.
void DeleteNops(TCommandList& code) {
    std::unordered_map<std::int32_t, std::int32_t> renamed;
    TCommand* heir = nullptr;
    for (auto command = code.rbegin(); command != code.rend(); ++command) {
        if (!IsNop(*command) || (heir == nullptr && command->label != 0)) {
            heir = &*command;
        } else if (const std::int32_t label = std::exchange(command->label, 0); label != 0) {
            if (heir->label == 0) heir->label = label;
            renamed.emplace(label, heir->label);
        }
    }
    std::erase_if(code, [](const TCommand& command) { return IsNop(command) && command.label == 0; });
    for (TCommand& command : code) {
        if (!HasJumpTarget(command)) continue;
        if (const auto found = renamed.find(JumpTarget(command)); found != renamed.end()) {
            SetJumpTarget(command, found->second);
        }
    }
}

}  // namespace

void ReturnsToEpilogue(TCommandList& code) {
    if (code.empty()) return;
    const auto belongsToEpilogue = [](Op opcode) { return opcode == Op::PushVars || opcode == Op::SavePoints; };
    auto epilogue = std::prev(code.end());
    while (epilogue != code.begin() && belongsToEpilogue(std::prev(epilogue)->opcode)) --epilogue;
    for (auto command = code.begin(); command != epilogue; ++command) {
        if (command->opcode != Op::Ret) continue;
        command->opcode = Op::Jmp;
        SetJumpTarget(*command, epilogue->label);
    }
}

bool CleanUpUnitCode(TCommandList& code) {
    try {
        DropSelfMoves(code);
        do {
            DeleteNops(code);
        } while (ThreadJumps(code));
        DropUnusedLabels(code);
        return true;
    } catch (const Exception& error) {
        AddErrorMessage(error.Message());
        return false;
    }
}

}  // namespace velmora
