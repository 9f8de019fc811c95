// No exception may cross the event loop. Every event, timer, slot and action runs under Guarded, which shows what went
// wrong in one message box and lets the program go on. EAbort shows nothing.
#pragma once

#include <exception>

namespace velmora {

void ReportException(const std::exception_ptr& error) noexcept;
// For a place where no box can open, such as a paint: reports at the next turn of the event loop.
void ReportExceptionLater(const std::exception_ptr& error) noexcept;

// The exception hook (base/exception_handler.h) of a program with windows.
void ShowException(const std::exception& error) noexcept;

// False when the work threw.
template <class Work>
bool Guarded(Work&& work) noexcept {
    try {
        work();
        return true;
    } catch (...) {
        ReportException(std::current_exception());
        return false;
    }
}

}  // namespace velmora
