// The IEC 60870-5-101 and -104 controlled station. It keeps no process data: it asks its task for the objects to send
// and hands it every command. A device is one common address; each master of a TCP line has its own queues for it.
// A failure gives -1 and sets the error code. Any thread may call any function.
#pragma once

#include <string>
#include <string_view>

#include "drivers/common/log_exports.h"
#include "drivers/field/iec60870/records.h"

namespace velmora {

// The transmit queues of a device, the most urgent first.
enum class IecQueueKind : int { Request, Class1, Class2, Sporadic, Interrogation };

// A queue with new data asks for them with this type and qualifier.
inline constexpr int kIecNewData = 0;
constexpr int IecRefillQualifier(IecQueueKind kind) {
    constexpr int kFirst = 200;
    return kFirst + static_cast<int>(kind);
}

// The procedures serve all lines. They run on the thread of the master in question, under its lock, so of this
// library they may call only Iec870sGetLineName.

// Fills the empty `objects` for an interrogation (type 100), a read (102) or a refill, and returns their number; 0 or
// less is no data. A refill comes again unless it clears `*newData`, which is null for the others. `*cursor` starts
// at -1 and is the procedure's own, one for each queue.
using Iec870sGetObjectProc = int (*)(int line, int connection, int commonAddress, int objectAddress, int typeId,
                                     int qualifier, IecObjects* objects, int* newData, double* cursor, void* user);

// Gets the objects back when they have been sent or dropped. Memory that it leaves is used again.
using Iec870sFreeObjectProc = int (*)(int line, int connection, IecObjects* objects, void* user);

// Gets an activation (6) or deactivation (8), and returns the cause of the confirmation, negated to refuse, or
// kIecNoConfirmation when neither would be true: the command may or may not have been carried out, and the master's
// own time-out for the confirmation then tells it that the outcome is not known.
using Iec870sSetObjectProc = int (*)(int line, int connection, int cause, int qualifier, int select,
                                     const IecInfoObject& command, void* user);
constexpr int kIecNoConfirmation = -1000;

// A line of the same type and name gives its index, with EEXIST.
VELMORA_API int Iec870sCreateLine(int owner, IecLineType type, std::string_view name, const IecLineOptions& options);
VELMORA_API int Iec870sDeleteLine(int line);

// Fill in defaults. The second is for the field sizes, and gives -1 when it had to.
VELMORA_API int Iec870sCheckLineOptions(std::string_view name, IecLineType type, IecLineOptions& options);
VELMORA_API int Iec870sCheckDeviceOptions(IecLineOptions& options);

// Another port drops every master.
VELMORA_API int Iec870sSetLineOptions(int line, const IecLineOptions& options);
VELMORA_API int Iec870sGetLineType(int line);
VELMORA_API int Iec870sGetLineState(int line);
// Empty for a bad line.
VELMORA_API std::string Iec870sGetLineName(int line, int connection);

// Takes the low 8 bits of the address and returns them, with EEXIST for a device that is there.
VELMORA_API int Iec870sCreateDevice(int line, int commonAddress);
VELMORA_API int Iec870sDeleteDevice(int line, int commonAddress);

// Asked on each master's thread, at least every quarter of a second, whether the task can serve the line now; 0 when it
// cannot. Meanwhile a TCP line closes its masters' connections and keeps none that it accepts, and a serial line
// answers nothing, so that masters take their values as not live rather than as unchanged. With none set, it can.
using Iec870sServingProc = int (*)(int line, void* user);

// Tells every device of the line that there may be new data. It never waits for a master.
VELMORA_API int Iec870sSendNewData(int line, int device);

VELMORA_API Iec870sGetObjectProc Iec870sSetGetObjectProc(Iec870sGetObjectProc procedure, void* user);
VELMORA_API Iec870sSetObjectProc Iec870sSetSetObjectProc(Iec870sSetObjectProc procedure, void* user);
VELMORA_API Iec870sFreeObjectProc Iec870sSetFreeObjectProc(Iec870sFreeObjectProc procedure, void* user);
VELMORA_API Iec870sServingProc Iec870sSetServingProc(Iec870sServingProc procedure, void* user);

VELMORA_DECLARE_LOG_EXPORTS(Iec870s);

}  // namespace velmora
