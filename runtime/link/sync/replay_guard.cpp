#include "runtime/link/sync/replay_guard.h"

namespace velmora {

void ReplayGuard::SetCapacity(int records) {
    const std::scoped_lock lock{mutex_};
    shown_.resize(static_cast<std::size_t>(std::max(records, 0)));
}

void ReplayGuard::Started(int line, bool sameRun) {
    const std::scoped_lock lock{mutex_};
    if (line < 0 || line >= std::ssize(lines_)) return;
    Line& at = lines_[line];
    at.afterState = false;
    if (sameRun) return;
    ++at.run;
    at.latest.reset();  // a new run numbers its packets anew
}

// A record that is as old as the one shown is the same one, and passes. Record 0, which every peer sends of its own,
// passes as it did, and so does a number outside the table, which nothing shows.
int ReplayGuard::Sift(int line, ByteView packet, Bytes& current) {
    const std::scoped_lock lock{mutex_};
    const double number = ByteReader{packet}.Read<LinkPacketHeader>().packetNo;
    Line* at = line >= 0 && line < std::ssize(lines_) ? &lines_[line] : nullptr;
    if (at && number > 0 && at->latest && number <= *at->latest) {
        return FilterPacket(
            kind_, packet, [](int) { return false; }, current);
    }

    bool newer = false;
    const int count = FilterPacket(
        kind_, packet,
        [&](int record, ByteView bytes) {
            if (!at || record <= 0 || record >= std::ssize(shown_)) return true;
            Shown& shown = shown_[record];
            const double time = kind_.timeOf(bytes);
            const bool comparable = shown.line == line && shown.run == at->run;
            if (comparable && at->afterState && time < shown.time) return false;
            newer = newer || !comparable || time > shown.time;
            shown = {time, line, at->run};
            return true;
        },
        current);
    if (!at) return count;
    if (number <= 0) {
        at->afterState = true;
    } else {
        at->latest = std::max(number, at->latest.value_or(number));
        if (newer) at->afterState = false;
    }
    return count;
}

}  // namespace velmora
