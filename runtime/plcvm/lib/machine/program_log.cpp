#include "runtime/plcvm/lib/machine/program_log.h"

#include <algorithm>
#include <array>

#include "runtime/plcvm/lib/machine/bound_machine.h"

namespace velmora::vm {
namespace {

// On the stack, since a run allocates nothing.
using TextBuffer = std::array<char, 256>;

std::string_view Format(TextBuffer& buffer, std::string_view format, std::span<const PrintfArgument> args) {
    return {buffer.data(), std::min(PrintfInto(buffer, format, args), buffer.size())};
}

}  // namespace

void WriteLine(const SicHeader& header, LogLevel level, std::string_view format, std::span<const PrintfArgument> args) {
    TextBuffer buffer;
    LogPrintf(level, "Program \"%s\" (%d)%s", header.name.View(), std::int32_t{header.programNo},
              Format(buffer, format, args));
}

bool RecordFault(BoundMachine& machine, Fault fault, std::string_view format, std::span<const PrintfArgument> args) {
    const auto address = static_cast<std::int32_t>(machine.run.cp);
    VmSetLastError(machine, fault.code, address, static_cast<std::int32_t>(fault.param1),
                   static_cast<std::int32_t>(fault.param2));

    const bool critical = VmIsCritical(fault.code);
    const LogLevel level = critical ? kLogError : kLogDebug;
    if (LogEnabled(level)) {
        TextBuffer buffer;
        Log(*machine.header, level, " error %d at addr %05d: %s\n", fault.code, address, Format(buffer, format, args));
    }
    return !critical;
}

void RaiseValueFault(BoundMachine& machine, Fault fault) {
    const auto param1 = static_cast<int>(fault.param1);
    switch (fault.code) {
        case VmErrorCode::Math: Raise(machine, fault, "Math error (%d)", param1); break;
        case VmErrorCode::DivisionByZero: Raise(machine, fault, "Division by zero"); break;
        case VmErrorCode::InvalidPointNo: Raise(machine, fault, "Invalid point no (%d)", param1); break;
        case VmErrorCode::InvalidPointField:
            Raise(machine, fault, "Invalid point field (%d)", static_cast<int>(fault.param2));
            break;
        case VmErrorCode::ArrayIndex: Raise(machine, fault, "Array element index out of bounds (%d)", param1); break;
        case VmErrorCode::OutOfRange: Raise(machine, fault, "Result out of range"); break;
        default: Raise(machine, fault, "Invalid parameter"); break;
    }
}

}  // namespace velmora::vm
