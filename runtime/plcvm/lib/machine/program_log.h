// How the library speaks of a program: log lines that open with its name and number, and errors, which also become
// the machine's last error.
#pragma once

#include <cstdint>

#include "core/log/log.h"
#include "runtime/plcvm/lib/machine/machine.h"

namespace velmora::vm {

void WriteLine(const SicHeader& header, LogLevel level, std::string_view format, std::span<const PrintfArgument> args);

// Writes `Program "name" (number)` and, directly behind it, the formatted text. Here and in Raise the arguments are
// taken by value, as many are fields of packed records.
template <class... Args>
void Log(const SicHeader& header, LogLevel level, PrintfFormat<Args...> format, Args... args) {
    if (LogEnabled(level)) WriteLine(header, level, format.Text(), PrintfArguments(args...));
}

constexpr const char* OutcomeText(bool success) {
    return success ? "SUCCESS" : "ERROR";
}

struct Fault {
    VmErrorCode code = VmErrorCode::None;
    std::int64_t param1 = 0;  // wide, to take signed and unsigned 32-bit values alike
    std::int64_t param2 = 0;

    explicit operator bool() const { return code != VmErrorCode::None; }
};

bool RecordFault(BoundMachine& machine, Fault fault, std::string_view format, std::span<const PrintfArgument> args);

// Records a fault of the current command and logs it: a critical one as an error, any other only for debugging, as a
// program may meet it in every cycle. Gives whether the run may go on.
template <class... Args>
[[gnu::cold, gnu::noinline]] bool Raise(BoundMachine& machine, Fault fault, PrintfFormat<Args...> format,
                                        Args... args) {
    return RecordFault(machine, fault, format.Text(), PrintfArguments(args...));
}

// The same for the faults that a computation can give, whose text follows from their code.
[[gnu::cold]] void RaiseValueFault(BoundMachine& machine, Fault fault);

}  // namespace velmora::vm
