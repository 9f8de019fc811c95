// The server's configuration, its turn and its dump. What masters ask for is handled in master_requests.cpp.
#include "runtime/io/iecgate/iec_gate.h"

#include <set>

namespace velmora::iec60870 {
namespace {

constexpr StationRules kRules{.commonAddresses = {0, 255}, .groups = {1, kLastGroup}};

ChainMatcher Chains() {
    return {kServerChains,
            {{kSerialPortLevel, kSerialStationLevel, Maybe(kGroupLevel), kObjectLevel},
             {kNetworkLevel, kTcpStationLevel, Maybe(kAsduLevel), Maybe(kGroupLevel), kObjectLevel}}};
}

int FreeObjects(int /*line*/, int /*connection*/, IecObjects* objects, void* /*user*/) {
    if (!objects) return Fail(kEINVAL);
    *objects = IecObjects{};
    return 0;
}

void DumpLine(const StationDriver::Line& line) {
    DumpLineTitle(line);
    if (line.type == IecLineType::Tcp) {
        DumpTcpOptions(line.options);
    } else {
        LogPrintf(kLogRuntime, "  Options: %s, LBT=%d\n", SerialFormatText(line.options.serial),
                  line.options.serial.lastByteTimeout);
    }
    DumpSizes(line.options.sizes);
    for (const LocalStation& station : line.devices) station.Dump();
}

}  // namespace

IecGate::IecGate(const TaskFrame& frame) : ServerFrame{frame}, chains_{Chains()} {
    Iec870sSetGetObjectProc(OnGetObjects, this);
    Iec870sSetSetObjectProc(OnSetObject, this);
    Iec870sSetFreeObjectProc(FreeObjects, this);
    Iec870sSetServingProc(OnServing, this);
}

IecGate::~IecGate() {
    lines_.Close();
    LogPrint(kLogInfo, "I/O lines are closed\n");
    Iec870sSetServingProc(nullptr, nullptr);
    Iec870sSetFreeObjectProc(nullptr, nullptr);
    Iec870sSetSetObjectProc(nullptr, nullptr);
    Iec870sSetGetObjectProc(nullptr, nullptr);
}

void IecGate::Rebuild() {
    const TablePointers& tables = Frame().Tables();
    lines_.BeginRebuild();
    const auto rows = chains_.Resolve<LocalAddress>(tables, [this](DeviceChain& chain) { return Resolve(chain); });
    links_.Rebuild(tables, rows, ServerLinks("IECGATE"));
    AttachLinks();

    // The new images count as no newer than the old, so that a master that was up to date gets nothing twice.
    Points().ReadChanged(nullptr, servedPoints_,
                         [this](int pointNo, const PointRuntime& point) { Store(pointNo, point); });
}

LocalAddress IecGate::Resolve(DeviceChain& chain) {
    const StationChain read = StationChain::Read(chain, kRules);
    if (!chain.Usable()) return {};

    Line& line = lines_.AddLine(read.lineType, read.lineRow->sIndex, [&] {
        IecLineOptions options = read.ReadLineOptions();
        Iec870sCheckLineOptions(read.lineRow->sIndex, read.lineType, options);
        return options;
    });
    LocalStation& station = lines_.AddDevice(line, {read.commonAddress}, [&](LocalStation& added) {
        added.ReadOptions(DeviceOptions{*read.stationRow});
        line.options.sizes = read.ReadSizes();
        if (Iec870sCheckDeviceOptions(line.options) == 0) return;
        LogPrintf(kLogWarning, "Line %s device %d: incorrect device params. Using IEC 60870-5-104 default params\n",
                  line.name, added.address);
    });
    return {.lineName = line.name,
            .station = &station,
            .typeId = read.typeId,
            .objectAddress = read.objectAddress,
            .group = read.group,
            .impulse = DeviceOptions{chain.Last()}.Flag("Impulse")};
}

void IecGate::AttachLinks() {
    // Inputs first, so that a point that is both commanded and shown has the command as its first object.
    links_.Sort([](const LocalLink& a, const LocalLink& b) { return a.direction < b.direction; });

    servedPoints_.clear();
    servedByPoint_.assign(Frame().Tables().points.size(), {});
    std::set<std::pair<const LocalStation*, int>> attached;
    for (LocalLink& link : links_.All()) {
        if (!link.Enabled()) continue;
        LocalStation& station = *link.address.station;
        station.Attach(link, attached.emplace(&station, link.pointNo).second);
        if (link.address.IsCommand()) continue;

        std::vector<LocalLink*>& served = servedByPoint_[link.pointNo];
        if (served.empty()) servedPoints_.push_back(link.pointNo);
        served.push_back(&link);
    }
}

void IecGate::Reconcile() {
    lines_.Reconcile(Frame().AdmId());
    LogPrintf(kLogRuntime, "SHM update: input points %d, output %d, lines %d, devices %d\n", links_.Counts().inputs,
              links_.Counts().outputs, lines_.LineCount(), lines_.DeviceCount());
}

void IecGate::Work(int /*entry*/) {
    {
        const auto lock = LockPoints();
        UpdateImages();
    }
    lines_.RefreshStates();
    for (const Line& line : lines_) {
        // One call is for all the devices of the line.
        if (line.handle != kNoHandle) Iec870sSendNewData(line.handle, 0);
    }
}

// The changes that masters get by themselves come only with the turns, which tell the driver of them. A task that the
// administrator has found late, held up, would leave a master that seldom interrogates with its last values as the
// present ones while the link stays up: so its masters are sent away until it has its turns again, and take the values
// as not live meanwhile.
int IecGate::OnServing(int /*line*/, void* user) {
    IecGate& gate = *static_cast<IecGate*>(user);
    const bool serving = gate.Frame().IsInGoodStanding();
    if (gate.closing_.exchange(!serving) == serving) {
        LogPrint(kLogWarning, serving ? "Task is at work again, masters are served\n"
                                      : "Task is not at work, masters are not served\n");
    }
    return serving ? 1 : 0;
}

bool IecGate::UpdateImages(std::string_view master) {
    const auto store = [this](int pointNo, const PointRuntime& point) { Store(pointNo, point); };
    return Points().ReadChanged(&packetNo_, servedPoints_, store, master.empty() ? "" : StrPrintf("%s: ", master));
}

void IecGate::Store(int pointNo, const PointRuntime& point) {
    for (LocalLink* link : servedByPoint_[pointNo]) link->address.station->Store(*link, point, packetNo_);
}

void IecGate::Dump() {
    const auto lock = LockCommands();  // Both kinds of callback change the links' last values.
    const auto pointsLock = LockPoints();
    for (const Line& line : lines_) DumpLine(line);
    links_.Counts().Dump(ServerLinks({}));
    links_.Dump([](const LocalLink& link) {
        const LocalAddress& at = link.address;
        return StrPrintf("line %s, ASDU addr %d, object addr %d, value %g", at.lineName, at.station->address,
                         at.objectAddress, at.lastRaw);
    });
}

}  // namespace velmora::iec60870
