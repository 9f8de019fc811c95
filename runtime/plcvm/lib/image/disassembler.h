// Commands, values and addresses as the assembler text that the debugger and the program viewer show.
#pragma once

#include <cstdint>
#include <string>

#include "platform/os/export.h"
#include "runtime/plcvm/lib/image/image.h"

namespace velmora {

// The mnemonic of the opcode in the low 16 bits: empty for one without a meaning, its number for one beyond the last.
VELMORA_API std::string VmOpCodeToStr(std::uint32_t opcodeWord);

VELMORA_API std::string VmValueToStr(const VmCell& cell, TBasicType type);              // DINT#100000, T#1h_30m
VELMORA_API std::string VmAddrToStr(std::uint32_t address);                             // 00042
VELMORA_API std::string VmVarAddrToStr(std::uint32_t segment, std::uint32_t index);     // vars[1:00012]
VELMORA_API std::string VmArrayAddrToStr(std::uint32_t segment, std::uint32_t offset);  // arrays[vars[0:00001]+3]

// The mnemonic, then the operands with the destination first.
VELMORA_API std::string VmCmdToStr(const VmCommand& command);

}  // namespace velmora
