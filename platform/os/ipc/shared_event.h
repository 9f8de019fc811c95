// An event that any process of the home can signal or wait for by its 8-byte ID, for as long as its creator lives.
// It is a FIFO, so it can be waited for together with sockets and processes. Failures leave their reason in errno.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/os/wait.h"

namespace velmora {

// Lies in shared memory, at any alignment. All zero names no event.
struct [[gnu::packed]] EventId {
    std::int32_t serial;
    std::int32_t pid;

    friend bool operator==(const EventId&, const EventId&) = default;
};
static_assert(sizeof(EventId) == 8 && alignof(EventId) == 1);

enum class EventReset {
    Automatic,  // one successful wait clears it
    Manual,
};

class VELMORA_API SharedEvent {
public:
    // Not set at first. With a name, all who create it share one event, which resets as its first creator chose.
    static SharedEvent Create(EventReset reset = EventReset::Automatic, std::string_view name = {});

    SharedEvent() = default;
    SharedEvent(SharedEvent&& other) noexcept = default;
    SharedEvent& operator=(SharedEvent other) noexcept;
    ~SharedEvent();

    explicit operator bool() const { return static_cast<bool>(fifo_); }
    EventId Id() const { return id_; }
    bool Existed() const { return existed_; }

    // Readable while the event is set. After WaitAny has reported it, Wait(kNoWait) takes the signal.
    int Fd() const { return fifo_.Fd(); }

    bool Set() const;
    void Reset() const;
    IoStatus Wait(WaitLimit limit) const;
    IoStatus Wait(Deadline deadline) const { return Wait(WaitLimit{.deadline = deadline}); }

private:
    Descriptor fifo_;
    EventId id_{};
    std::filesystem::path path_;
    std::filesystem::path namedPath_;
    bool existed_ = false;
};

// Never blocks. Fails with ESRCH once the creator has closed the event or has ended.
VELMORA_API bool SignalEvent(EventId id);

// For an event of another process. Closed, with ESRCH, when the event is gone or its creator ends meanwhile.
VELMORA_API IoStatus WaitForEvent(EventId id, Deadline deadline);

}  // namespace velmora
