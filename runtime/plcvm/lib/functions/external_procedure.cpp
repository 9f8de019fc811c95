// The host's external procedure, called under a guard: an exception or a fault inside it fails only its call.

#include <ucontext.h>

#include <array>
#include <csetjmp>
#include <csignal>
#include <optional>

#include "runtime/plcvm/lib/functions/libraries.h"
#include "runtime/plcvm/lib/interpreter/math_functions.h"
#include "runtime/plcvm/lib/machine/program_log.h"

namespace velmora {
namespace {

VmLibraryProc* externalProcedure = nullptr;

// Catches the faults of its own thread (arithmetic, memory, bus, illegal instruction) and an abort, for as long as it
// lives. Runs do not overlap, so there is one at most.
class FaultTrap {
public:
    FaultTrap() {
        struct sigaction action {};
        action.sa_sigaction = OnSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        active_ = this;
        for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &action, &previous_[i]);
    }

    ~FaultTrap() {
        RestoreHandlers();
        active_ = nullptr;
    }

    FaultTrap(const FaultTrap&) = delete;
    FaultTrap& operator=(const FaultTrap&) = delete;

    // Gives nothing if a signal has ended the work.
    template <class Work>
    std::optional<VmCallResult> Run(Work work) {
        if (sigsetjmp(resume_, 1) != 0) return std::nullopt;
        return work();
    }

    static ExceptionInfo Caught() { return caught_; }

private:
    static constexpr std::array kSignals{SIGFPE, SIGSEGV, SIGBUS, SIGILL, SIGABRT};

    static void RestoreHandlers() {
        for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
    }

    // Another thread's fault strikes again on return, and then reaches the host's own handler.
    static void OnSignal(int signal, siginfo_t* /*info*/, void* context) {
        if (active_ == nullptr) return RestoreHandlers();
        const greg_t address = static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP];
        caught_ = {.signal = signal, .address = reinterpret_cast<const void*>(address)};
        siglongjmp(active_->resume_, 1);
    }

    static inline thread_local FaultTrap* active_ = nullptr;
    static inline std::array<struct sigaction, kSignals.size()> previous_{};
    static inline ExceptionInfo caught_{};
    sigjmp_buf resume_{};
};

VmCallResult ReportException(const ExceptionInfo& exception) {
    LogPrintf(kLogError, "External call exception %08X at address %p in module %s", exception.signal, exception.address,
              ModuleAt(exception.address));
    return VmCallResult::Exception;
}

template <class Work>
VmCallResult Guarded(Work work) {
    try {
        const std::optional<VmCallResult> result = FaultTrap{}.Run(work);
        return result ? *result : ReportException(FaultTrap::Caught());
    } catch (...) {
        // A C++ exception has neither a code nor an address: it is logged as code 0 at the procedure's entry.
        return ReportException({.address = reinterpret_cast<const void*>(externalProcedure)});
    }
}

}  // namespace

VmLibraryProc* VmSetExternalProc(VmLibraryProc* procedure) {
    externalProcedure = procedure;
    return procedure;
}

VmCallResult vm::CallExternalProcedure(bool execute, std::int32_t id, std::span<VmCell> cells, int first, int inputs,
                                       int outputs, BoundMachine* machine) {
    if (externalProcedure == nullptr) return VmCallResult::UnknownFunction;
    ClearMathError();
    const VmCallResult result =
        Guarded([&] { return externalProcedure(execute, id, cells, first, inputs, outputs, machine); });
    const std::int32_t errorWord = MathErrorWord();
    if (execute && result == VmCallResult::Done && errorWord != 0) {
        RaiseValueFault(*machine, {VmErrorCode::Math, errorWord});
    }
    return result;
}

}  // namespace velmora
