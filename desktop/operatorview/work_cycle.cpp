#include "desktop/operatorview/work_cycle.h"

#include "desktop/operatorview/control_commands.h"

#include <algorithm>
#include <cmath>

#include "core/errors/errors.h"
#include "core/points/point_io.h"
#include "core/queues/link_packing.h"
#include "core/queues/link_queues.h"
#include "desktop/common/forms/screen_cursor.h"
#include "desktop/operatorview/control_commands.h"
#include "desktop/operatorview/journal.h"
#include "desktop/operatorview/scheme_container.h"
#include "desktop/operatorview/sources/event_source.h"
#include "desktop/operatorview/sources/trend_source.h"
#include "desktop/operatorview/station.h"
#include "desktop/operatorview/user_session.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

struct QueueTexts {
    const char* openFailed;
    const char* lost;
    const char* lostByError;
    const char* getFailed;
};

const QueueTexts kPointsTexts{
    "Ошибка открытия очереди данных. Код ошибки %d. %s\n"_cp,
    "Потеряно %d пакетов очереди данных\n"_cp,
    "Потерян пакет %f очереди данных из-за ошибки. Код ошибки %d. %s\n"_cp,
    "Ошибка получения пакета очереди данных. Код ошибки %d. %s\n"_cp,
};

const QueueTexts kEventsTexts{
    "Ошибка открытия очереди событий. Код ошибки %d. %s\n"_cp,
    "Потеряно %d пакетов очереди событий\n"_cp,
    "Потерян пакет %f очереди событий из-за ошибки. Код ошибки %d. %s\n"_cp,
    "Ошибка получения пакета очереди событий. Код ошибки %d. %s\n"_cp,
};

template <class Open, class Get, class Free, class Unpack>
void DrainQueue(LinkQueue& queue, double& last, const QueueTexts& texts, Open open, Get get, Free free, Unpack unpack) {
    if (!queue.IsOpen() && open() < 0) {
        Journal(kJournalTrace, RuntimeFormat{texts.openFailed}, _wingeterrno(), LastErrorText());
        return;
    }
    LinkPacket packet;
    for (;;) {
        const double remembered = last;
        const int length = get(queue, &last, packet);
        if (length == 0) return;
        if (length < 0) {
            Journal(kJournalError, RuntimeFormat{texts.getFailed}, _wingeterrno(), LastErrorText());
            return;
        }
        if (remembered != kNoPacketRead) {
            const int lost = static_cast<int>(std::lround(std::fabs(last - remembered))) - 1;
            if (lost > 0) Journal(kJournalWarning, RuntimeFormat{texts.lost}, lost);
        }
        if (packet.Bytes().empty()) {
            Journal(kJournalWarning, RuntimeFormat{texts.lostByError}, last, _wingeterrno(), LastErrorText());
            continue;
        }
        unpack(packet.Bytes());
        free(queue, packet);
    }
}

}  // namespace

void UnpackPointsPacket(std::span<const std::byte> packet) {
    OperatorTask& station = Station();
    if (packet.size() < sizeof(LinkPacketHeader)) return;
    const auto* const header = reinterpret_cast<const LinkPacketHeader*>(packet.data());
    auto* const trends = static_cast<TMsTrendServer*>(station.trendServer);
    const int rows = static_cast<int>(station.pointCache.size());
    std::span<const std::byte> items = packet.subspan(sizeof(LinkPacketHeader));
    PointRuntime point;
    int row = 0;
    for (int length; (length = LinkUnpackPoint(items, &point, &row)) > 0; items = items.subspan(length)) {
        if (row <= 0 || row >= rows) continue;
        if (TTrendServerChannel* const channel = trends->ChannelOfRow(row)) {
            channel->AddSample(static_cast<std::int32_t>(point.status.Bits()), kSampleFeed, point.time, point.value);
        }
        station.pointCache[row] = point;
    }
    trends->SetCurrentTime(header->time);
}

void UnpackEventsPacket(std::span<const std::byte> packet) {
    OperatorTask& station = Station();
    if (packet.size() < sizeof(LinkPacketHeader)) return;
    const auto* const header = reinterpret_cast<const LinkPacketHeader*>(packet.data());
    const int node = header->node != 0 ? header->node : station.Header().nodeNo;
    TEventList& list = station.eventServer->Events();
    std::span<const std::byte> items = packet.subspan(sizeof(LinkPacketHeader));
    EventRuntime event;
    int row = 0;
    for (int length; (length = LinkUnpackEvent(items, &event, &row)) > 0; items = items.subspan(length)) {
        if (!event.changeMask.Empty() || !list.Restate(node, row, event)) list.Add(node, row, event);
    }
}

