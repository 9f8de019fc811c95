// The server's configuration, its turn and its dump. What masters write is handled in master_writes.cpp.
#include "runtime/io/modbusgate/modbus_gate.h"

#include <set>

#include "core/points/point_liveness.h"
#include "core/shm/cycle_limits.h"

namespace velmora::modbus {
namespace {

constexpr ChainLevel kBit{.types = {kHwBit}, .givesDirection = true};

// What a master writes is an input of the node.
constexpr RegisterRules kRegisterRules{.writeDirection = IoType::Input, .bitsPhrase = "bits"};

ChainMatcher Chains() {
    return {kServerChains,
            {{kSerialPortLevel, kUnitLevel},
             {kSerialPortLevel, kUnitLevel, kRegisterLevel, Maybe(kBit)},
             {kNetworkLevel, kUnitLevel},
             {kNetworkLevel, kUnitLevel, kRegisterLevel, Maybe(kBit)}}};
}

ModbusSlaveLineOptions ReadLineOptions(const DeviceRecord& row, ModbusLineType type) {
    const DeviceOptions given{row};
    ModbusSlaveLineOptions options;
    if (type == ModbusLineType::Tcp) {
        options.port = given.Integer("Port");
        options.writeTimeout = given.Integer("WriteTimeout");
        options.keepAliveTimeout = given.Integer("ClientTimeout", given.Integer("KeepAliveTimeout"));
    } else {
        options.serial = ReadSerialOptions(given);
    }
    ModbusSlaveCheckLineOptions(row.sIndex, type, options);
    return options;
}

void DumpLine(const SlaveDriver::Line& line) {
    const bool tcp = line.type == ModbusLineType::Tcp;
    const ModbusSlaveLineOptions& options = line.options;
    LogPrintf(kLogRuntime, "Line %s: type %s, devices %d, state %s\n", line.name, tcp ? "TCP" : "SERIAL",
              line.devices.size(), line.StateText());
    if (tcp) {
        LogPrintf(kLogRuntime, "  Options: Port=%d, WTM=%d, KATM=%d\n", options.port, options.writeTimeout,
                  options.keepAliveTimeout);
    } else {
        LogPrintf(kLogRuntime, "  Options: %s, LBT=%d\n", SerialFormatText(options.serial),
                  options.serial.lastByteTimeout);
    }
    for (const LocalUnit& unit : line.devices) unit.Dump();
}

}  // namespace

ModbusGate::ModbusGate(const TaskFrame& frame) : ServerFrame{frame}, chains_{Chains()} {
    ModbusSlaveSetWriteProc(OnWrite, this);
    ModbusSlaveSetDriverProc(OnRequest, this);
}

ModbusGate::~ModbusGate() {
    lines_.Close();
    LogPrint(kLogInfo, "I/O lines are closed\n");
    ModbusSlaveSetDriverProc(nullptr, nullptr);
    ModbusSlaveSetWriteProc(nullptr, nullptr);
}

void ModbusGate::Rebuild() {
    const TablePointers& tables = Frame().Tables();
    RowCache<UnitRow> unitRows;
    lines_.BeginRebuild();
    const auto rows = chains_.Resolve<Address>(tables, [&](DeviceChain& chain) { return Resolve(chain, unitRows); });
    lines_.ForEachDevice([](const Line&, LocalUnit& unit) { unit.IoBuildRanges(); });
    links_.Rebuild(tables, rows, ServerLinks("MODBUSSLAVE"), [](Link& link) {
        Address& at = link.address;
        at.place = at.unit->Registers(at.value.table).Locate(at.value, at.unit->layout, link);
    });
    IndexLinks();
    LeaveCommandOnlyRegistersToMasters();
    packetNo_ = kNoPacket;

    // What is served is refused until its point has had a value, and shows at once what the queue has now.
    for (Link* link : links_.EnabledOutputs()) {
        link->address.bad = true;
        link->address.unit->SetGood(link->address.value, false);
    }
    Points().ReadChanged(nullptr, servedPoints_,
                         [this](int pointNo, const PointRuntime& point) { Serve(pointNo, point); });
}

ModbusGate::Address ModbusGate::Resolve(DeviceChain& chain, RowCache<UnitRow>& unitRows) {
    const UnitRow& row = unitRows.Of(chain[kUnitLevel], [&](const DeviceRecord&) { return UnitRow::Read(chain); });
    CheckUnitAddress(chain, row.address);
    RegisterAddress value;
    if (chain.Find(kRegisterLevel)) value = ParseRegister(chain, chain.Find(kBit), row, kRegisterRules);
    if (!chain.Usable()) return {};

    const DeviceRecord& lineRow = row.lineType == ModbusLineType::Tcp ? chain[kUnitLevel] : chain.Top();
    Line& line = lines_.AddLine(row.lineType, lineRow.sIndex, [&] { return ReadLineOptions(lineRow, row.lineType); });
    LocalUnit& unit = lines_.AddDevice(line, {row.address}, [&](LocalUnit& added) { added.layout = row.layout; });
    if (chain.Direction() == IoType::None) return {};

    unit.Registers(value.table)
        .IoAddRegister(value, RegisterTable::kDefaultScanRate, row.layout, row.address, line.name);
    const bool impulse = DeviceOptions{chain.Last()}.Flag("Impulse");
    return {.line = &line, .unit = &unit, .value = value, .commandMode = impulse ? kDirectImpulse : kDirectLevel};
}

void ModbusGate::IndexLinks() {
    // Commands by their register, then what is served by its point, and the disabled last.
    const auto rank = [](const Link& link) {
        const Address& at = link.address;
        const bool commanded = link.Enabled() && link.direction == IoType::Input;
        const auto place = commanded ? std::tuple{at.unit->address, at.value.table, at.value.index, at.value.bit}
                                     : std::tuple{0, TableKind::Coils, 0, 0};
        return std::tuple{!link.Enabled(), link.direction, commanded ? std::string_view{at.line->name} : "", place,
                          link.pointNo};
    };
    links_.Sort([&](const Link& a, const Link& b) { return rank(a) < rank(b); });

    commanded_.clear();
    for (Link& link : links_.All()) {
        if (!link.Enabled() || link.direction != IoType::Input) continue;
        commanded_.emplace(RegisterKey{link.address.unit, link.address.value.table, link.address.value.index}, &link);
    }

    servedPoints_.clear();
    servedByPoint_.assign(Frame().Tables().points.size(), {});
    for (Link* const& link : links_.EnabledOutputs()) {
        std::span<Link* const>& served = servedByPoint_[link->pointNo];
        if (served.empty()) servedPoints_.push_back(link->pointNo);
        served = {served.empty() ? &link : served.data(), served.size() + 1};
    }
}

// What masters write into a register that no point shows stays there for them to read back.
void ModbusGate::LeaveCommandOnlyRegistersToMasters() {
    const auto registersOf = [](const Link& link) {
        const Address& at = link.address;
        std::vector<RegisterKey> keys{{at.unit, at.value.table, at.value.index}};
        if (at.value.IsPair()) keys.emplace_back(at.unit, at.value.table, at.value.index + 1);
        return keys;
    };
    std::set<RegisterKey> shown;
    for (const Link* link : links_.EnabledOutputs()) {
        for (const RegisterKey& key : registersOf(*link)) shown.insert(key);
    }
    for (const auto& [key, link] : commanded_) {
        for (const RegisterKey& taken : registersOf(*link)) {
            if (!shown.contains(taken)) link->address.unit->LeaveToMasters(std::get<1>(taken), std::get<2>(taken));
        }
    }
}

void ModbusGate::Reconcile() {
    lines_.Reconcile(Frame().AdmId());
    // Before the first turn too: a node starts its cycle only after a delay, during which masters already ask.
    lines_.ForEachDevice([](const Line& line, LocalUnit& unit) { unit.PublishChanges(line.handle, line.name); });
    if (renewedAt_.load() != Clock::time_point::max()) Renew();
    const LinkCounts& counts = links_.Counts();
    LogPrintf(kLogRuntime, "SHM update: input points %d, output %d, error %d, lines %d, devices %d\n", counts.inputs,
              counts.outputs, counts.disabled, lines_.LineCount(), lines_.DeviceCount());
}

void ModbusGate::Work(int /*entry*/) {
    lines_.RefreshStates();
    const auto serve = [this](int pointNo, const PointRuntime& point) { Serve(pointNo, point); };
    if (!Points().ReadChanged(&packetNo_, servedPoints_, serve)) return;
    lines_.ForEachDevice([](const Line& line, LocalUnit& unit) { unit.PublishChanges(line.handle, line.name); });
    Renew();
}

// A server that is held up misses its turns while the administrator's cycle goes on; counted in the administrator's
// cycles, a cycle that is long, late or paused for a switch-in costs the masters nothing. At least a second, so that a
// short cycle gives the administrator time to find the server late.
constexpr std::uint32_t kMissedTurns = 3;
constexpr auto kShortestLapse = std::chrono::seconds{1};

void ModbusGate::Renew() {
    renewedCycle_ = Frame().CycleNo();
    renewedAt_ = Clock::now();  // after the cycle: a reader that sees this time sees that cycle too
    if (refusing_.exchange(false)) LogPrintf(kLogWarning, "Registers are renewed again, reads are answered\n");
}

// A cycle that stands still, the administrator's held, misses no turns of the server, and renews nothing either.
bool ModbusGate::ImagesAreOld() const {
    if (!Frame().CycleIsMoving()) return true;
    const Clock::time_point renewedAt = renewedAt_.load();
    if (renewedAt == Clock::time_point::max() || Clock::now() - renewedAt < kShortestLapse) return false;
    return CyclesSince(Frame().CycleNo(), renewedCycle_.load()) >= kMissedTurns;
}

// Sees every request before the driver answers it from the images, on the driver's threads.
int ModbusGate::OnRequest(int line, int /*client*/, ByteView request, std::span<std::byte> reply, void* gate) {
    ModbusGate& self = *static_cast<ModbusGate*>(gate);
    const Head head = HeadOf(request);
    switch (head.function) {
        case kReadCoils:
        case kReadDiscreteInputs:
        case kReadHoldingRegs:
        case kReadInputRegs:
        case kReadWriteMultipleRegs: break;
        default: return -1;
    }
    if (!self.ImagesAreOld()) return -1;
    // A unit that the line does not play, and a broadcast, are left to the driver: on a serial line another slave
    // may answer them.
    const bool serial = ModbusSlaveGetLineType(line) != static_cast<int>(ModbusLineType::Tcp);
    ModbusSlaveDiagnostic unused;
    if ((serial && head.unit == kBroadcastUnit) || ModbusSlaveGetDiagnostic(line, head.unit, unused) < 0) return -1;
    if (!self.refusing_.exchange(true)) {
        LogPrintf(kLogWarning, "Registers are not renewed: the task's turns have stopped, reads are refused\n");
    }
    return static_cast<int>(WriteException(reply, head, Exception::ServerDeviceFailure));
}

// Modbus carries no quality: a register whose point is not live is refused to masters until the point is live again.
void ModbusGate::Serve(int pointNo, const PointRuntime& point) {
    const bool good = IsPointLive(point.status, point.time);
    for (Link* link : servedByPoint_[pointNo]) {
        Address& at = link->address;
        double raw = 0;
        ShmGetPointIOValue(point, link->io, raw);
        at.unit->Put(at.value, at.place, raw);
        if (at.bad != good) continue;
        at.bad = !good;
        at.unit->SetGood(at.value, good);
    }
}

void ModbusGate::Dump() {
    const auto lock = LockCommands();  // A command changes its link's last value.
    for (const Line& line : lines_) DumpLine(line);
    links_.Counts().Dump(ServerLinks({}));
    links_.Dump([](const Link& link) {
        const Address& at = link.address;
        return StrPrintf("line %s, device %d, reg %s, data offset %d, value %g", at.line->name, at.unit->address,
                         at.unit->layout.Name(at.value), at.place.offset, link.LastValue());
    });
}

}  // namespace velmora::modbus
