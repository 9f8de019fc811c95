// What the line to a peer has had since its connection started: what the peer has sent stands for the present only
// once it has sent on the connection that is up, and only while what it vouches for is no older than the keep-alive, as
// a link that delivers late is cut off as much as one that is silent. No lock: the task that keeps it guards it.
#pragma once

#include <algorithm>

#include "core/time/date_time.h"

namespace velmora {

struct PeerConnection {
    int serial = 0;  // of the connections that have started
    int sentOn = 0;  // the serial of the connection on which the last packet came
    // By the peer's clock, the latest moment up to which the connection that is up has brought all that the peer
    // had: from its TEST, or the time of a packet, which follows all that the peer had put before it.
    double vouchedAt = 0;
    bool vouches = false;      // the peer's server vouches in its TEST; one of an older version does not
    bool late = false;         // as journaled
    int keepAliveTimeout = 0;  // of the peer's line, as of the last cycle

    double LagMs(double madeAt) const { return DtDiffDateTime(DtGetUtcTime(), std::max(vouchedAt, madeAt)); }
    bool IsLate(double madeAt = 0) const { return keepAliveTimeout > 0 && vouches && LagMs(madeAt) > keepAliveTimeout; }
};

}  // namespace velmora
