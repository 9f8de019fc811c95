// What a runtime task plugs into its frame. The frame makes the task once the segment is attached, calls it from its
// one thread, and destroys it before it unregisters: the destructor may still write points and close lines.
#pragma once

#include <new>
#include <string_view>

#include "core/log/log.h"
#include "core/records/segment_header.h"
#include "core/records/task.h"
#include "platform/os/wait.h"

namespace velmora {

// What a configuration pass has to look at.
struct Reload {
    bool full = true;
    FlagSet<TableFlags> changed = {};

    bool Touches(FlagSet<TableFlags> tables) const { return full || changed.HasAny(tables); }
};

// Positions in TaskProfile::entries.
constexpr int kInputEntry = 0;
constexpr int kOutputEntry = 1;

// Thrown by Work or Configure when a pass has failed and the task has journalled why. The entry's status then stays
// WORK or CONFIG, so that the administrator sees the pass unfinished, and the next event is served as usual.
struct EPassFailed {};

class Task {
public:
    Task() = default;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    virtual ~Task() = default;

    // Before and after the registration. False, with the reason logged as fatal, ends the program.
    virtual bool Open() { return true; }
    virtual bool Registered() { return true; }

    // Every configuration pass calls the first, once the time zone is set; one that is not skipped then the second.
    virtual void BeforeConfigure() {}
    virtual void Configure(const Reload& /*reload*/) {}

    virtual void Work(int /*entry*/) {}
    virtual void Dump() {}                          // between the "Begin of" and "End of" lines
    virtual void OnUserEvent(TaskEvt /*event*/) {}  // USR1 to USR3, on any entry

    // Woken() opens every pass of the loop. Passes are at most 500 ms apart, and one comes at WakeTime().
    virtual Deadline WakeTime() const { return kForever; }
    virtual void Woken() {}
};

// For Open(): runs `allocate`, and when memory runs out says what it was wanted for.
template <class Allocator>
bool AllocateAtStart(std::string_view purpose, Allocator allocate) {
    try {
        allocate();
        return true;
    } catch (const std::bad_alloc&) {
        LogPrintf(kLogFatal, "Not enough memory to allocate %s.\n", purpose);
        return false;
    }
}

}  // namespace velmora
