#include "opc/client/opc_io.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "core/log/log.h"
#include "core/numbers/floats.h"
#include "core/shm/table_lookups.h"
#include "opc/common/variant_change.h"
#include "platform/base/strings.h"
#include "platform/os/ticks.h"
#include "runtime/io/frame/device_options.h"

namespace velmora {

// A device with the devices above it, as the configuration sees it: a server alone, or server, group and tag.
struct OpcIo::Chain {
    int deviceIndex = 0;
    const DeviceRecord* server = nullptr;
    const DeviceRecord* group = nullptr;  // the built-in empty group for a tag right under its server
    const DeviceRecord* tag = nullptr;
    IoType kind = IoType::None;  // the tag's IO_TYPE; None for a server alone
    PointStatusWord status;
};

namespace {

// What a tag right under its server stands in a chain for: the default group, with no name and no options.
const DeviceRecord& DefaultGroupDevice() {
    static const DeviceRecord record{.hwType = kHwOpcGroup};
    return record;
}

std::optional<ItemAccess> AccessOf(IoType kind) {
    if (kind == IoType::Input) return ItemAccess::Read;
    if (kind == IoType::Output) return ItemAccess::Write;
    return std::nullopt;
}

constexpr FlagSet<TableFlags> kNoTables{};

}  // namespace

OpcIo::OpcIo(const TablePointers& tables, ServerConnector connect)
    : tables_{tables}, client_{locks_, std::move(connect)} {
    links_.reserve(tables.points.size());
}

OpcIo::~OpcIo() {
    ReleaseServers();
}

void OpcIo::ReleaseServers() {
    while (!client_.servers.empty()) client_.DeleteServer(client_.servers.size() - 1);
}

int OpcIo::HalfCycle() const {
    return tables_.header->cycleSize / 2;
}

// --- configuration ---

std::optional<OpcIo::Chain> OpcIo::CheckDeviceChain(int deviceIndex, int level) const {
    if (deviceIndex <= 0 || deviceIndex >= std::ssize(tables_.devices)) return std::nullopt;
    const DeviceRecord& device = tables_.devices[deviceIndex];
    if (device.deviceNo == 0 || device.ieType != DeviceGroup::IoDevice || device.nodeNo == 0 ||
        device.nodeNo != tables_.header->nodeNo) {
        return std::nullopt;
    }
    std::array<const DeviceRecord*, 8> rows{};
    const int depth = ShmGetDeviceAddr(tables_.devices, deviceIndex, rows);
    Chain chain{.deviceIndex = deviceIndex};
    if (depth == 2 && rows[1]->hwType == kHwOpcTag) {
        rows[2] = rows[1];
        rows[1] = &DefaultGroupDevice();
    }
    if (depth == 1 && rows[0]->hwType == kHwOpcServer) {
        chain.server = rows[0];
    } else if ((depth == 2 || depth == 3) && rows[0]->hwType == kHwOpcServer && rows[1]->hwType == kHwOpcGroup &&
               rows[2] != nullptr && rows[2]->hwType == kHwOpcTag) {
        chain.server = rows[0];
        chain.group = rows[1];
        chain.tag = rows[2];
        chain.kind = chain.tag->ioType;
    } else {
        return std::nullopt;
    }
    if (Trim(chain.server->sIndex.View()).empty()) {
        LogPrintf(level, "Устройство %d: не указано имя OPC сервера\n"_cp, chain.server->deviceNo);
        chain.status = PointStatus::ConfigError;
    }
    if (chain.tag != nullptr && Trim(chain.tag->sIndex.View()).empty()) {
        LogPrintf(level, "Устройство %d: не указано имя тега OPC сервера\n"_cp, chain.tag->deviceNo);
        chain.status = PointStatus::ConfigError;
    }
    if (ShmGetDisabledDevice(tables_.devices, deviceIndex) > 0) {
        LogPrintf(level, "Устройство %d отключено пользователем\n"_cp, deviceIndex);
        chain.status = PointStatus::IoDisabled;
    }
    return chain;
}

void OpcIo::RegisterTagDevice(const Chain& chain) {
    const std::string progId = chain.server->sIndex.Str();
    OpcServer* server = client_.FindServer(progId);
    if (server == nullptr) {
        try {
            server = &client_.NewServer(progId);
        } catch (const std::exception& error) {
            LogPrintf(kLogError, "%s: ошибка создания интерфейса доступа к серверу. %s\n"_cp, progId, error.what());
            return;
        }
        server->lastAttemptTick = TickCount();  // the load connects it; the upkeep must not do so before
    }

    ++server->points;
    const DeviceOptions serverOptions{*chain.server};
    server->asyncWrite = serverOptions.Flag("AsyncWrite");
    server->writeTimeout = std::max(serverOptions.Integer("WriteTimeout"), 0);
    server->forceWrite = serverOptions.Flag("ForceWrite");
    server->defaultUpdateRate = serverOptions.Integer("UpdateRate");
    if (server->defaultUpdateRate == 0) server->defaultUpdateRate = HalfCycle();
    server->defaultType = static_cast<std::uint16_t>(serverOptions.Integer("DataType"));
    if (chain.tag == nullptr) return;

    const std::string groupName = chain.group->sIndex.Str();
    OpcGroup* group = groupName.empty() ? &server->DefaultGroup() : server->FindGroup(groupName);
    if (group == nullptr) {
        try {
            group = &server->NewGroup(groupName);
        } catch (const std::exception& error) {
            LogPrintf(kLogError, "%s: ошибка добавления группы \"%s\". %s\n"_cp, progId, groupName, error.what());
            return;
        }
    }
    const DeviceOptions groupOptions{*chain.group};
    group->deadband = static_cast<float>(groupOptions.Real("Deadband"));
    group->updateRate = groupOptions.Integer("UpdateRate", server->defaultUpdateRate);
    if (group->updateRate == 0) group->updateRate = HalfCycle();

    const std::optional<ItemAccess> access = AccessOf(chain.kind);
    if (!access) return;
    const auto type = static_cast<std::uint16_t>(DeviceOptions{*chain.tag}.Integer("DataType", server->defaultType));
    const std::string itemId = chain.tag->sIndex.Str();
    OpcItem* item = group->FindItem(itemId, *access);
    if (item == nullptr) {
        try {
            item = &group->NewItem(itemId, *access);
        } catch (const std::exception& error) {
            LogPrintf(kLogError, "%s: ошибка добавления тега \"%s\" в группу \"%s\", тип данных %s. %s\n"_cp, progId,
                      itemId, groupName, VarTypeName(type), error.what());
            return;
        }
    }
    ++item->references;
    item->requestedType = type;
    item->conversionFailed = false;
    item->writeNeeded = server->forceWrite;
}

bool OpcIo::SelectLinkedPoint(int pointIndex, int deviceIndex, IoType kind, OpcPointLink& link, Chain& chain) const {
    if (pointIndex <= 0 || pointIndex >= std::ssize(tables_.points)) return false;
    const PointRecord& point = tables_.points[pointIndex];
    // An input or an output point in either pass: an output reads back through a read tag that is its device.
    if (point.pointNo == 0 || (point.ioType != IoType::Input && point.ioType != IoType::Output)) return false;
    std::optional<Chain> found = CheckDeviceChain(deviceIndex, kLogMaxLevel + 1);
    if (!found || found->kind == IoType::None) return false;
    chain = *found;
    link.pointNo = pointIndex;
    link.kind = kind;
    return true;
}

bool OpcIo::SelectDiagnosticPoint(int pointIndex, int deviceIndex, OpcPointLink& link, Chain& chain) const {
    if (pointIndex <= 0 || pointIndex >= std::ssize(tables_.points)) return false;
    const PointRecord& point = tables_.points[pointIndex];
    if (point.pointNo == 0 || point.ioType != IoType::Diagnostic) return false;
    std::optional<Chain> found = CheckDeviceChain(deviceIndex, kLogMaxLevel + 1);
    if (!found || found->tag != nullptr) return false;
    chain = *found;
    link.pointNo = pointIndex;
    link.kind = IoType::Diagnostic;
    return true;
}

void OpcIo::LinkPoint(int pointIndex, const Chain& chain, OpcPointLink& link) {
    const DeviceRecord& device = tables_.devices[chain.deviceIndex];
    ShmInitPointIOData(tables_.header->nodeCpu != 0, tables_.points[pointIndex], &tables_.pointRuntime[pointIndex],
                       device, link.kind, link.io);
    link.status = chain.status;
    if (chain.status.Has(PointStatus::ConfigError)) {
        LogPrintf(kLogInfo, "Точка %d отключена: ошибка адрессации устройства\n"_cp, pointIndex);
        return;
    }
    if (chain.status.Has(PointStatus::IoDisabled)) {
        LogPrintf(kLogInfo, "Точка %d отключена: связанное устройство отключено\n"_cp, pointIndex);
        return;
    }
    OpcServer* server = client_.FindServer(chain.server->sIndex.View());
    if (server == nullptr) {
        LogPrintf(kLogInfo, "Точка %d отключена: недостаточно памяти для создания интерфейса доступа к серверу\n"_cp,
                  pointIndex);
        link.status.Set(PointStatus::IoDisabled);
        return;
    }
    if (chain.tag == nullptr) {
        link.server = server;
        return;
    }
    const std::string_view groupName = chain.group->sIndex.View();
    OpcGroup* group = groupName.empty() ? &server->DefaultGroup() : server->FindGroup(groupName);
    if (group == nullptr) {
        LogPrintf(kLogInfo, "Точка %d отключена: недостаточно памяти для создания группы\n"_cp, pointIndex);
        link.status.Set(PointStatus::IoDisabled);
        return;
    }
    const std::optional<ItemAccess> access = AccessOf(link.kind);
    OpcItem* item = access ? group->FindItem(chain.tag->sIndex.View(), *access) : nullptr;
    if (item == nullptr) {
        LogPrintf(kLogInfo, "Точка %d отключена: недостаточно памяти для создания тега\n"_cp, pointIndex);
        link.status.Set(PointStatus::IoDisabled);
        return;
    }
    link.server = server;
    link.group = group;
    link.item = item;
}

void OpcIo::Prune() {
    for (const auto& server : client_.servers) {
        for (std::size_t index = server->groups.size(); index-- > 0;) {
            OpcGroup& group = *server->groups[index];
            group.PruneItems();
            if (group.items.empty() && index != 0) {
                std::unique_ptr<OpcGroup> gone = std::move(server->groups[index]);
                server->groups.erase(server->groups.begin() + static_cast<std::ptrdiff_t>(index));
            }
        }
    }
}

void OpcIo::Rebuild() {
    for (const auto& server : client_.servers) client_.DisconnectServer(*server);
    {
        const std::scoped_lock lock{locks_.data, locks_.write};
        links_.clear();
        counts_ = {};
        for (const auto& server : client_.servers) {
            server->points = 0;
            server->DefaultGroup().name.clear();
            for (const auto& group : server->groups) {
                group->writeList.clear();
                group->cancelList.clear();
                for (const auto& item : group->items) {
                    item->references = 0;
                    item->queued = false;
                }
            }
        }

        const int devices = static_cast<int>(tables_.devices.size());
        for (int device = 1; device < devices; ++device) {
            const std::optional<Chain> chain = CheckDeviceChain(device, kLogWarning);
            if (chain && chain->status.Empty()) RegisterTagDevice(*chain);
        }
        for (int device = 1; device < devices; ++device) {
            OpcPointLink link;
            Chain chain;
            if (SelectLinkedPoint(tables_.devices[device].pointNo, device, IoType::Output, link, chain)) {
                LinkPoint(link.pointNo, chain, link);
                links_.push_back(link);
                ++counts_.outputs;
            }
        }
        const int points = static_cast<int>(tables_.points.size());
        for (int point = 1; point < points; ++point) {
            OpcPointLink link;
            Chain chain;
            const int deviceNo = tables_.points[point].deviceNo;
            if (SelectLinkedPoint(point, deviceNo, IoType::Input, link, chain) ||
                SelectDiagnosticPoint(point, deviceNo, link, chain)) {
                LinkPoint(point, chain, link);
                links_.push_back(link);
                ++(link.kind == IoType::Input ? counts_.inputs : counts_.diagnostics);
            }
        }
        Prune();
        PairLinks();
    }
    LogPrintf(kLogRuntime,
              "Конфигурация обновлена: входных точек %d, выходных %d, диагностических %d, серверов %d\n"_cp,
              counts_.inputs, counts_.outputs, counts_.diagnostics, client_.servers.size());
}

void OpcIo::Connect() {
    for (std::size_t index = client_.servers.size(); index-- > 0;) {
        if (client_.servers[index]->points == 0) {
            client_.DeleteServer(index);
        } else {
            client_.ConnectServer(*client_.servers[index]);
        }
    }
    ServiceServers();
}

// --- upkeep ---

std::uint32_t OpcIo::ServiceServers() {
    for (const auto& server : client_.servers) {
        const std::uint32_t now = TickCount();
        if (TicksBetween(server->lastCheckTick, now) < kCheckIntervalMs) continue;
        server->lastCheckTick = now;
        const bool wasConnected = server->connected;
        client_.CheckServer(*server);
        if (wasConnected && !server->connected) server->lastAttemptTick = now;
    }
    for (const auto& server : client_.servers) {
        if (server->connected) continue;
        if (TicksBetween(server->lastAttemptTick, TickCount()) >= kReconnectIntervalMs) client_.ConnectServer(*server);
    }
    std::uint32_t next = kWatchIdleMs;
    for (const auto& server : client_.servers) next = std::min(next, client_.WatchServer(*server));
    return next;
}

// --- turns ---

// Only the OPC thread calls servers, and the callbacks of every server wait while it does: while one call has waited
// too long, what any server sends waits with it, and so do the writes to any server.
bool OpcIo::CallbacksFlow(std::uint32_t now) const {
    return std::ranges::all_of(client_.servers, [now](const auto& server) { return server->Answers(now); });
}

PointStatusWord OpcIo::LinkStatus(const OpcPointLink& link, bool flowing) const {
    const bool reachable = link.server->connected && flowing && link.group->stateOk;
    return reachable ? link.item->status : PointStatusWord{PointStatus::IoError};
}

void OpcIo::PairLinks() {
    std::unordered_map<int, std::size_t> first;
    for (std::size_t index = 0; index < links_.size(); ++index) {
        OpcPointLink& link = links_[index];
        const auto [known, fresh] = first.emplace(link.pointNo, index);
        if (!fresh) {
            links_[known->second].partners.push_back(index);
            link.follower = true;
        }
        // What the item held before the load is not news: the point keeps its own value until the server sends.
        if (link.kind == IoType::Input && link.item != nullptr) link.seenSerial = link.item->valueSerial;
    }
    for (OpcPointLink& link : links_) {
        if (link.partners.empty()) continue;
        std::ptrdiff_t reader = -1;
        for (const std::size_t index : link.partners) {
            if (links_[index].kind == IoType::Input) reader = static_cast<std::ptrdiff_t>(index);
        }
        if (link.kind == IoType::Input) reader = &link - links_.data();
        for (const std::size_t index : link.partners) {
            if (links_[index].kind == IoType::Output) links_[index].reader = reader;
        }
        if (link.kind == IoType::Output) link.reader = reader;
    }
}

// An output that reads back: the value read is taken only when it is new and no command waits to be written, which
// it would otherwise undo before the output turn has seen it; and taken, it is what the outputs last saw, so that
// it is not written back. The point shows the faults of all its links, a failed write among them.
void OpcIo::ServeSharedPoint(OpcPointLink& first, bool flowing) {
    PointRuntime& runtime = Runtime(first);
    PointStatusWord faults;
    OpcPointLink* readLink = nullptr;
    OpcPointLink* reader = nullptr;  // the read link, while its value is good
    std::vector<OpcPointLink*> writers;
    const auto visit = [&](OpcPointLink& link) {
        if (!link.status.Empty()) {
            faults.Set(link.status);
            return;
        }
        const PointStatusWord status = LinkStatus(link, flowing);
        faults.Set(status);
        if (link.kind != IoType::Input) {
            writers.push_back(&link);
        } else {
            readLink = &link;
            if (status.Empty()) reader = &link;
        }
    };
    visit(first);
    for (const std::size_t index : first.partners) visit(links_[index]);

    const bool commandWaiting =
        runtime.status.Has(PointStatus::Write) || std::ranges::any_of(writers, [&](const OpcPointLink* writer) {
            return fischanged(runtime.value, writer->io.previousValue, 0);
        });
    const bool writing = std::ranges::any_of(
        writers, [](const OpcPointLink* writer) { return writer->item->queued || writer->item->writePending; });
    // Held back whether its value is good or not, so that what comes once the server is reached again is taken.
    if (readLink != nullptr) {
        if (writing || readLink->fenceTurn != 0) {
            readLink->heldBack = true;
        } else if (std::exchange(readLink->heldBack, false)) {
            readLink->seenSerial = readLink->item->valueSerial;
        }
    }
    if (reader != nullptr && !reader->heldBack && reader->item->valueSerial != reader->seenSerial) {
        reader->seenSerial = reader->item->valueSerial;  // a command waiting supersedes it
        if (!commandWaiting) {
            ShmPutPointIOValue(runtime, reader->io, reader->item->value);
            for (OpcPointLink* writer : writers) writer->io.previousValue = runtime.value;
            if (faults.Empty()) return;
        }
    }
    ShmPutPointIOStatus(runtime, first.io, faults);
}

void OpcIo::InputTurn() {
    const std::scoped_lock lock{locks_.data, locks_.write};
    const std::uint32_t now = TickCount();
    const bool flowing = CallbacksFlow(now);
    for (OpcPointLink& link : links_) {
        PointRuntime& runtime = Runtime(link);
        if (link.follower) continue;
        if (!link.partners.empty()) {
            ServeSharedPoint(link, flowing);
        } else if (!link.status.Empty()) {
            ShmPutPointIOStatus(runtime, link.io, link.status);
        } else if (link.kind == IoType::Input) {
            ShmPutPointIOValue(runtime, link.io, link.item->value, LinkStatus(link, flowing));
        } else if (link.kind == IoType::Output) {
            ShmPutPointIOStatus(runtime, link.io, LinkStatus(link, flowing));
        } else {
            constexpr double kConnected = -1.0;
            const bool online = link.server->connected && link.server->Answers(now);
            ShmPutPointIOValue(runtime, link.io, online ? kConnected : 0.0);
        }
    }
}

bool OpcIo::OutputTurn() {
    const std::scoped_lock lock{locks_.data, locks_.write};
    for (const auto& server : client_.servers) {
        for (const auto& group : server->groups) {
            for (OpcItem* item : group->writeList) item->queued = false;
            group->writeList.clear();
            group->cancelList.clear();
        }
    }
    const std::uint32_t now = TickCount();
    bool counted = false;
    bool queued = false;
    for (OpcPointLink& link : links_) {
        if (link.kind != IoType::Output || !link.status.Empty()) continue;
        OpcItem& item = *link.item;
        const int timeout = link.server->writeTimeout;
        const bool timedOut = item.writePending && timeout != 0 &&
                              TicksBetween(item.writeStartTick, now) > static_cast<std::uint32_t>(timeout);
        if (timedOut) {
            item.writeNeeded = true;
            item.writePending = false;
        }
        double raw = 0;
        if (ShmGetPointIOValue(Runtime(link), link.io, raw) > 0) item.writeNeeded = true;
        item.value = raw;
        if (item.writePending || !item.writeNeeded || item.queued) continue;
        if (timedOut) {
            const PendingCancel pending{item.transactionId, item.cancelId};
            try {
                if (std::ranges::find(link.group->cancelList, pending) == link.group->cancelList.end()) {
                    link.group->cancelList.push_back(pending);
                }
            } catch (const std::exception& error) {
                LogPrintf(kLogError, "%s: ошибка отмены асинхронной транзакции записи тега \"%s\". %s\n"_cp,
                          link.server->progId, item.itemId, error.what());
            }
            item.cancelId = 0;
        }
        if (!counted) {
            ++transactionCounter_;
            counted = true;
        }
        item.transactionId = transactionCounter_;
        item.queued = true;
        link.group->writeList.push_back(&item);
        queued = true;
        if (link.reader >= 0) links_[static_cast<std::size_t>(link.reader)].fenceTurn = outputTurns_ + 1;
    }
    if (queued) ++outputTurns_;
    return queued;
}

std::uint32_t OpcIo::SendWrites() {
    struct Batch {
        OpcGroup* group;
        std::vector<OpcItem*> writes;
        std::vector<PendingCancel> cancels;
    };
    std::vector<Batch> batches;
    std::int32_t transaction = 0;
    std::uint32_t turn = 0;
    {
        const std::scoped_lock lock{locks_.write};
        transaction = transactionCounter_;
        turn = outputTurns_;
        for (const auto& server : client_.servers) {
            for (const auto& group : server->groups) {
                if (group->writeList.empty() && group->cancelList.empty()) continue;
                for (OpcItem* item : group->writeList) {
                    item->queued = false;
                    item->writePending = true;  // on its way from here, so that nothing takes it for idle
                }
                batches.push_back(
                    {group.get(), std::exchange(group->writeList, {}), std::exchange(group->cancelList, {})});
            }
        }
    }
    for (const Batch& batch : batches) client_.CancelGroupWrites(*batch.group, batch.cancels);
    for (Batch& batch : batches) client_.WriteGroup(*batch.group, std::move(batch.writes), transaction);
    return turn;
}

void OpcIo::FenceReadBacks(std::uint32_t turn) {
    const std::scoped_lock lock{locks_.data, locks_.write};
    for (OpcPointLink& link : links_) {
        if (link.fenceTurn != 0 && link.fenceTurn <= turn) link.fenceTurn = 0;
    }
}

void OpcIo::MarkStopped() {
    const std::scoped_lock lock{locks_.data};
    for (OpcPointLink& link : links_) ShmPutPointIOStatus(Runtime(link), link.io, PointStatus::ConfigError);
}

// --- dump ---

void OpcIo::Dump() {
    const std::scoped_lock lock{locks_.data, locks_.write};
    for (const auto& server : client_.servers) {
        LogPrintf(kLogRuntime, "%s: интерфейс OPC DA %d.0, состояние %s\n"_cp, server->progId,
                  server->shutdownAdvised ? 2 : 1, server->connected ? "RUN" : "DOWN");
        LogPrintf(kLogRuntime, "  Параметры: AsyncWrite=%d, WriteTimeout=%d, ForceWrite=%d\n"_cp,
                  server->asyncWrite ? 1 : 0, server->writeTimeout, server->forceWrite ? 1 : 0);
        for (const auto& group : server->groups) {
            LogPrintf(kLogRuntime, "  Группа \"%s\": интерфейс OPC DA %d.0, тегов %d, состояние %s\n"_cp, group->name,
                      group->usesDataCallback ? 2 : 1, group->items.size(), group->stateOk ? "ACTIVE" : "DOWN");
            LogPrintf(kLogRuntime, "    Параметры: Deadband=%f, UpdateRate=%d\n"_cp, group->deadband,
                      group->updateRate);
            for (const auto& item : group->items) {
                LogPrintf(kLogRuntime,
                          "    Тег \"%s\": доступ \"%s\", тип данных %s, значение %f, качество 0x%.2x\n"_cp,
                          item->itemId, item->access == ItemAccess::Read ? "чтение"_cp : "запись"_cp,
                          VarTypeName(item->requestedType), item->value, item->quality);
            }
        }
    }
    LogPrintf(kLogRuntime, "Точки: входных %d, выходных %d, диагностических %d\n"_cp, counts_.inputs, counts_.outputs,
              counts_.diagnostics);
    for (const OpcPointLink& link : links_) {
        if (!link.status.Empty()) {
            LogPrintf(kLogRuntime, "  Точка %d: отключена, статус %s\n"_cp, link.pointNo,
                      link.status.Has(PointStatus::IoDisabled) ? "OFF" : "CFG");
        } else if (link.kind == IoType::Diagnostic) {
            LogPrintf(kLogRuntime, "  Точка %d: диагностическая, сервер \"%s\", значение %f\n"_cp, link.pointNo,
                      link.server->progId, link.io.previousValue);
        } else {
            LogPrintf(kLogRuntime, "  Точка %d: %s, сервер \"%s\", группа \"%s\", тег \"%s\", значение %f\n"_cp,
                      link.pointNo, link.kind == IoType::Input ? "входная"_cp : "выходная"_cp, link.server->progId,
                      link.group->name, link.item->itemId, link.io.previousValue);
        }
    }
}

}  // namespace velmora
