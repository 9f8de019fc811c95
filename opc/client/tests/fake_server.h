// An OPC server inside the test: groups that remember what was added and written, and that the test drives to send
// values, completions and failures. With `da1Only` its groups have no callback point and speak the DA 1.0 streams.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "opc/client/data_stream.h"
#include "opc/client/opc_client.h"
#include "platform/remote/errors.h"

namespace velmora::testing {

class FakeServer;

class FakeGroup final : public IOPCItemMgt,
                        public IOPCGroupStateMgt,
                        public IConnectionPointContainer,
                        public IConnectionPoint,
                        public IOPCSyncIO,
                        public IOPCAsyncIO2,
                        public IOPCAsyncIO,
                        public IDataObject,
                        public std::enable_shared_from_this<FakeGroup> {
public:
    FakeGroup(FakeServer& server, std::uint32_t clientHandle) : server_{server}, clientHandle_{clientHandle} {}

    std::uint32_t serverHandle = 0;
    std::vector<OPCITEMDEF> items;
    std::vector<std::pair<std::uint32_t, Variant>> written;  // server handle, value
    std::vector<std::uint32_t> cancelled;
    std::uint32_t lastTransaction = 0;
    std::shared_ptr<IOPCDataCallback> callback;
    std::shared_ptr<IAdviseSink> dataSink;
    std::shared_ptr<IAdviseSink> writeSink;
    std::vector<std::uint32_t> unadvised;  // the stream advices ended, by cookie
    std::uint32_t refusedUnadvise = 0;     // the cookie whose end fails

    // What the server sends, by client handle.
    void Send(std::uint32_t clientHandle, Variant value, std::uint16_t quality = OPC_QUALITY_GOOD);
    void CompleteWrites(HRESULT error = S_OK);
    std::uint32_t ClientHandle() const { return clientHandle_; }

    HRESULT QueryInterface(const std::string& riid, Out<UnknownPtr> ppvObject) override;
    // IOPCItemMgt
    HRESULT AddItems(const std::vector<OPCITEMDEF>& pItemArray, Out<std::vector<OPCITEMRESULT>> ppAddResults,
                     Out<std::vector<HRESULT>> ppErrors) override;
    HRESULT ValidateItems(const std::vector<OPCITEMDEF>&, bool, Out<std::vector<OPCITEMRESULT>>,
                          Out<std::vector<HRESULT>>) override {
        return E_NOTIMPL;
    }
    HRESULT RemoveItems(const std::vector<std::uint32_t>&, Out<std::vector<HRESULT>>) override { return E_NOTIMPL; }
    HRESULT SetActiveState(const std::vector<std::uint32_t>&, bool, Out<std::vector<HRESULT>>) override {
        return E_NOTIMPL;
    }
    HRESULT SetClientHandles(const std::vector<std::uint32_t>&, const std::vector<std::uint32_t>&,
                             Out<std::vector<HRESULT>>) override {
        return E_NOTIMPL;
    }
    HRESULT SetDatatypes(const std::vector<std::uint32_t>&, const std::vector<std::uint16_t>&,
                         Out<std::vector<HRESULT>>) override {
        return E_NOTIMPL;
    }
    HRESULT CreateEnumerator(const std::string&, Out<UnknownPtr>) override { return E_NOTIMPL; }
    // IOPCGroupStateMgt
    HRESULT GetState(Out<std::uint32_t> pUpdateRate, Out<bool> pActive, Out<std::u16string> ppName,
                     Out<std::int32_t> pTimeBias, Out<float> pPercentDeadband, Out<std::uint32_t> pLCID,
                     Out<std::uint32_t> phClientGroup, Out<std::uint32_t> phServerGroup) override;
    HRESULT SetState(const std::optional<std::uint32_t>&, Out<std::uint32_t>, const std::optional<bool>&,
                     const std::optional<std::int32_t>&, const std::optional<float>&,
                     const std::optional<std::uint32_t>&, const std::optional<std::uint32_t>&) override {
        return E_NOTIMPL;
    }
    HRESULT SetName(const std::u16string&) override { return E_NOTIMPL; }
    HRESULT CloneGroup(const std::u16string&, const std::string&, Out<UnknownPtr>) override { return E_NOTIMPL; }
    // IConnectionPointContainer and IConnectionPoint
    HRESULT EnumConnectionPoints(Out<std::shared_ptr<IEnumConnectionPoints>>) override { return E_NOTIMPL; }
    HRESULT FindConnectionPoint(const std::string& riid, Out<std::shared_ptr<IConnectionPoint>> ppCP) override;
    HRESULT GetConnectionInterface(Out<std::string>) override { return E_NOTIMPL; }
    HRESULT GetConnectionPointContainer(Out<std::shared_ptr<IConnectionPointContainer>>) override { return E_NOTIMPL; }
    HRESULT Advise(const UnknownPtr& pUnkSink, Out<std::uint32_t> pdwCookie) override;
    HRESULT Unadvise(std::uint32_t) override;
    HRESULT EnumConnections(Out<std::vector<CONNECTDATA>>) override { return E_NOTIMPL; }
    // IOPCSyncIO
    HRESULT Read(std::int32_t, const std::vector<std::uint32_t>&, Out<std::vector<OPCITEMSTATE>>,
                 Out<std::vector<HRESULT>>) override {
        return E_NOTIMPL;
    }
    HRESULT Write(const std::vector<std::uint32_t>& phServer, const std::vector<Variant>& pItemValues,
                  Out<std::vector<HRESULT>> ppErrors) override;
    // IOPCAsyncIO2
    HRESULT Read(const std::vector<std::uint32_t>&, std::uint32_t, Out<std::uint32_t>,
                 Out<std::vector<HRESULT>>) override {
        return E_NOTIMPL;
    }
    HRESULT Write(const std::vector<std::uint32_t>& phServer, const std::vector<Variant>& pItemValues,
                  std::uint32_t dwTransactionID, Out<std::uint32_t> pdwCancelID,
                  Out<std::vector<HRESULT>> ppErrors) override;
    HRESULT Refresh2(std::int32_t, std::uint32_t, Out<std::uint32_t>) override { return E_NOTIMPL; }
    HRESULT Cancel2(std::uint32_t dwCancelID) override;
    HRESULT SetEnable(bool) override { return E_NOTIMPL; }
    HRESULT GetEnable(Out<bool>) override { return E_NOTIMPL; }
    // IOPCAsyncIO
    HRESULT Read(std::uint32_t, std::int32_t, const std::vector<std::uint32_t>&, Out<std::uint32_t>,
                 Out<std::vector<HRESULT>>) override {
        return E_NOTIMPL;
    }
    HRESULT Write(std::uint32_t dwConnection, const std::vector<std::uint32_t>& phServer,
                  const std::vector<Variant>& pItemValues, Out<std::uint32_t> pTransactionID,
                  Out<std::vector<HRESULT>> ppErrors) override;
    HRESULT Refresh(std::uint32_t, std::int32_t, Out<std::uint32_t>) override { return E_NOTIMPL; }
    HRESULT Cancel(std::uint32_t dwTransactionID) override;
    // IDataObject
    HRESULT GetData(const FORMATETC&, Out<STGMEDIUM>) override { return E_NOTIMPL; }
    HRESULT GetDataHere(const FORMATETC&, STGMEDIUM&) override { return E_NOTIMPL; }
    HRESULT QueryGetData(const FORMATETC&) override { return E_NOTIMPL; }
    HRESULT GetCanonicalFormatEtc(const FORMATETC&, Out<FORMATETC>) override { return E_NOTIMPL; }
    HRESULT SetData(const FORMATETC&, const STGMEDIUM&, bool) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(std::uint32_t, Out<std::vector<FORMATETC>>) override { return E_NOTIMPL; }
    HRESULT DAdvise(const FORMATETC& pformatetc, std::uint32_t advf, const std::shared_ptr<IAdviseSink>& pAdvSink,
                    Out<std::uint32_t> pdwConnection) override;
    HRESULT DUnadvise(std::uint32_t dwConnection) override {
        unadvised.push_back(dwConnection);
        return dwConnection == refusedUnadvise ? E_FAIL : S_OK;
    }
    HRESULT EnumDAdvise(Out<std::vector<std::uint32_t>>) override { return E_NOTIMPL; }

private:
    void Check() const;
    std::vector<std::uint32_t> pendingHandles_;

    FakeServer& server_;
    std::uint32_t clientHandle_;
};

class FakeServer final : public IOPCServer, public std::enable_shared_from_this<FakeServer> {
public:
    explicit FakeServer(bool da1Only = false) : da1Only{da1Only} {}

