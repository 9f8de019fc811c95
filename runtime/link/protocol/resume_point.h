// Where a data or event client goes on after a break. It lives as long as the line, and reads no clock itself.
// An archiving client never gives up history; any other prefers the present state to a long replay.
#pragma once

#include <chrono>

#include "runtime/link/protocol/node_packets.h"

namespace velmora {

class ResumePoint {
public:
    using Moment = std::chrono::steady_clock::time_point;

    struct Reunion {
        bool archives = false;
        bool sameRun = false;      // the server has the start time that it had before
        int lineBreakTimeout = 0;  // ms; 0 tolerates any break
        Moment now = {};
    };

    // Where an earlier line to the same run of the server stopped.
    void Recall(double packetNo) { packetNo_ = packetNo; }

    // A packet of the present state has number 0, and moves nothing.
    void Accepted(double packetNo) {
        if (packetNo > 0) packetNo_ = packetNo;
    }

    // The last packet accepted, or what the line resumes after.
    double Place() const { return packetNo_; }

    void Ended(Moment now, bool byError) {
        endedAt_ = now;
        endedByError_ = byError;
    }

    // The number for the start packet.
    double Resume(const Reunion& reunion) {
        const std::chrono::milliseconds limit{reunion.lineBreakTimeout};
        const bool longBreak = limit.count() > 0 && reunion.now - endedAt_ > limit;
        if (!reunion.sameRun) {
            packetNo_ = reunion.archives ? kFromOldestPacket : kFromPresentState;
        } else if (!reunion.archives && (endedByError_ || longBreak)) {
            packetNo_ = kFromPresentState;
        }
        return packetNo_;
    }

private:
    double packetNo_ = kFromPresentState;
    Moment endedAt_;
    bool endedByError_ = false;
};

}  // namespace velmora
