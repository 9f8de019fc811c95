#include "opc/client/opc_client.h"

#include <algorithm>

#include "core/log/log.h"
#include "opc/client/data_stream.h"
#include "opc/common/error_text.h"
#include "opc/common/variant_change.h"
#include "platform/os/cp1251.h"
#include "platform/os/ticks.h"
#include "platform/remote/errors.h"

namespace velmora {

// The objects that a server calls back. They outlive a group or server that a reload deletes, since the server may
// still hold them, and then they answer nothing.
class GroupSink final : public IOPCDataCallback, public IAdviseSink, public std::enable_shared_from_this<GroupSink> {
public:
    GroupSink(OpcClient& client, OpcGroup& group) : client_{&client}, group_{&group} {}

    void Detach() { group_ = nullptr; }

    HRESULT QueryInterface(const std::string& riid, Out<UnknownPtr> ppvObject) override {
        return QueryOwnInterface(shared_from_this(), riid, *ppvObject);
    }
    HRESULT OnDataChange(std::uint32_t, std::uint32_t hGroup, HRESULT, HRESULT,
                         const std::vector<std::uint32_t>& phClientItems, const std::vector<Variant>& pvValues,
                         const std::vector<std::uint16_t>& pwQualities, const std::vector<FILETIME>&,
                         const std::vector<HRESULT>& pErrors) override {
        if (group_ != nullptr) client_->OnDataChange(*group_, hGroup, phClientItems, pvValues, pwQualities, pErrors);
        return S_OK;
    }
    HRESULT OnReadComplete(std::uint32_t, std::uint32_t, HRESULT, HRESULT, const std::vector<std::uint32_t>&,
                           const std::vector<Variant>&, const std::vector<std::uint16_t>&, const std::vector<FILETIME>&,
                           const std::vector<HRESULT>&) override {
        return S_OK;
    }
    HRESULT OnWriteComplete(std::uint32_t dwTransid, std::uint32_t hGroup, HRESULT,
                            const std::vector<std::uint32_t>& pClienthandles,
                            const std::vector<HRESULT>& pErrors) override {
        if (group_ != nullptr) client_->OnWriteComplete(*group_, dwTransid, hGroup, pClienthandles, pErrors);
        return S_OK;
    }
    HRESULT OnCancelComplete(std::uint32_t dwTransid, std::uint32_t) override {
        if (group_ != nullptr) client_->OnCancelComplete(*group_, dwTransid);
        return S_OK;
    }
    void OnDataChange(const FORMATETC& pFormatetc, const STGMEDIUM& pStgmed) override {
        if (group_ != nullptr) client_->OnStream(*group_, pFormatetc, pStgmed);
    }
    void OnViewChange(std::uint32_t, std::int32_t) override {}
    void OnRename(const UnknownPtr&) override {}
    void OnSave() override {}
    void OnClose() override {}

private:
    OpcClient* client_;
    OpcGroup* group_;
};

class ServerSink final : public IOPCShutdown, public std::enable_shared_from_this<ServerSink> {
public:
    ServerSink(OpcClient& client, OpcServer& server) : client_{&client}, server_{&server} {}

    void Detach() { server_ = nullptr; }
    OpcServer* Server() const { return server_; }

