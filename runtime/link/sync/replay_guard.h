// Keeps a peer's replayed history from standing for its present. What a peer sends is archived as it comes, but only
// what is newer than the node already shows may become a live value:
// - a numbered packet no later than the latest one taken from the same run of the peer has been shown already;
// - after a packet of the present state (number 0), the packets of the break that the peer sends next are older than
//   it, record by record, until one of them carries a record newer than the state's.
// Safe for any thread.
#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "runtime/link/queues/record_kind.h"

namespace velmora {

class ReplayGuard {
public:
    ReplayGuard(const RecordKind& kind, int lines) : kind_{kind}, lines_(lines) {}

    void SetCapacity(int records);

    // A connection of the line has started; `sameRun` says that the peer has not restarted since the last one.
    void Started(int line, bool sameRun);

    // Makes `current` the packet of the records that are newer than those shown, and returns their count.
    int Sift(int line, ByteView packet, Bytes& current);

private:
    struct Line {
        int run = 0;                   // of the peer, counted from 1 as the line meets them
        std::optional<double> latest;  // the highest packet number taken from this run of the peer
        bool afterState = false;       // the records that follow the present state may be older than it
    };
    // A record last taken from another line, or from another run of the peer, is no measure: its clock may differ.
    struct Shown {
        double time = 0;
        int line = -1;
        int run = 0;
    };

    const RecordKind& kind_;
    std::mutex mutex_;
    std::vector<Line> lines_;
    std::vector<Shown> shown_;  // by record number: the record last taken
};

}  // namespace velmora
