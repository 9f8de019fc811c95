#include "runtime/io/iecgate/local_station.h"

#include <set>

#include "core/format/formats.h"

namespace velmora::iec60870 {
namespace {

FlagSet<Transmit> FlagsOf(int typeId, int group) {
    if (!IsMonitored(typeId)) return {};
    const std::string_view name = TypeOf(typeId).mnemonic;
    const bool event = name.starts_with("M_EP");
    const bool timed = event || UntimedType(typeId) != typeId;

    FlagSet<Transmit> flags = Transmit::Spontaneous | Transmit::Station | TransmitOfGroup(group);
    flags.Set(timed ? Transmit::Class1 : Transmit::Class2);
    flags.Set(Transmit::Read, !event && !name.starts_with("M_IT"));
    return flags;
}

int ModeOf(int qualifier, bool impulseByDefault) {
    if (qualifier == kShortPulse || qualifier == kLongPulse) return kDirectImpulse;
    return qualifier != kPersistent && impulseByDefault ? kDirectImpulse : kDirectLevel;
}

std::string_view StageOf(const MasterCommand& command) {
    if (command.cause == kDeactivation) return "COT_DEACT";
    return command.select ? "SELECT" : "EXEC";
}

}  // namespace

void LocalStation::Attach(LocalLink& link, bool firstOfPoint) {
    LocalAddress& at = link.address;
    if (at.IsCommand()) {
        if (firstOfPoint) commanded_[{at.objectAddress, at.typeId}].push_back(&link);
        return;
    }
    at.place = served_.size();
    served_.push_back({.object = {.typeId = at.typeId, .commonAddress = address, .objectAddress = at.objectAddress},
                       .flags = FlagsOf(at.typeId, at.group),
                       .link = &link});
}

void LocalStation::Store(LocalLink& link, const PointRuntime& point, double packetNo) {
    Served& served = served_[link.address.place];
    ShmGetPointIOValue(point, link.io, link.address.lastRaw);
    served.object.value = link.address.lastRaw;
    served.object.time = DtUtcTimeToTzTime(point.time, Zone());
    served.object.SetQuality(point.status);
    served.packetNo = packetNo;
}

void LocalStation::Collect(Transmit flag, double after, IecObjects& objects) const {
    for (const Served& served : served_) {
        if (served.packetNo <= after || !served.flags.Has(flag)) continue;
        if (objects.empty()) objects.reserve(served_.size() + 1);  // an interrogation gets its end mark appended
        objects.push_back(served.object);
    }
}

void LocalStation::CollectReadable(int pointNo, IecObjects& objects) const {
    for (const Served& served : served_) {
        const bool readable = served.packetNo != kNoPacket && served.flags.Has(Transmit::Read);
        if (readable && served.link->pointNo == pointNo) objects.push_back(served.object);
    }
}

std::optional<int> LocalStation::PointAt(int objectAddress) const {
    const auto isThere = [&](const Served& served) { return served.object.objectAddress == objectAddress; };
    const auto found = std::ranges::find_if(served_, isThere);
    return found != served_.end() ? std::optional{found->link->pointNo} : std::nullopt;
}

int LocalStation::Obey(const MasterCommand& command, std::vector<DirectCommand>& orders) {
    const IecInfoObject& object = command.object;
    LogPrintf(kLogInfo, "%s: Write command, ASDU addr %d, object addr %d, object type %d, value %g, stage %s\n",
              command.master, address, object.objectAddress, object.typeId, object.value, StageOf(command));
    const bool deactivation = command.cause == kDeactivation;
    if (object.typeId == kClockSync) return SetClock(command, orders);
    if (!deactivation && !command.select) return Execute(command, orders);

    if (!selectBeforeOperate) {
        LogPrintf(kLogRuntime, "%s: Write command ignored: SELECT command is disabled by device SBO option\n",
                  command.master);
        return deactivation ? -kDeactivationConfirmed : -kActivationConfirmed;
    }
    DropSelection(command.master);
    return deactivation ? kDeactivationConfirmed : Select(command);
}

int LocalStation::SetClock(const MasterCommand& command, std::vector<DirectCommand>& orders) const {
    const double utc = DtTzTimeToUtcTime(command.object.time, Zone());
    LogPrintf(kLogRuntime, "%s: control command SET TIME, new time %s (UTC)\n", command.master,
              FmtDateTimeToStr("ddddd tt.zzz", utc));
    orders.push_back(CommandSender::TimeCommand(utc));
    return kActivationConfirmed;
}

int LocalStation::Select(const MasterCommand& command) {
    const std::span<LocalLink* const> targets = Targets(command);
    if (targets.empty()) return -kUnknownObjectAddress;
    for (const LocalLink* link : targets) {
        LogPrintf(kLogRuntime, "%s: Write command SELECTED, point %d\n", command.master, link->pointNo);
    }
    selection_ = command.object;
    return kActivationConfirmed;
}

int LocalStation::Execute(const MasterCommand& command, std::vector<DirectCommand>& orders) {
    if (selectBeforeOperate && !UseSelection(command)) return -kActivationConfirmed;
    const std::span<LocalLink* const> targets = Targets(command);
    if (targets.empty()) return -kUnknownObjectAddress;

    for (LocalLink* link : targets) {
        link->address.lastRaw = command.object.value;
        const int mode = ModeOf(command.qualifier, link->address.impulse);
        orders.push_back(CommandSender::RawValueCommand(*link, command.object.value, mode, command.master));
    }
    return kActivationConfirmed;
}

// Ends the selection, whether or not it was for this command.
bool LocalStation::UseSelection(const MasterCommand& command) {
    const std::optional<IecInfoObject> selected = std::exchange(selection_, std::nullopt);
    if (!selected) {
        LogPrintf(kLogRuntime, "%s: Write command ignored: command must be SELECTED first\n", command.master);
        return false;
    }
    const IecInfoObject& given = command.object;
    const bool same = selected->typeId == given.typeId && selected->objectAddress == given.objectAddress &&
                      selected->value == given.value;
    if (!same)
        LogPrintf(kLogRuntime, "%s: Write command DEACTIVATED: incorrect EXECUTE stage params\n", command.master);
    return same;
}

void LocalStation::DropSelection(std::string_view master) {
    if (selection_) LogPrintf(kLogRuntime, "%s: Write command DEACTIVATED\n", master);
    selection_.reset();
}

std::span<LocalLink* const> LocalStation::Targets(const MasterCommand& command) const {
    const auto found = commanded_.find({command.object.objectAddress, command.object.typeId});
    if (found != commanded_.end()) return found->second;
    LogPrintf(kLogInfo, "%s: Write command ignored: unknown object address\n", command.master);
    return {};
}

void LocalStation::Dump() const {
    std::set<int> servedPoints;
    std::vector<const LocalLink*> links;
    for (const Served& served : served_) {
        servedPoints.insert(served.link->pointNo);
        links.push_back(served.link);
    }
    for (const auto& [key, targets] : commanded_) links.insert(links.end(), targets.begin(), targets.end());

    LogPrintf(kLogRuntime, "  ASDU %d: M objects %d, C objects %d\n", address, servedPoints.size(),
              links.size() - served_.size());
    DumpOptions();
    for (const LocalLink* link : links)
        DumpObject(link->address.objectAddress, link->address.typeId, link->address.lastRaw);
}

}  // namespace velmora::iec60870
