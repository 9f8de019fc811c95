// Loading, checking and running a program image in place. All of a program's state stays in its image; a
// BoundMachine only knows where the blocks and the node's tables lie, so it must be made anew when the image moves.
// A machine is used by one thread at a time, and the runs of one process must not overlap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/os/export.h"
#include "runtime/plcvm/lib/image/image.h"

namespace velmora {

struct BoundMachine;
struct DboperHandle;
struct PointRecord;
struct PointRuntime;
struct SegmentHeader;

struct VELMORA_API BoundMachineDeleter {
    void operator()(BoundMachine* machine) const;
};
using BoundMachinePtr = std::unique_ptr<BoundMachine, BoundMachineDeleter>;

// Loading. Both give 0, or -1 after logging the reason. VmInitMachine releases the machine that `machine` held,
// and on success leaves a new one, reset.
VELMORA_API int VmInitHeader(std::span<const std::byte> image);
VELMORA_API int VmInitMachine(std::span<std::byte> image, BoundMachinePtr& machine);

// What the host binds. The tables must outlive the machine; a machine without them runs with no points.
VELMORA_API void VmSetCommandLimit(BoundMachine& machine, std::int32_t limit);
VELMORA_API void VmSetPointTables(BoundMachine& machine, std::span<const PointRecord> configs,
                                  std::span<PointRuntime> values);
VELMORA_API void VmSetDboper(BoundMachine& machine, DboperHandle* dboper);
VELMORA_API void VmSetSegmentHeader(BoundMachine& machine, const SegmentHeader* header);

// Each works once for an image, and afterwards only logs.
VELMORA_API void VmInitHostTypes(BoundMachine& machine);
VELMORA_API void VmInitVarLinks(BoundMachine& machine);
VELMORA_API void VmInitTimers(BoundMachine& machine);

// Drops the links whose point is gone. A dropped link returns only with a fresh image.
VELMORA_API void VmUpdateVarLinks(BoundMachine& machine);

// Marks the virtual points whose values the program's linked outputs write as awaited, until it writes them.
VELMORA_API void VmAwaitLinkedOutputs(BoundMachine& machine);
// Sets the flag of every point, by its number, whose value the program's linked outputs write.
VELMORA_API void VmNoteComputedPoints(const BoundMachine& machine, std::vector<bool>& computed);

// Each logs every fault that it finds, leaves the last one as the machine's last error, and then gives -1.
VELMORA_API int VmVerifyCode(BoundMachine& machine);
VELMORA_API int VmVerifyVars(BoundMachine& machine);
VELMORA_API int VmVerifyArrays(BoundMachine& machine);

enum class VmRunMode { Free = 0, SingleStep = 1 };

VELMORA_API void VmResetMachine(BoundMachine& machine);

// Goes on from CP until a stop reason, or for one command, and gives the command counter. Allocates nothing.
VELMORA_API std::int32_t VmRunProgram(BoundMachine& machine, VmRunMode mode = VmRunMode::Free);

// A free run sees only the breakpoints that were there at loading or were set by this call; a single step also sees
// a bit changed directly in the image. Gives -1 for an address outside the code.
VELMORA_API int VmSetBreakpoint(BoundMachine& machine, std::uint32_t address, bool set);

// Setting and clearing give the error that was there before.
VELMORA_API VmErrorCode VmSetLastError(BoundMachine& machine, VmErrorCode code, std::int32_t address,
                                       std::int32_t param1, std::int32_t param2);
VELMORA_API VmErrorCode VmGetLastError(const BoundMachine& machine, std::int32_t* address = nullptr,
                                       std::int32_t* param1 = nullptr, std::int32_t* param2 = nullptr);
VELMORA_API VmErrorCode VmClearLastError(BoundMachine& machine);

// The image's blocks, for a debugger. The registers are current between runs. A segment or array that does not
// exist gives an empty span.
VELMORA_API SicHeader& VmGetHeader(const BoundMachine& machine);
VELMORA_API VmMachine& VmGetRegisters(const BoundMachine& machine);
VELMORA_API VmStateBlock& VmGetState(const BoundMachine& machine);
VELMORA_API std::span<VmCommand> VmGetCode(const BoundMachine& machine);
VELMORA_API std::span<VmCallStackEntry> VmGetCallStack(const BoundMachine& machine);
VELMORA_API std::span<VmCell> VmGetParamStack(const BoundMachine& machine);
VELMORA_API std::span<VmVarDescriptor> VmGetSegmentVars(const BoundMachine& machine, std::uint32_t segment);
VELMORA_API std::span<VmCell> VmGetSegmentCells(const BoundMachine& machine, std::uint32_t segment);
VELMORA_API std::span<VmArrayDescriptor> VmGetArrays(const BoundMachine& machine);
VELMORA_API std::span<VmCell> VmGetArrayCells(const BoundMachine& machine, std::uint32_t array);
VELMORA_API std::optional<std::uint32_t> VmGetLocalSegment(const BoundMachine& machine);

}  // namespace velmora
