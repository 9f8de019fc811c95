// One peer as velda4io sees it: its two lines, whether it counts as online, and the last values of its points.
// It stays across reloads for as long as its address does.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "runtime/link/drivers/line_options.h"
#include "runtime/link/lines/line_pairs.h"
#include "runtime/link/sync/peer_connection.h"

namespace velmora {

struct PeerNodeLine;
struct RemotePoint;

struct PeerAddress {
    PeerNodeLine* node = nullptr;
    int peerPointNo = 0;
    PointStatusWord statusMask = {};  // the received bits that count
    int commandMode = kDirectLevel;
    const RemotePoint* source = nullptr;  // of an input
    double sentValue = 0;                 // of an output
    bool sendFailed = false;
};

using PeerPointItem = AddressedLink<PeerAddress>;

// A point of the peer that local points read.
struct RemotePoint {
    std::optional<PointRuntime> last;
    std::vector<PeerPointItem*> readers;
};

struct PeerNodeLine : LinePair<DataClientLineOptions, ControlClientLineOptions> {
    PeerNodeLine();

    void ReadOptions(DeviceOptions given, const Subscription& subscription);

    // Once a cycle. A node stays online for `offlineFilter` cycles after one of its lines has gone down.
    void Poll();
    void DumpOptions() const;

    int offlineFilter = 0;
    bool forceWrite = false;

    bool online = false;
    int countdown = 0;
    bool writeAll = false;  // in the next output turn

    std::map<int, RemotePoint> inputs;  // by the peer's point number
    // Of the data line, under the task's lock: while it lags further behind the peer than the keep-alive, what the
    // peer sends is no present value.
    PeerConnection stream;
};

}  // namespace velmora
