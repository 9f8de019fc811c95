// Commands as people read them in the debugger and the compiler's dumps: as assembler, or, if the program was started
// with "/PseudoCode", in a form close to Structured Text. Main thread only.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "desktop/iec/compiler/commands/command.h"
#include "desktop/iec/compiler/image/debug_blocks.h"
#include "desktop/iec/model/storage/debug_types.h"

namespace velmora {

// What the debug blocks of an image know, by which a listing names callees and enumeration values.
struct TListingNames {
    std::span<const SicUnitRecord> units{};
    std::optional<std::span<const TDebugTypeRecord>> types{};
};

// Call it once, at the start, with the whole command line.
void CheckPseudoCodeSwitch(std::span<const std::string> arguments);

// A label of 0 is none; `align` pads it to a column.
std::string CommandToText(const VmCommand& command, std::int32_t label, bool align, const TListingNames& names = {});
std::string CommandRecordToText(const TCommand& command);

// Without knowledge of its type. The kind may also be a param stack cell's state.
std::string OperandToStr(const VmCell& operand, int kind);
std::string AddrOperandToStr(const VmCell& operand);
std::string ParamStackCellToStr(int kind);

}  // namespace velmora
