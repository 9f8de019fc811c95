// The three libraries that a CALL can reach, all through one calling convention: the standard library, the host
// library, and the one external procedure that a host may install.
#pragma once

#include <cstdint>
#include <span>

#include "platform/os/export.h"
#include "runtime/plcvm/lib/machine/machine.h"

namespace velmora {

// A function's own failures never show here: they become the machine's last error.
enum class VmCallResult : std::int32_t { Done = 0, UnknownFunction = 1, WrongCounts = 2, Exception = 5 };

// The parameters are the cells from `first` on: inputs, outputs, then a block's own variables. Unless `execute` is
// set, only the ID and the counts are checked, and no cell is touched.
using VmLibraryProc = VmCallResult(bool execute, std::int32_t id, std::span<VmCell> cells, int first, int inputs,
                                   int outputs, BoundMachine* machine);

// For the whole process; null removes it. An exception, SIGFPE or SIGSEGV inside it ends only its call.
VELMORA_API VmLibraryProc* VmSetExternalProc(VmLibraryProc* procedure);

// The gas computations of the host library, which need no machine. Only GasFlowrate looks at the ID, to tell
// GAS_FLOWRATE from GAS_FLOWRATE_EXT.
VELMORA_API VmLibraryProc GasK_NX19;
VELMORA_API VmLibraryProc GasK_GERG91;
VELMORA_API VmLibraryProc GasFlowrate_DA;
VELMORA_API VmLibraryProc GasFlowrate_DF;
VELMORA_API VmLibraryProc GasFlowrate_DT;
VELMORA_API VmLibraryProc GasFlowrate;

namespace vm {

VmLibraryProc CallStandardLibrary;
VmLibraryProc CallHostLibrary;
VmLibraryProc CallExternalProcedure;

struct Library {
    const char* name;
    VmLibraryProc* call;
};

// Null for a call type that is not a library's.
inline const Library* FindLibrary(VmCallType type) {
    static constexpr Library kStandard{"Standard", CallStandardLibrary};
    static constexpr Library kHost{"Velmora", CallHostLibrary};
    static constexpr Library kExternal{"External", CallExternalProcedure};
    switch (type) {
        case VmCallType::Standard: return &kStandard;
        case VmCallType::Host: return &kHost;
        case VmCallType::External: return &kExternal;
        default: return nullptr;
    }
}

}  // namespace vm
}  // namespace velmora