    bool da1Only;
    bool lost = false;  // every call fails as a dead connection does
    std::int32_t state = static_cast<std::int32_t>(OPCSERVERSTATE::OPC_STATUS_RUNNING);
    std::map<std::string, std::shared_ptr<FakeGroup>> groups;  // by name
    std::uint32_t lastRate = 0;
    HRESULT addItemsResult = S_OK;  // of every group
    int addedGroups = 0;
    int removedGroups = 0;
    int statusCalls = 0;

    FakeGroup& Group(const std::string& name) { return *groups.at(name); }

    HRESULT QueryInterface(const std::string& riid, Out<UnknownPtr> ppvObject) override;
    HRESULT AddGroup(const std::u16string& szName, bool bActive, std::uint32_t dwRequestedUpdateRate,
                     std::uint32_t hClientGroup, const std::optional<std::int32_t>& pTimeBias,
                     const std::optional<float>& pPercentDeadband, std::uint32_t dwLCID,
                     Out<std::uint32_t> phServerGroup, Out<std::uint32_t> pRevisedUpdateRate, const std::string& riid,
                     Out<UnknownPtr> ppUnk) override;
    HRESULT GetErrorString(HRESULT, std::uint32_t, Out<std::u16string>) override;
    HRESULT GetGroupByName(const std::u16string&, const std::string&, Out<UnknownPtr>) override { return E_NOTIMPL; }
    HRESULT GetStatus(Out<OPCSERVERSTATUS> ppServerStatus) override;
    HRESULT RemoveGroup(std::uint32_t, bool) override;
    HRESULT CreateGroupEnumerator(std::int32_t, const std::string&, Out<UnknownPtr>) override { return E_NOTIMPL; }

    void Check() const {
        if (lost) throw ESocketConnectionError("Connection lost");
    }
};

}  // namespace velmora::testing
