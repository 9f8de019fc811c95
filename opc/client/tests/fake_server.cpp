#include "opc/client/tests/fake_server.h"

#include "platform/os/cp1251.h"

namespace velmora::testing {

void FakeGroup::Check() const {
    server_.Check();
}

HRESULT FakeGroup::QueryInterface(const std::string& riid, Out<UnknownPtr> ppvObject) {
    Check();
    const bool refused = server_.da1Only && (riid == IConnectionPointContainer::kIid || riid == IOPCAsyncIO2::kIid);
    if (refused) {
        *ppvObject = {};
        return E_NOINTERFACE;
    }
    return QueryOwnInterface(shared_from_this(), riid, *ppvObject);
}

HRESULT FakeGroup::AddItems(const std::vector<OPCITEMDEF>& pItemArray, Out<std::vector<OPCITEMRESULT>> ppAddResults,
                            Out<std::vector<HRESULT>> ppErrors) {
    Check();
    if (Failed(server_.addItemsResult)) return server_.addItemsResult;
    items = pItemArray;
    ppAddResults->clear();
    ppErrors->clear();
    for (std::size_t index = 0; index < items.size(); ++index) {
        ppAddResults->push_back({.hServer = static_cast<std::uint32_t>(100 + index)});
        ppErrors->push_back(S_OK);
    }
    return S_OK;
}

HRESULT FakeGroup::GetState(Out<std::uint32_t> pUpdateRate, Out<bool> pActive, Out<std::u16string>, Out<std::int32_t>,
                            Out<float>, Out<std::uint32_t>, Out<std::uint32_t> phClientGroup, Out<std::uint32_t>) {
    Check();
    *pUpdateRate = server_.lastRate;
    *pActive = true;
    *phClientGroup = clientHandle_;
    return S_OK;
}

HRESULT FakeGroup::FindConnectionPoint(const std::string& riid, Out<std::shared_ptr<IConnectionPoint>> ppCP) {
    Check();
    if (riid != IOPCDataCallback::kIid) return CONNECT_E_NOCONNECTION;
    *ppCP = std::static_pointer_cast<IConnectionPoint>(shared_from_this());
    return S_OK;
}

HRESULT FakeGroup::Advise(const UnknownPtr& pUnkSink, Out<std::uint32_t> pdwCookie) {
    Check();
    callback = pUnkSink.As<IOPCDataCallback>();
    if (!callback) return CONNECT_E_CANNOTCONNECT;
    *pdwCookie = 1;
    return S_OK;
}

HRESULT FakeGroup::Unadvise(std::uint32_t) {
    Check();
    callback.reset();
    return S_OK;
}

HRESULT FakeGroup::Write(const std::vector<std::uint32_t>& phServer, const std::vector<Variant>& pItemValues,
                         Out<std::vector<HRESULT>> ppErrors) {
    Check();
    for (std::size_t index = 0; index < phServer.size(); ++index)
        written.emplace_back(phServer[index], pItemValues[index]);
    *ppErrors = std::vector<HRESULT>(phServer.size(), S_OK);
    return S_OK;
}

HRESULT FakeGroup::Write(const std::vector<std::uint32_t>& phServer, const std::vector<Variant>& pItemValues,
                         std::uint32_t dwTransactionID, Out<std::uint32_t> pdwCancelID,
                         Out<std::vector<HRESULT>> ppErrors) {
    Write(phServer, pItemValues, ppErrors);
    lastTransaction = dwTransactionID;
    pendingHandles_ = phServer;
    *pdwCancelID = dwTransactionID + 1000;
    return S_OK;
}

HRESULT FakeGroup::Write(std::uint32_t, const std::vector<std::uint32_t>& phServer,
                         const std::vector<Variant>& pItemValues, Out<std::uint32_t> pTransactionID,
                         Out<std::vector<HRESULT>> ppErrors) {
    Write(phServer, pItemValues, ppErrors);
    lastTransaction = static_cast<std::uint32_t>(written.size()) + 500;
    pendingHandles_ = phServer;
    *pTransactionID = lastTransaction;
    return S_OK;
}

HRESULT FakeGroup::Cancel2(std::uint32_t dwCancelID) {
    Check();
    cancelled.push_back(dwCancelID);
    return S_OK;
}

HRESULT FakeGroup::Cancel(std::uint32_t dwTransactionID) {
    return Cancel2(dwTransactionID);
}

HRESULT FakeGroup::DAdvise(const FORMATETC& pformatetc, std::uint32_t, const std::shared_ptr<IAdviseSink>& pAdvSink,
                           Out<std::uint32_t> pdwConnection) {
    Check();
    if (pformatetc.cfFormat == kFormatDataTime) {
        dataSink = pAdvSink;
        *pdwConnection = 11;
    } else {
        writeSink = pAdvSink;
        *pdwConnection = 12;
    }
    return S_OK;
}

void FakeGroup::Send(std::uint32_t clientHandle, Variant value, std::uint16_t quality) {
    if (callback) {
        callback->OnDataChange(0, clientHandle_, S_OK, S_OK, {clientHandle}, {std::move(value)}, {quality}, {0},
                               {S_OK});
        return;
    }
    const DataStream stream{.groupHandle = clientHandle_,
                            .items = {{.clientHandle = clientHandle, .quality = quality, .value = std::move(value)}}};
    dataSink->OnDataChange({.cfFormat = kFormatDataTime}, {.hGlobal = MakeDataStream(stream)});
}

void FakeGroup::CompleteWrites(HRESULT error) {
    std::vector<std::uint32_t> clients;
    for (const std::uint32_t handle : pendingHandles_) clients.push_back(handle - 100);
    if (callback) {
        callback->OnWriteComplete(lastTransaction, clientHandle_, error, clients,
                                  std::vector<HRESULT>(clients.size(), error));
        return;
    }
    WriteCompleteStream stream{.groupHandle = clientHandle_, .transactionId = lastTransaction};
    for (const std::uint32_t client : clients) stream.items.push_back({client, error});
    writeSink->OnDataChange({.cfFormat = kFormatWriteComplete}, {.hGlobal = MakeWriteCompleteStream(stream)});
}

HRESULT FakeServer::QueryInterface(const std::string& riid, Out<UnknownPtr> ppvObject) {
    Check();
    return QueryOwnInterface(shared_from_this(), riid, *ppvObject);
}

HRESULT FakeServer::AddGroup(const std::u16string& szName, bool, std::uint32_t dwRequestedUpdateRate,
                             std::uint32_t hClientGroup, const std::optional<std::int32_t>&,
                             const std::optional<float>&, std::uint32_t, Out<std::uint32_t> phServerGroup,
                             Out<std::uint32_t> pRevisedUpdateRate, const std::string&, Out<UnknownPtr> ppUnk) {
    Check();
    if (groups.contains(FromUtf16(szName))) return OPC_E_DUPLICATENAME;
    ++addedGroups;
    auto group = std::make_shared<FakeGroup>(*this, hClientGroup);
    groups[FromUtf16(szName)] = group;
    lastRate = std::max<std::uint32_t>(dwRequestedUpdateRate, 100);
    *pRevisedUpdateRate = lastRate;
    group->serverHandle = static_cast<std::uint32_t>(addedGroups);
    *phServerGroup = group->serverHandle;
    *ppUnk = Reference<IOPCItemMgt>(group);
    return S_OK;
}

HRESULT FakeServer::GetErrorString(HRESULT, std::uint32_t, Out<std::u16string> ppString) {
    Check();
    *ppString = u"";
    return E_FAIL;
}

HRESULT FakeServer::GetStatus(Out<OPCSERVERSTATUS> ppServerStatus) {
    ++statusCalls;
    Check();
    ppServerStatus->dwServerState = state;
    return S_OK;
}

HRESULT FakeServer::RemoveGroup(std::uint32_t hServerGroup, bool) {
    Check();
    ++removedGroups;
    std::erase_if(groups, [&](const auto& entry) { return entry.second->serverHandle == hServerGroup; });
    return S_OK;
}

}  // namespace velmora::testing