namespace {

// What keeps the values in the cache from being shown as they are.
enum class Staleness { None, NotRenewed, WriterDown, Standing };

// The newest packet of the queue, or kNoPacket when it cannot be told now. A writer that was found hung may still hold
// the lock, so the wait is short; the next look tries again.
double NewestPointsPacket(LinkQueue& queue) {
    constexpr int kLockWaitMs = 100;
    const LinkQueueLock lock{queue, kLockWaitMs};
    return lock ? LinkQueueGetHeadPacketNo(queue) : kNoPacket;
}

// While the queue manager is down, and once one is back until it has put a packet. The newest packet is noted at every
// look while it is down, for one that was found hung may still put one before it ends, and that is no packet of the
// one that comes in its place. The numbers only grow, and a look that cannot read the newest keeps what was noted.
bool PointsWriterIsDown() {
    OperatorTask& station = Station();
    if (LinkQueueWriterIsDown(station.Tables(), station.queueWriter)) {
        station.pointsWriterWasDown = true;
        station.newestWhenDown =
            std::max({station.newestWhenDown, station.lastPointsPacket, NewestPointsPacket(station.pointsQueue)});
        return true;
    }
    if (!station.pointsWriterWasDown) return false;
    if (NewestPointsPacket(station.pointsQueue) <= station.newestWhenDown) return true;
    station.pointsWriterWasDown = false;
    station.newestWhenDown = kNoPacket;
    return false;
}

// Until the queue has opened and its first packet has come, nothing has renewed what was copied at attach: the values
// are shown as not good until then, and then as they were copied, with what the queue has carried. Nor while the
// queue manager is down, until the first packet of the one that comes back: the values are then shown as they were
// when it went down, with every packet since. Nor while the administrator's cycle stands still, which leaves the
// queue as it was: the values are shown as not good until a whole cycle has run again, and then as they were, with
// what the queue has carried since.
Staleness PointsStaleness() {
    OperatorTask& station = Station();
    if (!station.pointsQueue.IsOpen()) return Staleness::NotRenewed;
    if (PointsWriterIsDown()) return Staleness::WriterDown;
    if (!CycleIsMoving(station.cycle, station.Tables())) return Staleness::Standing;
    if (station.pointsMarkedLost && station.lastPointsPacket == kNoPacketRead) return Staleness::NotRenewed;
    return Staleness::None;
}

// The values are kept unmarked as they were when they were first marked: the station reads no packet while they are
// stale, save before the first, and all packets after the last one read renew them.
Staleness MarkPointsWhileTheQueueIsStale() {
    OperatorTask& station = Station();
    const Staleness staleness = PointsStaleness();
    if (staleness == Staleness::None) {
        if (!station.unmarkedCache.empty() && station.unmarkedCache.size() == station.pointCache.size()) {
            station.pointCache.swap(station.unmarkedCache);
        }
        station.unmarkedCache.clear();
        station.pointsMarkedLost = false;
        return staleness;
    }
    if (!station.pointsMarkedLost) {
        station.unmarkedCache = station.pointCache;
        for (PointRuntime& point : station.pointCache) point.status.Set(kLostKeeperMark);
    }
    station.pointsMarkedLost = true;
    return staleness;
}

}  // namespace

void ReadPointsQueue() {
    OperatorTask& station = Station();
    const TScreenCursorGuard wait = station.lastPointsPacket < 0 ? SetScreenCursor(Qt::WaitCursor) : nullptr;
    if (!station.pointsQueue.IsOpen() && OpenPointsQueue() < 0) {
        Journal(kJournalTrace, RuntimeFormat{kPointsTexts.openFailed}, _wingeterrno(), LastErrorText());
        MarkPointsWhileTheQueueIsStale();
        return;
    }
    const Staleness staleness = MarkPointsWhileTheQueueIsStale();
    if (staleness == Staleness::WriterDown || staleness == Staleness::Standing) return;
    // The first packets bring every point that has changed since the queue was made, and every point that the queue
    // manager does not leave to the history in its first cycle; the others are as they were copied.
    const bool renewing =
        staleness == Staleness::NotRenewed && station.unmarkedCache.size() == station.pointCache.size();
    if (renewing) station.pointCache.swap(station.unmarkedCache);
    DrainQueue(station.pointsQueue, station.lastPointsPacket, kPointsTexts, OpenPointsQueue, LinkGetPointsPacket,
               LinkFreePointsPacket, UnpackPointsPacket);
    if (staleness != Staleness::NotRenewed) return;
    if (station.lastPointsPacket == kNoPacketRead) {
        if (renewing) station.pointCache.swap(station.unmarkedCache);
        return;
    }
    station.unmarkedCache.clear();
    station.pointsMarkedLost = false;
}

void ShowPointsWhileTheCycleStandsStill() {
    OperatorTask& station = Station();
    if (!station.Attached() || station.pointsMarkedLost) return;
    if (MarkPointsWhileTheQueueIsStale() != Staleness::None && station.container != nullptr) {
        station.container->RefreshFrames();
    }
}

void ReadEventsQueue() {
    OperatorTask& station = Station();
    const bool first = station.lastPointsPacket < 0 || station.lastEventsPacket < 0;
    const TScreenCursorGuard wait = first ? SetScreenCursor(Qt::WaitCursor) : nullptr;
    DrainQueue(station.eventsQueue, station.lastEventsPacket, kEventsTexts, OpenEventsQueue, LinkGetEventsPacket,
               LinkFreeEventsPacket, UnpackEventsPacket);
}

void RunWorkCycle() {
    OperatorTask& station = Station();
    auto* const trends = static_cast<TMsTrendServer*>(station.trendServer);
    TEventList& events = station.eventServer->Events();
    trends->MapChannels();
    trends->BeginUpdate(kDataBegin);
    events.BeginUpdate();
    try {
        ReadPointsQueue();
        ReadEventsQueue();
    } catch (...) {
        events.EndUpdate();
        trends->EndUpdate(kDataEnd);
        throw;
    }
    events.EndUpdate();
    trends->EndUpdate(kDataEnd);
    station.container->RefreshFrames();
    ReportCommandOutcomes();
    CheckUserSession();
}

}  // namespace velmora