    HRESULT QueryInterface(const std::string& riid, Out<UnknownPtr> ppvObject) override {
        return QueryOwnInterface(shared_from_this(), riid, *ppvObject);
    }
    HRESULT ShutdownRequest(const std::u16string& szReason) override {
        if (server_ != nullptr) client_->ShutdownRequest(*server_, szReason);
        return S_OK;
    }

private:
    OpcClient* client_;
    OpcServer* server_;
};

namespace {

constexpr std::size_t kMaxItemIdLength = 255;

// Qualities: the class in bits 7 and 6, and the uncertain substatuses that still give a usable value.
constexpr std::uint16_t kSubstatusMask = 0xFC;
constexpr std::uint16_t kUncertainSensorNotAccurate = 0x50;
constexpr std::uint16_t kUncertainUnitsExceeded = 0x54;

std::string_view AccessName(ItemAccess access) {
    return access == ItemAccess::Read ? "чтение"_cp : "запись"_cp;
}

std::string ExceptionText(const std::exception& error) {
    return error.what();
}

// Advises `sink` at the connection point of `iid` that `object` offers; throws EOpcError.
std::shared_ptr<IConnectionPoint> AdviseAt(IUnknown& object, std::string_view iid, const UnknownPtr& sink,
                                           std::uint32_t& cookie) {
    HRESULT answer = S_OK;
    const auto container = QueryAs<IConnectionPointContainer>(object, &answer);
    OpcCheck(answer);
    std::shared_ptr<IConnectionPoint> point;
    OpcCheck(container->FindConnectionPoint(std::string{iid}, point));
    OpcCheck(point->Advise(sink, cookie));
    return point;
}

}  // namespace

PointStatusWord QualityStatus(std::uint16_t quality) {
    const std::uint16_t quality8 = quality & 0xFF;
    switch (quality8 & OPC_QUALITY_MASK) {
        case OPC_QUALITY_BAD: return PointStatus::IoError;
        case OPC_QUALITY_UNCERTAIN: {
            const std::uint16_t substatus = quality8 & kSubstatusMask;
            const bool usable = substatus == kUncertainSensorNotAccurate || substatus == kUncertainUnitsExceeded;
            return usable ? PointStatusWord{} : PointStatusWord{PointStatus::IoError};
        }
        default: return {};
    }
}

bool OpcServer::Answers(std::uint32_t now) const {
    if (waitingCalls == 0) return true;
    // Signed: a call that began after the reader took `now` has not waited at all.
    const auto waited = static_cast<std::int32_t>(TicksBetween(waitingSince, now));
    return waited < static_cast<std::int32_t>(kAnswerLimitMs);
}

namespace {

// The OPC thread waiting for a server, in a call or in reaching it, counted for Answers().
class Waiting {
public:
    explicit Waiting(const OpcServer& server) : server_{server} {
        // The start first: a reader that sees the call counted must not take the start of an earlier one.
        if (server.waitingCalls == 0) server.waitingSince = TickCount();
        ++server.waitingCalls;
    }
    ~Waiting() {
        server_.lastAnswerTick = TickCount();
        --server_.waitingCalls;
    }
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;

private:
    const OpcServer& server_;
};

}  // namespace

HRESULT GuardedCall(const OpcServer& server, const std::function<HRESULT()>& call) {
    const Waiting waiting{server};
    try {
        return call();
    } catch (const ESocketConnectionError&) {
        return RPC_S_SERVER_UNAVAILABLE;
    } catch (const ERemoteError& error) {
        return error.Code() == kRemoteDisconnected ? RPC_S_SERVER_UNAVAILABLE : error.Code();
    } catch (const EOpcError& error) {
        return error.Code();
    }
}

// --- objects ---

OpcGroup::OpcGroup(OpcServer& owner, std::string groupName) : server{owner}, name{std::move(groupName)} {}

OpcGroup::~OpcGroup() {
    if (sink) sink->Detach();
}

OpcItem* OpcGroup::FindItem(std::string_view itemId, ItemAccess access) const {
    const CaselessMap<OpcItem*>& index = access == ItemAccess::Read ? reads_ : writes_;
    const auto found = index.find(itemId.substr(0, kMaxItemIdLength));
    return found == index.end() ? nullptr : found->second;
}

OpcItem& OpcGroup::NewItem(std::string_view itemId, ItemAccess access) {
    auto item = std::make_unique<OpcItem>();
    item->itemId = std::string{itemId.substr(0, kMaxItemIdLength)};
    item->access = access;
    IndexOf(access).emplace(item->itemId, item.get());
    return *items.emplace_back(std::move(item));
}

void OpcGroup::PruneItems() {
    std::erase_if(items, [](const std::unique_ptr<OpcItem>& item) { return item->references == 0; });
    reads_.clear();
    writes_.clear();
    for (const auto& item : items) IndexOf(item->access).emplace(item->itemId, item.get());
}

void OpcGroup::DropDataInterfaces() {
    state.reset();
    callbackPoint.reset();
    dataObject.reset();
    stateOk = false;
}

OpcServer::OpcServer(std::string id) : progId{std::move(id)} {
    groups.push_back(std::make_unique<OpcGroup>(*this, std::string{}));
}

OpcServer::~OpcServer() {
    if (sink) sink->Detach();
    if (connection.server) LogPrintf(kLogRuntime, "%s: соединение с сервером OPC DA закрыто\n"_cp, progId);
}

OpcGroup* OpcServer::FindGroup(std::string_view name) const {
    for (const auto& group : groups) {
        if (EqualsNoCase(group->name, name)) return group.get();
    }
    return nullptr;
}

OpcGroup& OpcServer::NewGroup(std::string_view name) {
    return *groups.emplace_back(std::make_unique<OpcGroup>(*this, std::string{name}));
}

OpcServer* OpcClient::FindServer(std::string_view progId) const {
    for (const auto& server : servers) {
        if (EqualsNoCase(server->progId, progId)) return server.get();
    }
    return nullptr;
}

OpcServer& OpcClient::NewServer(std::string_view progId) {
    auto server = std::make_unique<OpcServer>(std::string{progId});
    server->sink = std::make_shared<ServerSink>(*this, *server);
    return *servers.emplace_back(std::move(server));
}

void OpcClient::DeleteServer(std::size_t index) {
    DisconnectServer(*servers[index]);
    std::unique_ptr<OpcServer> gone;
    {
        const std::scoped_lock lock{locks_.data, locks_.write};
        gone = std::move(servers[index]);
        servers.erase(servers.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

void OpcClient::DeleteGroup(OpcServer& server, std::size_t index) {
    DisconnectGroup(*server.groups[index]);
    std::unique_ptr<OpcGroup> gone;
    {
        const std::scoped_lock lock{locks_.data, locks_.write};
        gone = std::move(server.groups[index]);
        server.groups.erase(server.groups.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

std::string OpcClient::ErrorText(HRESULT code, const OpcServer& server) const {
    std::string text;
    GuardedCall(server, [&] {
        text = OpcServerErrorText(code, server.Server());
        return S_OK;
    });
    return text.empty() ? OpcErrorText(code, ThreadLocale()) : text;
}

// --- connection ---

void OpcClient::ConnectServer(OpcServer& server) {
    server.lastAttemptTick = TickCount();
    if (!server.Server()) {
        try {
            OpcServer* const target = &server;
            // A server that hangs can hold the thread here as long as in a call.
            const Waiting waiting{server};
            server.connection = connect_(server.progId, [this, target, sink = server.sink] {
                if (sink->Server() == target) ConnectionLost(*target);
            });
            LogPrintf(kLogRuntime, "%s: соединение с сервером OPC DA установлено\n"_cp, server.progId);
        } catch (const EOpcError& error) {
            const int level = error.Code() == server.lastConnectError ? kLogDebug : kLogError;
            LogPrintf(level, "%s: ошибка соеднинения с сервером. %s\n"_cp, server.progId, ExceptionText(error));
            server.lastConnectError = error.Code();
            return;
        }
        GuardedCall(server, [&] {
            if (auto common = QueryAs<IOPCCommon>(*server.Server())) {
                common->SetClientName(ToUtf16(kOpcClientName));
                common->SetLocaleID(ThreadLocale());
            }
            return S_OK;
        });
    }
    AdviseShutdown(server);
    NameDefaultGroup(server);
    // A server that stopped running kept our groups: remove them first, or they would be added twice.
    for (const auto& group : server.groups) {
        if (group->state) DisconnectGroup(*group);
    }
    for (const auto& group : server.groups) ConnectGroup(*group);
    // Reached, but one that says it does not run (suspended, failed, in test) shows its points as failed until a
    // status check finds it running.
    server.connected = ServerStatus(server) == S_OK;
}

HRESULT OpcClient::ServerStatus(OpcServer& server) const {
    OPCSERVERSTATUS status;
    const HRESULT result = GuardedCall(server, [&] { return server.Server()->GetStatus(status); });
    if (Failed(result)) return result;
    return status.dwServerState == static_cast<std::int32_t>(OPCSERVERSTATE::OPC_STATUS_RUNNING) ? S_OK : S_FALSE;
}

void OpcClient::AdviseShutdown(OpcServer& server) {
    if (server.shutdownPoint) return;  // still in place from before a failed status check
    const HRESULT result = GuardedCall(server, [&] {
        server.shutdownPoint =
            AdviseAt(*server.Server(), IOPCShutdown::kIid, Reference<IOPCShutdown>(server.sink), server.shutdownCookie);
        return S_OK;
    });
    if (Succeeded(result)) {
        server.shutdownAdvised = true;
        LogPrintf(kLogInfo, "%s: установлена обратная связь с сервером, ключ %d (OPC DA 2.0)\n"_cp, server.progId,
                  server.shutdownCookie);
    } else {
        server.shutdownAdvised = false;
        LogPrintf(kLogError, "%s: ошибка установки обратной связи с сервером (OPC DA 2.0). %s\n"_cp, server.progId,
                  ErrorText(result, server));
        server.shutdownPoint.reset();
    }
}

void OpcClient::NameDefaultGroup(OpcServer& server) {
    OpcGroup& group = server.DefaultGroup();
    if (!group.name.empty()) return;
    for (int number = 0;; ++number) {
        const std::string name = "Group" + std::to_string(number);
        if (server.FindGroup(name) == nullptr) {
            const std::scoped_lock lock{locks_.data, locks_.write};
            group.name = name;
            return;
        }
    }
}

void OpcClient::DisconnectServer(OpcServer& server) {
    server.connected = false;
    server.lastConnectError = S_OK;
    server.lastCheckTick = 0;
    for (auto group = server.groups.rbegin(); group != server.groups.rend(); ++group) DisconnectGroup(**group);
    if (server.shutdownPoint) {
        const HRESULT result =
            GuardedCall(server, [&] { return server.shutdownPoint->Unadvise(server.shutdownCookie); });
        if (Succeeded(result)) {
            LogPrintf(kLogInfo, "%s: удалена обратная связь с сервером, ключ %d (OPC DA 2.0)\n"_cp, server.progId,
                      server.shutdownCookie);
        } else {
            LogPrintf(kLogError, "%s: ошибка удаления обратной связи с сервером (OPC DA 2.0). %s\n"_cp, server.progId,
                      ErrorText(result, server));
        }
        server.shutdownPoint.reset();
    }
    server.shutdownCookie = 0;
    server.shutdownAdvised = false;
}

void OpcClient::ReleaseServer(OpcServer& server) {
    if (!server.Server()) return;
    server.connection = {};
    LogPrintf(kLogRuntime, "%s: соединение с сервером OPC DA закрыто\n"_cp, server.progId);
}

void OpcClient::CheckServer(OpcServer& server) {
    if (!server.Server()) {
        server.connected = false;
        LogPrintf(kLogDebug, "%s: проверка соединения с сервером - %s\n"_cp, server.progId, "ERROR");
        return;
    }
    const HRESULT result = ServerStatus(server);
    server.connected = result == S_OK;
    for (const auto& group : server.groups) CheckGroup(*group);
    if (result == RPC_S_SERVER_UNAVAILABLE) {
        LogPrintf(kLogRuntime, "%s: неожиаднная ошибка сервера. %s\n"_cp, server.progId,
                  OpcErrorText(result, ThreadLocale()));
        ReleaseServer(server);
        server.shutdownPoint.reset();
        server.shutdownAdvised = false;
        for (const auto& group : server.groups) {
            group->DropDataInterfaces();
            LoseWrites(*group);
        }
        server.connected = false;
    } else if (Failed(result)) {
        LogPrintf(kLogError, "%s: ошибка проверки состояния сервера. %s\n"_cp, server.progId,
                  ErrorText(result, server));
        server.connected = false;
    }
    LogPrintf(kLogDebug, "%s: проверка соединения с сервером - %s\n"_cp, server.progId,
              server.connected ? "OK" : "ERROR");
}

std::uint32_t OpcClient::WatchServer(OpcServer& server) {
    if (!server.connected || !server.Server()) return kWatchIdleMs;
    const std::uint32_t idle = TicksSince(server.lastAnswerTick);
    if (idle < kWatchIdleMs) return kWatchIdleMs - idle;
    if (ServerStatus(server) != S_OK) {
        // Lost, failed or no longer running: the check says which, and lets the server go when it is lost.
        server.lastCheckTick = TickCount();
        CheckServer(server);
        if (!server.connected) server.lastAttemptTick = TickCount();
    }
    return kWatchIdleMs;
}

void OpcClient::ConnectionLost(OpcServer& server) {
    if (!server.Server()) return;
    const bool wasConnected = server.connected;
    CheckServer(server);
    // Found lost now: the next attempt waits its interval from here, as after a failed status check.
    if (wasConnected && !server.connected) server.lastAttemptTick = TickCount();
}

void OpcClient::ShutdownRequest(OpcServer& server, const std::u16string& reason) {
    LogPrintf(kLogRuntime, "%s: получено уведомление об остановке сервера. %s\n"_cp, server.progId, FromUtf16(reason));
    DisconnectServer(server);
    ReleaseServer(server);
}

// --- groups ---

void OpcClient::ConnectGroup(OpcGroup& group) {
    OpcServer& server = group.server;
    if (!server.Server()) return;
    group.clientHandle = ++groupCounter_;
    // A sink of its own for each connection, so that whatever the server sent to an earlier one is dropped.
    if (group.sink) group.sink->Detach();
    group.sink = std::make_shared<GroupSink>(*this, group);

    std::uint32_t revisedRate = 0;
    const HRESULT added = GuardedCall(server, [&] {
        UnknownPtr itemMgt;
        OpcCheck(server.Server()->AddGroup(ToUtf16(group.name), true, static_cast<std::uint32_t>(group.updateRate),
                                           group.clientHandle, std::nullopt, group.deadband, kLocaleNeutral,
                                           group.serverHandle, revisedRate, std::string{IOPCItemMgt::kIid}, itemMgt),
                 server.Server());
        HRESULT answer = S_OK;
        auto state = itemMgt ? QueryAs<IOPCGroupStateMgt>(*itemMgt.As<IUnknown>(), &answer) : nullptr;
        if (!state) {
            server.Server()->RemoveGroup(group.serverHandle, true);
            OpcCheck(Failed(answer) ? answer : E_NOINTERFACE, server.Server());
        }
        group.state = std::move(state);
        return S_OK;
    });
    if (Failed(added)) {
        const int level = added == group.lastError ? kLogDebug : kLogError;
        LogPrintf(level, "%s: ошибка добавления группы \"%s\". %s\n"_cp, server.progId, group.name,
                  ErrorText(added, server));
        group.lastError = added;
        return;
    }
    LogPrintf(kLogInfo, "%s: добавлена группа \"%s\", период обновления %d мс\n"_cp, server.progId, group.name,
              revisedRate);
    AddItems(group);
    AdviseData(group);
    ChooseWriteInterface(group);
    group.stateOk = true;
}

void OpcClient::AddItems(OpcGroup& group) {
    OpcServer& server = group.server;
    if (group.items.empty()) {
        LogPrintf(kLogInfo, "%s: нет тегов в группе \"%s\"\n"_cp, server.progId, group.name);
        return;
    }
    std::vector<OPCITEMDEF> definitions;
    definitions.reserve(group.items.size());
    for (std::size_t index = 0; index < group.items.size(); ++index) {
        const OpcItem& item = *group.items[index];
        definitions.push_back({.szItemID = ToUtf16(item.itemId),
                               .bActive = item.access == ItemAccess::Read,
                               .hClient = static_cast<std::uint32_t>(index),
                               .vtRequestedDataType = item.requestedType});
    }
    std::vector<OPCITEMRESULT> results;
    std::vector<HRESULT> errors;
    HRESULT result = GuardedCall(server, [&] {
        return group.state ? QueryAs<IOPCItemMgt>(*group.state)->AddItems(definitions, results, errors) : E_NOINTERFACE;
    });
    if (Succeeded(result) && (results.size() != definitions.size() || errors.size() != definitions.size())) {
        result = E_UNEXPECTED;
    }
    {
        // Whatever a read item held is from before this connection: it is not good until the server sends anew.
        const std::scoped_lock lock{locks_.data, locks_.write};
        for (std::size_t index = 0; index < group.items.size(); ++index) {
            OpcItem& item = *group.items[index];
            const bool itemAdded = Succeeded(result) && errors[index] == S_OK;
            if (Succeeded(result)) item.serverHandle = results[index].hServer;
            const bool good = itemAdded && item.access == ItemAccess::Write && !item.writeFailed;
            item.status = good ? PointStatusWord{} : PointStatus::IoError;
        }
    }
    if (Failed(result)) {
        LogPrintf(kLogError, "%s: ошибка добавления тегов в группу \"%s\". %s\n"_cp, server.progId, group.name,
                  ErrorText(result, server));
        return;
    }
    int reads = 0;
    int writes = 0;
    for (std::size_t index = 0; index < group.items.size(); ++index) {
        const OpcItem& item = *group.items[index];
        if (Failed(errors[index])) {
            LogPrintf(kLogError, "%s: ошибка добавления тега \"%s\" в группу \"%s\", тип данных %s. %s\n"_cp,
                      server.progId, item.itemId, group.name, VarTypeName(item.requestedType),
                      ErrorText(errors[index], server));
            continue;
        }
        ++(item.access == ItemAccess::Read ? reads : writes);
        LogPrintf(kLogInfo, "%s: добавлен тег \"%s\" в группу \"%s\", доступ \"%s\", тип данных %s\n"_cp, server.progId,
                  item.itemId, group.name, AccessName(item.access), VarTypeName(item.requestedType));
    }
    LogPrintf(kLogInfo, "%s: добавлено %d из %d тегов в группу \"%s\" (чтение %d, запись %d)\n"_cp, server.progId,
              reads + writes, group.items.size(), group.name, reads, writes);
}

void OpcClient::AdviseData(OpcGroup& group) {
    OpcServer& server = group.server;
    const HRESULT callback = GuardedCall(server, [&] {
        group.callbackPoint = AdviseAt(*group.state, IOPCDataCallback::kIid, Reference<IOPCDataCallback>(group.sink),
                                       group.callbackCookie);
        return S_OK;
    });
    if (Succeeded(callback)) {
        LogPrintf(kLogInfo, "%s: установлена обратная связь с группой \"%s\", ключ %d (OPC DA 2.0)\n"_cp, server.progId,
                  group.name, group.callbackCookie);
        group.usesDataCallback = true;
        return;
    }
    LogPrintf(kLogError, "%s: ошибка установки обратной связи с группой \"%s\" (OPC DA 2.0). %s\n"_cp, server.progId,
              group.name, ErrorText(callback, server));
    group.callbackPoint.reset();
    group.usesDataCallback = false;

    const auto sink = std::static_pointer_cast<IAdviseSink>(group.sink);
    const HRESULT streams = GuardedCall(server, [&] {
        HRESULT answer = S_OK;
        group.dataObject = QueryAs<IDataObject>(*group.state, &answer);
        OpcCheck(answer);
        const FORMATETC data{.cfFormat = kFormatDataTime, .dwAspect = DVASPECT_CONTENT, .tymed = TYMED_HGLOBAL};
        constexpr std::uint32_t kPrimeFirst = 2;
        OpcCheck(group.dataObject->DAdvise(data, kPrimeFirst, sink, group.dataCookie));
        LogPrintf(kLogInfo, "%s: установлена обратная связь с группой \"%s\", ключ %d, чтение (OPC DA 1.0)\n"_cp,
                  server.progId, group.name, group.dataCookie);
        if (server.asyncWrite) {
            const FORMATETC write{
                .cfFormat = kFormatWriteComplete, .dwAspect = DVASPECT_CONTENT, .tymed = TYMED_HGLOBAL};
            OpcCheck(group.dataObject->DAdvise(write, kPrimeFirst, sink, group.writeCookie));
            LogPrintf(kLogInfo, "%s: установлена обратная связь с группой \"%s\", ключ %d, запись (OPC DA 1.0)\n"_cp,
                      server.progId, group.name, group.writeCookie);
        }
        return S_OK;
    });
    if (Failed(streams)) {
        LogPrintf(kLogError, "%s: ошибка установки обратной связи с группой \"%s\" (OPC DA 1.0). %s\n"_cp,
                  server.progId, group.name, ErrorText(streams, server));
        if (group.dataObject && group.dataCookie != 0) {
            GuardedCall(server, [&] { return group.dataObject->DUnadvise(group.dataCookie); });
        }
        group.dataObject.reset();
        group.dataCookie = 0;
        group.writeCookie = 0;
    }
}

void OpcClient::ChooseWriteInterface(OpcGroup& group) {
    OpcServer& server = group.server;
    HRESULT answer = S_OK;
    if (server.asyncWrite && group.callbackPoint) {
        GuardedCall(server, [&] { return (group.asyncIo2 = QueryAs<IOPCAsyncIO2>(*group.state, &answer)), answer; });
        if (group.asyncIo2) {
            LogPrintf(kLogInfo, "%s: используется интерфейс асинхронной записи группы \"%s\" (OPC DA 2.0)\n"_cp,
                      server.progId, group.name);
        } else {
            LogPrintf(kLogError,
                      "%s: ошибка получения интерфейса асинхронной записи группы \"%s\" (OPC DA 2.0). %s\n"_cp,
                      server.progId, group.name, ErrorText(answer, server));
        }
    }
    if (server.asyncWrite && !group.asyncIo2 && group.dataObject) {
        GuardedCall(server, [&] { return (group.asyncIo = QueryAs<IOPCAsyncIO>(*group.state, &answer)), answer; });
        if (group.asyncIo) {
            LogPrintf(kLogInfo, "%s: используется интерфейс асинхронной записи группы \"%s\" (OPC DA 1.0)\n"_cp,
                      server.progId, group.name);
        } else {
            LogPrintf(kLogError,
                      "%s: ошибка получения интерфейса асинхронной записи группы \"%s\" (OPC DA 1.0). %s\n"_cp,
                      server.progId, group.name, ErrorText(answer, server));
        }
    }
    if (!group.asyncIo2 && !group.asyncIo) {
        GuardedCall(server, [&] { return (group.syncIo = QueryAs<IOPCSyncIO>(*group.state, &answer)), answer; });
        if (group.syncIo) {
            LogPrintf(kLogInfo, "%s: используется интерфейс синхронной записи группы \"%s\"\n"_cp, server.progId,
                      group.name);
        } else {
            LogPrintf(kLogError, "%s: ошибка получения интерфейса синхронной записи группы \"%s\". %s\n"_cp,
                      server.progId, group.name, ErrorText(answer, server));
        }
    }
}

void OpcClient::DisconnectGroup(OpcGroup& group) {
    OpcServer& server = group.server;
    group.stateOk = false;
    group.lastError = S_OK;
    if (group.callbackPoint) {
        const HRESULT result = GuardedCall(server, [&] { return group.callbackPoint->Unadvise(group.callbackCookie); });
        if (Succeeded(result)) {
            LogPrintf(kLogInfo, "%s: удалена обратная связь с группой \"%s\", ключ %d (OPC DA 2.0)\n"_cp, server.progId,
                      group.name, group.callbackCookie);
        } else {
            LogPrintf(kLogError, "%s: ошибка удаления обратной связи с группой \"%s\" (OPC DA 2.0). %s\n"_cp,
                      server.progId, group.name, ErrorText(result, server));
        }
        group.callbackPoint.reset();
    }
    group.callbackCookie = 0;
    if (group.dataObject) {
        // Each advice is removed on its own: one that the server refuses to end leaves the other to be ended still.
        const auto unadvise = [&](std::uint32_t cookie, std::string_view stream) {
            const HRESULT result = GuardedCall(server, [&] { return group.dataObject->DUnadvise(cookie); });
            if (Succeeded(result)) {
                LogPrintf(kLogInfo, "%s: удалена обратная связь с группой \"%s\", ключ %d, %s (OPC DA 1.0)\n"_cp,
                          server.progId, group.name, cookie, stream);
            } else {
                LogPrintf(kLogError, "%s: ошибка удаления обратной связи с группой \"%s\" (OPC DA 1.0). %s\n"_cp,
                          server.progId, group.name, ErrorText(result, server));
            }
        };
        unadvise(group.dataCookie, "чтение"_cp);
        if (group.writeCookie != 0) unadvise(group.writeCookie, "запись"_cp);
        group.dataObject.reset();
    }
    group.dataCookie = 0;
    group.writeCookie = 0;
    group.asyncIo2.reset();
    group.asyncIo.reset();
    group.syncIo.reset();
    if (group.state) {
        group.state.reset();
        if (server.Server()) {
            const HRESULT result =
                GuardedCall(server, [&] { return server.Server()->RemoveGroup(group.serverHandle, true); });
            if (Succeeded(result)) {
                LogPrintf(kLogInfo, "%s: удалена группа \"%s\"\n"_cp, server.progId, group.name);
            } else {
                LogPrintf(kLogError, "%s: ошибка удаления группы \"%s\". %s\n"_cp, server.progId, group.name,
                          ErrorText(result, server));
            }
        }
    }
    group.serverHandle = 0;
    // Callbacks sent before the server heard of the removal still come: to a sink that answers nothing.
    if (group.sink) group.sink->Detach();
    group.sink.reset();
    LoseWrites(group);
}

void OpcClient::LoseWrites(OpcGroup& group) {
    const std::scoped_lock lock{locks_.write};
    for (const auto& item : group.items) {
        if (item->writePending) {
            LogPrintf(kLogInfo,
                      "%s: потеряно подтверждение асинхронной записи тега \"%s\" группы \"%s\", транзакция %d\n"_cp,
                      group.server.progId, item->itemId, group.name, item->transactionId);
            // Not confirmed: failed, and not carried out past its deadline either.
            item->EndWrite(false);
        }
        item->ForgetWrite();
    }
}

void OpcClient::CheckGroup(OpcGroup& group) {
    OpcServer& server = group.server;
    if (!group.state) {
        group.stateOk = false;
        LogPrintf(kLogDebug, "%s: проверка состояние группы \"%s\" - %s\n"_cp, server.progId, group.name, "ERROR");
        return;
    }
    std::uint32_t rate = 0;
    bool active = false;
    std::u16string name;
    std::int32_t bias = 0;
    float deadband = 0;
    std::uint32_t locale = 0;
    std::uint32_t clientHandle = 0;
    std::uint32_t serverHandle = 0;
    const HRESULT result = GuardedCall(server, [&] {
        return group.state->GetState(rate, active, name, bias, deadband, locale, clientHandle, serverHandle);
    });
    group.stateOk = Succeeded(result) && active;
    if (result == RPC_S_SERVER_UNAVAILABLE) group.DropDataInterfaces();
    if (Failed(result) && result != RPC_S_SERVER_UNAVAILABLE) {
        LogPrintf(kLogError, "%s: ошибка проверки состояния группы \"%s\". %s\n"_cp, server.progId, group.name,
                  ErrorText(result, server));
    }
    LogPrintf(kLogDebug, "%s: проверка состояние группы \"%s\" - %s\n"_cp, server.progId, group.name,
              group.stateOk ? "OK" : "ERROR");
}

// --- writes ---

void OpcClient::FailWrites(OpcGroup& group, const std::vector<OpcItem*>& list, const std::string& reason) {
    const std::scoped_lock lock{locks_.write};
    for (OpcItem* item : list) {
        item->EndWrite(false);
        item->writeNeeded = false;
        LogPrintf(kLogError, "%s: ошибка записи тега \"%s\" группы \"%s\". %s\n"_cp, group.server.progId, item->itemId,
                  group.name, reason);
    }
    LogPrintf(kLogError, "%s: ошибка записи %d тегов группы \"%s\". %s\n"_cp, group.server.progId, list.size(),
              group.name, reason);
}

void OpcClient::WriteGroup(OpcGroup& group, std::vector<OpcItem*> list, std::int32_t transactionId) {
    if (list.empty()) return;
    OpcServer& server = group.server;
    if (!group.syncIo && !group.asyncIo2 && !group.asyncIo) {
        FailWrites(group, list, std::string{"Не удалось получить от сервера интерфейс записи тегов"_cp});
        return;
    }
    const std::uint32_t start = TickCount();
    std::vector<std::uint32_t> handles;
    std::vector<Variant> values;
    handles.reserve(list.size());
    values.reserve(list.size());
    {
        const std::scoped_lock lock{locks_.write};
        for (OpcItem* item : list) {
            handles.push_back(item->serverHandle);
            Variant value{item->value};
            if (item->requestedType != VT_EMPTY) {
                Variant converted;
                if (Succeeded(VariantChangeType(value, item->requestedType, converted))) {
                    value = std::move(converted);
                    item->conversionFailed = false;
                } else {
                    LogPrintf(item->conversionFailed ? kLogError : kLogDebug,
                              "%s: ошибка преобразования значения тега \"%s\" из типа %s в %s\n"_cp, server.progId,
                              item->itemId, "VT_R8", VarTypeName(item->requestedType));
                    item->conversionFailed = true;
                }
            }
            values.push_back(std::move(value));
            item->writePending = true;
            item->writeNeeded = false;
        }
    }
    std::vector<HRESULT> errors;
    std::uint32_t returnedId = 0;
    const HRESULT result = GuardedCall(server, [&] {
        if (group.syncIo) {
            LogPrintf(kLogDebug, "%s: синхронная запись %d тегов группы \"%s\"\n"_cp, server.progId, list.size(),
                      group.name);
            return group.syncIo->Write(handles, values, errors);
        }
        if (group.asyncIo2) {
            LogPrintf(kLogDebug, "%s: асинхронная запись %d тегов группы \"%s\", транзакция %d (OPC DA 2.0)\n"_cp,
                      server.progId, list.size(), group.name, transactionId);
            return group.asyncIo2->Write(handles, values, static_cast<std::uint32_t>(transactionId), returnedId,
                                         errors);
        }
        const HRESULT answer = group.asyncIo->Write(group.writeCookie, handles, values, returnedId, errors);
        LogPrintf(kLogDebug, "%s: асинхронная запись %d тегов группы \"%s\", транзакция %d, ключ %d (OPC DA 1.0)\n"_cp,
                  server.progId, list.size(), group.name, returnedId, group.writeCookie);
        return answer;
    });
    if (Failed(result) || errors.size() != list.size()) {
        FailWrites(group, list, ErrorText(Failed(result) ? result : E_UNEXPECTED, server));
        return;
    }
    const bool synchronous = group.syncIo != nullptr;
    const std::scoped_lock lock{locks_.write};
    for (std::size_t index = 0; index < list.size(); ++index) {
        OpcItem& item = *list[index];
        if (errors[index] != S_OK) {
            item.EndWrite(false);
        } else if (synchronous) {
            item.EndWrite(true);
            LogPrintf(kLogDebug, "%s: синхронная запись тега \"%s\" группы \"%s\", значение %f\n"_cp, server.progId,
                      item.itemId, group.name, item.value);
        } else {
            item.cancelId = returnedId;
            item.writeStartTick = start;
            LogPrintf(kLogDebug, "%s: асинхронная запись тега \"%s\" группы \"%s\", значение %f, транзакция %d\n"_cp,
                      server.progId, item.itemId, group.name, item.value, item.transactionId);
        }
    }
    for (std::size_t index = 0; index < list.size(); ++index) {
        if (Failed(errors[index])) {
            LogPrintf(kLogError, "%s: ошибка записи тега \"%s\" группы \"%s\". %s\n"_cp, server.progId,
                      list[index]->itemId, group.name, ErrorText(errors[index], server));
        }
    }
}

void OpcClient::CancelGroupWrites(OpcGroup& group, const std::vector<PendingCancel>& list) {
    const std::string& progId = group.server.progId;
    for (const PendingCancel& pending : list) {
        if (group.asyncIo2) {
            const HRESULT result = GuardedCall(group.server, [&] { return group.asyncIo2->Cancel2(pending.cancelId); });
            LogPrintf(kLogWarning, "%s: начата отмена асинхронной транзакции записи %d группы \"%s\" (OPC DA 2.0)\n"_cp,
                      progId, pending.transactionId, group.name);
            if (Failed(result)) {
                LogPrintf(kLogError,
                          "%s: ошибка отмены асинхронной транзакции записи %d группы \"%s\" (OPC DA 2.0). %s\n"_cp,
                          progId, pending.transactionId, group.name, ErrorText(result, group.server));
            }
        } else if (group.asyncIo) {
            const HRESULT result = GuardedCall(group.server, [&] { return group.asyncIo->Cancel(pending.cancelId); });
            LogPrintf(kLogWarning, "%s: отмена асинхронной транзакции записи %d группы \"%s\" (OPC DA 1.0)\n"_cp,
                      progId, pending.cancelId, group.name);
            if (Failed(result)) {
                LogPrintf(kLogError,
                          "%s: ошибка отмены асинхронной транзакции записи %d группы \"%s\" (OPC DA 1.0). %s\n"_cp,
                          progId, pending.cancelId, group.name, ErrorText(result, group.server));
            }
        }
    }
}

// --- callbacks ---

OpcItem* OpcClient::ItemOf(OpcGroup& group, std::uint32_t groupHandle, std::uint32_t clientHandle) const {
    if (groupHandle != group.clientHandle) {
        LogPrintf(kLogDebug, "%s: недопустимый описатель %d группы \"%s\", ожидается %d\n"_cp, group.server.progId,
                  groupHandle, group.name, group.clientHandle);
    }
    if (clientHandle >= group.items.size()) {
        LogPrintf(kLogDebug, "%s: недопустимый описатель %d тега группы \"%s\", ожидается от 0 до %d\n"_cp,
                  group.server.progId, clientHandle, group.name, group.items.size());
        return nullptr;
    }
    return group.items[clientHandle].get();
}

void OpcClient::ProcessItemValue(OpcGroup& group, std::uint32_t groupHandle, std::uint32_t clientHandle, HRESULT error,
                                 std::uint16_t quality, const Variant& value) {
    OpcItem* const item = ItemOf(group, groupHandle, clientHandle);
    if (item == nullptr || item->access == ItemAccess::Write) return;
    Variant real;
    if (Succeeded(VariantChangeType(value, VT_R8, real))) {
        item->value = real.AsDouble();
        ++item->valueSerial;
        item->conversionFailed = false;
    } else {
        LogPrintf(item->conversionFailed ? kLogError : kLogDebug,
                  "%s: ошибка преобразования значения тега \"%s\" из типа %s в %s\n"_cp, group.server.progId,
                  item->itemId, VarTypeName(VarTypeOf(value)), "VT_R8");
        item->conversionFailed = true;
    }
    item->quality = quality;
    item->status =
        Failed(error) || item->conversionFailed ? PointStatusWord{PointStatus::IoError} : QualityStatus(quality);
    LogPrintf(kLogDump, "%s: получен тег \"%s\" группы \"%s\", значение %f, качество 0x%.2x, статус 0x%.8x\n"_cp,
              group.server.progId, item->itemId, group.name, item->value, item->quality, item->status.Bits());
}

void OpcClient::ProcessWriteResult(OpcGroup& group, std::uint32_t transactionId, std::uint32_t groupHandle,
                                   HRESULT error, std::uint32_t clientHandle) {
    OpcItem* const item = ItemOf(group, groupHandle, clientHandle);
    if (item == nullptr) return;
    const auto transaction = static_cast<std::int32_t>(transactionId);
    if (transaction != item->transactionId && transactionId != item->cancelId) {
        LogPrintf(kLogInfo,
                  "%s: несвоевременное подтверждение асинхронной записи тега \"%s\" группы \"%s\", транзакция %d\n"_cp,
                  group.server.progId, item->itemId, group.name, transaction);
    }
    item->EndWrite(Succeeded(error));
    if (Failed(error)) {
        LogPrintf(kLogError, "%s: ошибка записи тега \"%s\" группы \"%s\". %s\n"_cp, group.server.progId, item->itemId,
                  group.name, ErrorText(error, group.server));
    } else {
        LogPrintf(kLogDebug, "%s: подтверждена асинхронная запись тега \"%s\" группы \"%s\", транзакция %d\n"_cp,
                  group.server.progId, item->itemId, group.name, transaction);
    }
}

void OpcClient::OnDataChange(OpcGroup& group, std::uint32_t groupHandle,
                             const std::vector<std::uint32_t>& clientHandles, const std::vector<Variant>& values,
                             const std::vector<std::uint16_t>& qualities, const std::vector<HRESULT>& errors) {
    LogPrintf(kLogTrace, "%s: получены данные %d тегов группы \"%s\" (OPC DA 2.0)\n"_cp, group.server.progId,
              clientHandles.size(), group.name);
    const std::size_t count = std::min({clientHandles.size(), values.size(), qualities.size(), errors.size()});
    const std::scoped_lock lock{locks_.data};
    for (std::size_t index = 0; index < count; ++index) {
        ProcessItemValue(group, groupHandle, clientHandles[index], errors[index], qualities[index], values[index]);
    }
}

void OpcClient::OnWriteComplete(OpcGroup& group, std::uint32_t transactionId, std::uint32_t groupHandle,
                                const std::vector<std::uint32_t>& clientHandles, const std::vector<HRESULT>& errors) {
    LogPrintf(kLogDebug, "%s: подтверждена асинхронная запись %d тегов группы \"%s\", транзакция %d (OPC DA 2.0)\n"_cp,
              group.server.progId, clientHandles.size(), group.name, transactionId);
    const std::size_t count = std::min(clientHandles.size(), errors.size());
    const std::scoped_lock lock{locks_.data, locks_.write};
    for (std::size_t index = 0; index < count; ++index) {
        ProcessWriteResult(group, transactionId, groupHandle, errors[index], clientHandles[index]);
    }
}

void OpcClient::OnCancelComplete(OpcGroup& group, std::uint32_t transactionId) {
    LogPrintf(kLogDebug, "%s: подтверждена отмена асинхронной транзакции записи %d группы \"%s\" (OPC DA 2.0)\n"_cp,
              group.server.progId, transactionId, group.name);
}

void OpcClient::OnStream(OpcGroup& group, const FORMATETC& format, const STGMEDIUM& medium) {
    const std::string& progId = group.server.progId;
    const ByteView block{medium.hGlobal};
    const std::scoped_lock lock{locks_.data, locks_.write};
    std::string failure;
    if (format.cfFormat == kFormatDataTime) {
        if (const std::optional<DataStream> stream = ParseDataStream(block)) {
            LogPrintf(kLogTrace, "%s: получены данные %d тегов группы \"%s\" (OPC DA 1.0)\n"_cp, progId,
                      stream->items.size(), group.name);
            for (const StreamItemValue& item : stream->items) {
                ProcessItemValue(group, stream->groupHandle, item.clientHandle, S_OK, item.quality, item.value);
            }
            return;
        }
        failure = OpcErrorText(E_INVALIDARG, ThreadLocale());
    } else if (format.cfFormat == kFormatWriteComplete) {
        if (const std::optional<WriteCompleteStream> stream = ParseWriteCompleteStream(block)) {
            LogPrintf(kLogDebug,
                      "%s: подтверждена асинхронная запись %d тегов группы \"%s\", транзакция %d (OPC DA 1.0)\n"_cp,
                      progId, stream->items.size(), group.name, stream->transactionId);
            for (const StreamWriteResult& item : stream->items) {
                ProcessWriteResult(group, stream->transactionId, stream->groupHandle, item.error, item.clientHandle);
            }
            return;
        }
        failure = OpcErrorText(E_INVALIDARG, ThreadLocale());
    } else {
        failure = StrPrintf("%s: неизвестный формат данных %d (OPC DA 1.0)"_cp, progId, format.cfFormat);
    }
    LogPrintf(kLogError, "%s: ошибка чтения данных группы \"%s\" (OPC DA 1.0). %s\n"_cp, progId, group.name, failure);
}

}  // namespace velmora
