// The requests that wait for an archive reader. Its owner pushes and the reader pops, each on its own thread;
// a request that would repeat a waiting one is dropped.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/os/wait.h"

namespace velmora {

enum class ArchiveRequestKind : std::uint8_t {
    None = 0,
    Disconnect = 1,
    ProjectName = 2,
    TimeZone = 3,
    StatusBits = 4,
    ArchiveLocation = 5,
    Points = 6,
    PointCursor = 7,
    PointValues = 8,
    Cancel = 9,  // while it waits, the reading of values or events stops
    Severities = 10,
    Nodes = 11,
    Users = 12,
    EventCursor = 13,
    Events = 14,
};

struct ArchiveRequest {
    ArchiveRequestKind kind = ArchiveRequestKind::None;
    std::int32_t key = 0;  // the POINT_ID of PointValues
    double start = 0;      // of PointValues and Events, in the reader's time zone
    double end = 0;

    bool operator==(const ArchiveRequest&) const = default;
};

class TUpdateQueue {
public:
    // False when it was dropped. A new range for a point takes the place of the waiting one.
    bool Push(const ArchiveRequest& request);
    // The oldest, or one of the kind None.
    ArchiveRequest Pop();
    void Clear();
    // Takes the waiting requests of a kind out; a new read of the same range would otherwise be dropped for them.
    void Remove(ArchiveRequestKind kind);

    int CountKind(ArchiveRequestKind kind) const;
    bool HasKind(ArchiveRequestKind kind) const { return CountKind(kind) > 0; }
    bool Empty() const;
    // Readable from a push until a pop finds nothing.
    int Fd() const { return signal_.Fd(); }

private:
    bool Admit(const ArchiveRequest& request);

    mutable std::mutex mutex_;
    std::deque<ArchiveRequest> items_;
    LocalEvent signal_;
};

}  // namespace velmora
