#include "tools/viewers/frame/watch.h"

#include <cmath>
#include <thread>

#include "core/time/date_time.h"

namespace velmora {
namespace {

void OpenQueue(const Viewer& viewer, const QueueAccess& access, LinkQueue& queue) {
    if (access.open(viewer.shm, access.version, queue) < 0) {
        QuitWithError("Unable to open %s queue. Error code %d. %s\n", access.name);
    }
}

void WarnOfLostPackets(double previous, double present) {
    const double distance = std::abs(present - previous);
    if (previous != kNoPacket && distance > 1) Print("\rWarning: lost %.f packet(s)          \n", distance - 1);
}

}  // namespace

void Watch(const Viewer& viewer, WatchInterval interval, const std::function<std::string()>& pass) {
    do {
        const std::string progress = pass();
        Print("\r%s %s", TimeText(DtGetUtcTime(), viewer.style), progress);
        if (!FlushOutput()) return;
        std::this_thread::sleep_for(interval);
    } while (interval != WatchInterval::zero() && ShmIsAdmExists(viewer.admId));
    Print("\n");
}

void WatchQueue(const Viewer& viewer, const QueueAccess& access, WatchInterval interval,
                const std::function<void(ByteView packet)>& show) {
    LinkQueue queue;
    OpenQueue(viewer, access, queue);
    LinkPacket packet;
    double last = kNoPacket;
    Watch(viewer, interval, [&] {
        do {
            const double previous = last;
            const int length = access.nextPacket(queue, &last, packet);
            if (length < 0) QuitWithError("Unable to get %s packet. Error code %d. %s\n", access.name);
            if (length == 0) break;
            WarnOfLostPackets(previous, last);
            if (packet.Bytes().empty()) {
                Print("\rWarning: lost packet %.f due to the error. Error code %d\n", last, _wingeterrno());
                continue;
            }
            show(packet.Bytes());
        } while (FlushOutput());
        return StrPrintf("L %.f", last);
    });
}

LinkPacket ReadLastKnown(const Viewer& viewer, const QueueAccess& access, const Selection& listed) {
    LinkQueue queue;
    OpenQueue(viewer, access, queue);
    LinkPacket packet;
    double last = kNoPacket;
    if (access.lastKnown(queue, &last, listed.empty() ? kAllRecords : LinkRecordList{listed}, packet) < 0) {
        QuitWithError("Unable to get lask known %s packet. Error code %d. %s\n", access.name);
    }
    return packet;
}

}  // namespace velmora
