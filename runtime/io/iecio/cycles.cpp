// The input turn, the output turn, and the way of received objects to the points and to HISTORY.
#include "core/time/date_time.h"
#include "runtime/io/iecio/iec_io.h"

namespace velmora::iec60870 {
namespace {

bool IsValid(const RemoteLink& link) {
    return link.address.station->validity.Valid();
}

Reading ReadInput(const RemoteLink& link) {
    if (!link.address.hasValue) return Reading::Failed();
    return {link.address.lastRaw, IsValid(link) ? PointStatusWord{} : PointStatus::IoError};
}

// Only a CP56Time2a is in the station's zone; the driver has made every other time from its own UTC clock.
double UtcOf(const IecInfoObject& object, const RemoteStation& station) {
    const bool stationTime = TypeOf(object.typeId).tag == TimeTag::Cp56 && IsMonitored(object.typeId);
    return stationTime ? DtTzTimeToUtcTime(object.time, station.Zone()) : object.time;
}

}  // namespace

void IecIo::ReadCycle() {
    lines_.RefreshStates();
    const std::scoped_lock lock{mutex_};
    lines_.ForEachDevice([this](const RemoteLine& line, RemoteStation& station) {
        const bool online = line.up && Iec870cGetDeviceState(line.handle, station.handle) == 1;
        if (station.validity.Take(online, {.line = line.name, .address = station.address}) == Validity::Gained)
            station.ForceOutputs();
        // Also when offline: what came before the link broke belongs in the history.
        Drain(line, station);
    });
    links_.MarkFailedOutputs([](RemoteLink& link) { return std::exchange(link.address.refused, false); });
    links_.Read(ReadInput, IsValid);
}

int IecIo::OnOverflow(int line, int device, int /*reserved*/, void* user) {
    if (!user) return Fail(kEINVAL);
    IecIo& task = *static_cast<IecIo*>(user);
    const std::string name = Iec870cGetLineName(line);

    const std::scoped_lock lock{task.mutex_};
    RemoteLine* found = task.lines_.FindByHandle(line);
    if (found) {
        const auto isThatOne = [device](const RemoteStation& station) { return station.handle == device; };
        const auto station = std::ranges::find_if(found->devices, isThatOne);
        if (station != found->devices.end()) return task.Drain(*found, *station);
    }
    LogPrintf(kLogDebug, "%s: Unknown %s handle, received data ignored\n", name, found ? "device" : "line");
    return -1;
}

int IecIo::Drain(const RemoteLine& line, RemoteStation& station) {
    const int count = Iec870cGetDeviceData(line.handle, station.handle, received_);
    if (count <= 0) return count;

    packet_.Clear();
    for (const IecInfoObject& object : std::span{received_}.first(count)) {
        for (const RemoteLink* link : station.Take(object)) Record(*link, UtcOf(object, station), object.value);
    }
    PublishHistory();
    return count;
}

void IecIo::Record(const RemoteLink& link, double time, double raw) {
    PointRuntime record{.time = time,
                        .value = raw,
                        .status = link.runtime->status & (PointStatus::Simulated | PointStatus::Masked),
                        .valueType = link.io.point->daType};
    // A copy, so that the gradient check of the point itself goes from cycle to cycle.
    PointIOData conversion = link.io;
    if (ShmPutPointIOValue(record, conversion, raw) > kPointIgnored) packet_.Add(link.pointNo, record);
}

bool IecIo::OpenHistory(int failureLevel) {
    if (history_.IsOpen() || LinkOpenHistoryQueue(frame_.Tables(), kHistoryQueueVersion, history_) >= 0) return true;
    LogPrintf(failureLevel, "Unable to open HISTORY queue. Error code %d. %s\n", _wingeterrno(), LastErrorText());
    return false;
}

void IecIo::PublishHistory() {
    if (!OpenHistory(kLogTrace)) return;
    LinkFreeUnusedHistory(history_);
    LinkPacketHeader& header = packet_.Header();
    if (header.count == 0) return;

    const TablePointers& tables = frame_.Tables();
    header.time = DtGetUtcTime();
    header.cycleNo = tables.header->cycleNo;
    header.flags = tables.pointRuntime[0].status.Bits();
    const bool queued = LinkPutHistoryPacket(history_, packet_.Bytes(), LinkPutMode::KeepOldest) >= 0;
    const double packetNo = header.packetNo;
    if (queued) {
        LogPrintf(kLogDebug, "Generated HISTORY packet %.f of %d points\n", packetNo, int{header.count});
    } else {
        LogPrintf(kLogError, "Unable to add packet %.f to the HISTORY queue. Error code %d. %s\n", packetNo,
                  _wingeterrno(), LastErrorText());
    }
}

void IecIo::WriteCycle() {
    lines_.ForEachDevice([](const RemoteLine& line, RemoteStation& station) { station.MakeDueRequests(line.handle); });

    orders_.clear();
    {
        const auto isDue = [](const RemoteLink& link) {
            return link.address.selected || link.address.station->WritesAll();
        };
        const std::scoped_lock lock{mutex_};
        links_.TakeOutputs(isDue, [this](RemoteLink& link, double raw) {
            RemoteAddress& at = link.address;
            at.lastRaw = raw;
            const bool selected = std::exchange(at.selected, false);
            orders_.push_back({.link = &link, .raw = raw, .select = at.station->selectBeforeOperate && !selected});
        });
    }
    for (const Order& order : orders_) {
        if (!Carry(order)) order.link->status.Set(PointStatus::IoError);
    }
    lines_.ForEachDevice([](const RemoteLine&, RemoteStation& station) { station.EndOutputTurn(); });
}

// Returns once the driver has finished with a command.
bool IecIo::Carry(const Order& order) {
    const RemoteAddress& at = order.link->address;
    if (at.typeId == kClockSync || at.typeId == kInterrogation) {
        const int request = at.typeId == kClockSync ? kIecRequestClockSync : at.group;
        if (order.raw != 0) Iec870cAsyncCmd(at.line->handle, at.station->handle, request);
        return true;
    }
    const IecInfoObject command{.typeId = at.typeId,
                                .commonAddress = at.station->address,
                                .objectAddress = at.objectAddress,
                                .time = DtGetUtcTime(),
                                .value = order.raw};
    int result = -1;
    if (at.line->up) Iec870cSendQuery(at.line->handle, command, at.qualifier, order.select ? 1 : 0, &result, nullptr);
    return result == 0;
}

}  // namespace velmora::iec60870
