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

    // The mark is set at this task's next step after the bound and reaches a port only at the port's own turn, which
    // under load is some tenths of a second later; marking a tenth of the keep-alive early keeps every port from
    // showing a value good that is older than the keep-alive. A sound quiet line lags at most half the keep-alive and
    // the second by which a TEST may be late, so it stays clear of the earlier bound.
    static constexpr int kLateMarginDivisor = 10;

    double LagMs(double madeAt) const { return DtDiffDateTime(DtGetUtcTime(), std::max(vouchedAt, madeAt)); }
    // The lag beyond which what the peer vouches for is no longer shown live.
    double LateAfterMs() const { return keepAliveTimeout - double(keepAliveTimeout) / kLateMarginDivisor; }
    bool IsLate(double madeAt = 0) const { return keepAliveTimeout > 0 && vouches && LagMs(madeAt) > LateAfterMs(); }
    // Whether the peer has sent on the connection that is up.
    bool HasSent() const { return serial != 0 && sentOn == serial; }

    void Start(bool sameRun) {
        ++serial;
        vouchedAt = 0;
        // Another run of the peer may be of a version that does not vouch; until it does, its silence counts as before.
        if (!sameRun) vouches = false;
    }
    // A packet that the peer made at `madeAt` has come; true when it came late.
    bool Receive(double madeAt) {
        sentOn = serial;
        const bool cameLate = IsLate(madeAt);
        vouchedAt = std::max(vouchedAt, madeAt);
        return cameLate;
    }
    void Vouch(double at) {
        vouchedAt = std::max(vouchedAt, at);
        vouches = true;
    }
};

}  // namespace velmora
