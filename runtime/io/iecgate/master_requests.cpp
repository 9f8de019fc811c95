// What masters ask for and command. All of this runs on the driver's threads.
#include "runtime/io/iecgate/iec_gate.h"

namespace velmora::iec60870 {
namespace {

constexpr int kFailed = -1;

struct Feed {
    IecQueueKind queue;
    Transmit flag;
    std::string_view name;
};

constexpr Feed kFeeds[] = {
    {IecQueueKind::Class1, Transmit::Class1, "CLASS1"},
    {IecQueueKind::Class2, Transmit::Class2, "CLASS2"},
    {IecQueueKind::Sporadic, Transmit::Spontaneous, "SPORADIC"},
};

LocalStation* FindStation(const StationDriver::Line* line, int commonAddress, std::string_view master) {
    if (!line) {
        LogPrintf(kLogDebug, "%s: Unknown line handle\n", master);
        return nullptr;
    }
    LocalStation* station = line->FindDevice({commonAddress});
    if (!station) LogPrintf(kLogDebug, "%s: Unknown ASDU addr %d\n", master, commonAddress);
    return station;
}

int CountOf(const IecObjects& objects, std::string_view master, double packetNo) {
    if (objects.empty()) {
        LogPrintf(kLogDebug, "%s: POINTS packet %.f has no points, skipped\n", master, packetNo);
    } else {
        LogPrintf(kLogDebug, "%s: Got %d points to send\n", master, objects.size());
    }
    return static_cast<int>(objects.size());
}

}  // namespace

int IecGate::OnGetObjects(int line, int connection, int commonAddress, int objectAddress, int typeId, int qualifier,
                          IecObjects* objects, int* newData, double* cursor, void* user) {
    IecGate& gate = *static_cast<IecGate*>(user);
    const std::string master = Iec870sGetLineName(line, connection);
    if (newData) *newData = 0;

    // Resumed after the administrator found it late or hung, it would answer from what it held then.
    if (!gate.Frame().IsInGoodStanding()) {
        LogPrintf(kLogDebug, "%s: Task is not at work, request refused\n", master);
        return kFailed;
    }
    const auto lock = gate.LockPoints();
    const LocalStation* station = FindStation(gate.lines_.FindByHandle(line), commonAddress, master);
    if (!station) return kFailed;
    switch (typeId) {
        case kInterrogation: return gate.Interrogate(*station, qualifier, master, *objects);
        case kRead: return gate.Read(*station, objectAddress, master, *objects);
        case kIecNewData: return gate.TakeChanges(*station, qualifier, master, *cursor, *objects);
        default: return 0;
    }
}

int IecGate::Interrogate(const LocalStation& station, int qualifier, std::string_view master, IecObjects& objects) {
    if (!UpdateImages(master)) return kFailed;
    LogPrintf(kLogDebug, "%s: Requesting current DATA packet, group %d\n", master, qualifier);
    station.Collect(TransmitOfGroup(qualifier - kStationInterrogation), kNoPacket, objects);
    return CountOf(objects, master, packetNo_);
}

int IecGate::Read(const LocalStation& station, int objectAddress, std::string_view master, IecObjects& objects) {
    if (!UpdateImages(master)) return kFailed;
    const std::optional<int> pointNo = station.PointAt(objectAddress);
    if (!pointNo) {
        LogPrintf(kLogDebug, "%s: Unknown object addr %d, type %d\n", master, objectAddress, kRead);
        return kFailed;
    }
    LogPrintf(kLogDebug, "%s: Requesting single POINT packet, point %d\n", master, *pointNo);
    station.CollectReadable(*pointNo, objects);
    return CountOf(objects, master, packetNo_);
}

int IecGate::TakeChanges(const LocalStation& station, int qualifier, std::string_view master, double& cursor,
                         IecObjects& objects) const {
    const auto feed = std::ranges::find(kFeeds, qualifier, [](const Feed& f) { return IecRefillQualifier(f.queue); });
    if (feed == std::end(kFeeds)) return 0;
    LogPrintf(kLogDebug, "%s: Checking for new %s points, start from %.f\n", master, feed->name, cursor);
    station.Collect(feed->flag, std::exchange(cursor, packetNo_), objects);
    return CountOf(objects, master, packetNo_);
}

int IecGate::OnSetObject(int line, int connection, int cause, int qualifier, int select, const IecInfoObject& object,
                         void* user) {
    IecGate& gate = *static_cast<IecGate*>(user);
    const std::string master = Iec870sGetLineName(line, connection);

    std::vector<DirectCommand> orders;
    int confirmation = 0;
    {
        const auto lock = gate.LockCommands();
        const Line* found = gate.lines_.FindByHandle(line);
        LocalStation* station = FindStation(found, object.commonAddress, master);
        if (!station && found) return -kUnknownCommonAddress;
        if (!station) return cause == kActivation ? -kActivationConfirmed : -kDeactivationConfirmed;
        confirmation = station->Obey({master, cause, qualifier, select != 0, object}, orders);
    }
    // Sent with no lock held: a command for another node's point may wait seconds for its outcome, and the task's
    // configuration, its dump and the other masters' commands go on meanwhile.
    if (orders.empty()) return confirmation;
    switch (gate.Commands().SendAll(orders)) {
        case CommandEnd::Done: return confirmation;
        // Neither confirmation would be true: a negative one would have the master repeat what may have been done.
        case CommandEnd::Unknown: return kIecNoConfirmation;
        case CommandEnd::NotDone: break;
    }
    return -confirmation;
}

}  // namespace velmora::iec60870
