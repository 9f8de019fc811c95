#include "opc/interfaces/group.h"

#include "opc/interfaces/unknown_proxy.h"

namespace velmora {
namespace {

using IOPCGroupStateMgtMethods =
    MethodList<UnknownMethods, Method<3, &IOPCGroupStateMgt::GetState>, Method<4, &IOPCGroupStateMgt::SetState>,
               Method<5, &IOPCGroupStateMgt::SetName>, Method<6, &IOPCGroupStateMgt::CloneGroup>>;

class IOPCGroupStateMgtProxy final : public UnknownProxy<IOPCGroupStateMgt, IOPCGroupStateMgtMethods> {
    HRESULT GetState(Out<std::uint32_t> pUpdateRate, Out<bool> pActive, Out<std::u16string> ppName,
                     Out<std::int32_t> pTimeBias, Out<float> pPercentDeadband, Out<std::uint32_t> pLCID,
                     Out<std::uint32_t> phClientGroup, Out<std::uint32_t> phServerGroup) override {
        return Call<&IOPCGroupStateMgt::GetState>(pUpdateRate, pActive, ppName, pTimeBias, pPercentDeadband, pLCID,
                                                  phClientGroup, phServerGroup);
    }
    HRESULT SetState(const std::optional<std::uint32_t>& pRequestedUpdateRate, Out<std::uint32_t> pRevisedUpdateRate,
                     const std::optional<bool>& pActive, const std::optional<std::int32_t>& pTimeBias,
                     const std::optional<float>& pPercentDeadband, const std::optional<std::uint32_t>& pLCID,
                     const std::optional<std::uint32_t>& phClientGroup) override {
        return Call<&IOPCGroupStateMgt::SetState>(pRequestedUpdateRate, pRevisedUpdateRate, pActive, pTimeBias,
                                                  pPercentDeadband, pLCID, phClientGroup);
    }
    HRESULT SetName(const std::u16string& szName) override { return Call<&IOPCGroupStateMgt::SetName>(szName); }
    HRESULT CloneGroup(const std::u16string& szName, const std::string& riid, Out<UnknownPtr> ppUnk) override {
        return Call<&IOPCGroupStateMgt::CloneGroup>(szName, riid, ppUnk);
    }
};

using IOPCGroupStateMgt2Methods = MethodList<IOPCGroupStateMgtMethods, Method<7, &IOPCGroupStateMgt2::SetKeepAlive>,
                                             Method<8, &IOPCGroupStateMgt2::GetKeepAlive>>;

class IOPCGroupStateMgt2Proxy final : public UnknownProxy<IOPCGroupStateMgt2, IOPCGroupStateMgt2Methods> {
    HRESULT GetState(Out<std::uint32_t> pUpdateRate, Out<bool> pActive, Out<std::u16string> ppName,
                     Out<std::int32_t> pTimeBias, Out<float> pPercentDeadband, Out<std::uint32_t> pLCID,
                     Out<std::uint32_t> phClientGroup, Out<std::uint32_t> phServerGroup) override {
        return Call<&IOPCGroupStateMgt::GetState>(pUpdateRate, pActive, ppName, pTimeBias, pPercentDeadband, pLCID,
                                                  phClientGroup, phServerGroup);
    }
    HRESULT SetState(const std::optional<std::uint32_t>& pRequestedUpdateRate, Out<std::uint32_t> pRevisedUpdateRate,
                     const std::optional<bool>& pActive, const std::optional<std::int32_t>& pTimeBias,
                     const std::optional<float>& pPercentDeadband, const std::optional<std::uint32_t>& pLCID,
                     const std::optional<std::uint32_t>& phClientGroup) override {
        return Call<&IOPCGroupStateMgt::SetState>(pRequestedUpdateRate, pRevisedUpdateRate, pActive, pTimeBias,
                                                  pPercentDeadband, pLCID, phClientGroup);
    }
    HRESULT SetName(const std::u16string& szName) override { return Call<&IOPCGroupStateMgt::SetName>(szName); }
    HRESULT CloneGroup(const std::u16string& szName, const std::string& riid, Out<UnknownPtr> ppUnk) override {
        return Call<&IOPCGroupStateMgt::CloneGroup>(szName, riid, ppUnk);
    }
    HRESULT SetKeepAlive(std::uint32_t dwKeepAliveTime, Out<std::uint32_t> pdwRevisedKeepAliveTime) override {
        return Call<&IOPCGroupStateMgt2::SetKeepAlive>(dwKeepAliveTime, pdwRevisedKeepAliveTime);
    }
    HRESULT GetKeepAlive(Out<std::uint32_t> pdwKeepAliveTime) override {
        return Call<&IOPCGroupStateMgt2::GetKeepAlive>(pdwKeepAliveTime);
    }
};

using IOPCItemMgtMethods =
    MethodList<UnknownMethods, Method<3, &IOPCItemMgt::AddItems>, Method<4, &IOPCItemMgt::ValidateItems>,
               Method<5, &IOPCItemMgt::RemoveItems>, Method<6, &IOPCItemMgt::SetActiveState>,
               Method<7, &IOPCItemMgt::SetClientHandles>, Method<8, &IOPCItemMgt::SetDatatypes>,
               Method<9, &IOPCItemMgt::CreateEnumerator>>;

class IOPCItemMgtProxy final : public UnknownProxy<IOPCItemMgt, IOPCItemMgtMethods> {
    HRESULT AddItems(const std::vector<OPCITEMDEF>& pItemArray, Out<std::vector<OPCITEMRESULT>> ppAddResults,
                     Out<std::vector<HRESULT>> ppErrors) override {
        return Call<&IOPCItemMgt::AddItems>(pItemArray, ppAddResults, ppErrors);
    }
    HRESULT ValidateItems(const std::vector<OPCITEMDEF>& pItemArray, bool bBlobUpdate,
                          Out<std::vector<OPCITEMRESULT>> ppValidationResults,
                          Out<std::vector<HRESULT>> ppErrors) override {
        return Call<&IOPCItemMgt::ValidateItems>(pItemArray, bBlobUpdate, ppValidationResults, ppErrors);
    }
    HRESULT RemoveItems(const std::vector<std::uint32_t>& phServer, Out<std::vector<HRESULT>> ppErrors) override {
        return Call<&IOPCItemMgt::RemoveItems>(phServer, ppErrors);
    }
    HRESULT SetActiveState(const std::vector<std::uint32_t>& phServer, bool bActive,
                           Out<std::vector<HRESULT>> ppErrors) override {
        return Call<&IOPCItemMgt::SetActiveState>(phServer, bActive, ppErrors);
    }
    HRESULT SetClientHandles(const std::vector<std::uint32_t>& phServer, const std::vector<std::uint32_t>& phClient,
                             Out<std::vector<HRESULT>> ppErrors) override {
        return Call<&IOPCItemMgt::SetClientHandles>(phServer, phClient, ppErrors);
    }
    HRESULT SetDatatypes(const std::vector<std::uint32_t>& phServer,
                         const std::vector<std::uint16_t>& pRequestedDatatypes,
                         Out<std::vector<HRESULT>> ppErrors) override {
        return Call<&IOPCItemMgt::SetDatatypes>(phServer, pRequestedDatatypes, ppErrors);
    }
    HRESULT CreateEnumerator(const std::string& riid, Out<UnknownPtr> ppUnk) override {
        return Call<&IOPCItemMgt::CreateEnumerator>(riid, ppUnk);
    }
};

using IOPCItemDeadbandMgtMethods =
    MethodList<UnknownMethods, Method<3, &IOPCItemDeadbandMgt::SetItemDeadband>,
               Method<4, &IOPCItemDeadbandMgt::GetItemDeadband>, Method<5, &IOPCItemDeadbandMgt::ClearItemDeadband>>;

class IOPCItemDeadbandMgtProxy final : public UnknownProxy<IOPCItemDeadbandMgt, IOPCItemDeadbandMgtMethods> {
    HRESULT SetItemDeadband(const std::vector<std::uint32_t>& phServer, const std::vector<float>& pPercentDeadband,
                            Out<std::vector<HRESULT>> ppErrors) override {
        return Call<&IOPCItemDeadbandMgt::SetItemDeadband>(phServer, pPercentDeadband, ppErrors);
    }
    HRESULT GetItemDeadband(const std::vector<std::uint32_t>& phServer, Out<std::vector<float>> ppPercentDeadband,
                            Out<std::vector<HRESULT>> ppErrors) override {
        return Call<&IOPCItemDeadbandMgt::GetItemDeadband>(phServer, ppPercentDeadband, ppErrors);
    }
    HRESULT ClearItemDeadband(const std::vector<std::uint32_t>& phServer, Out<std::vector<HRESULT>> ppErrors) override {
        return Call<&IOPCItemDeadbandMgt::ClearItemDeadband>(phServer, ppErrors);
    }
};

using IOPCSyncIOMethods = MethodList<UnknownMethods, Method<3, &IOPCSyncIO::Read>, Method<4, &IOPCSyncIO::Write>>;

class IOPCSyncIOProxy final : public UnknownProxy<IOPCSyncIO, IOPCSyncIOMethods> {
    HRESULT Read(std::int32_t dwSource, const std::vector<std::uint32_t>& phServer,
                 Out<std::vector<OPCITEMSTATE>> ppItemValues, Out<std::vector<HRESULT>> ppErrors) override {
        return Call<&IOPCSyncIO::Read>(dwSource, phServer, ppItemValues, ppErrors);
    }
    HRESULT Write(const std::vector<std::uint32_t>& phServer, const std::vector<Variant>& pItemValues,
                  Out<std::vector<HRESULT>> ppErrors) override {
        return Call<&IOPCSyncIO::Write>(phServer, pItemValues, ppErrors);
    }
};

using IOPCSyncIO2Methods =
    MethodList<IOPCSyncIOMethods, Method<5, &IOPCSyncIO2::ReadMaxAge>, Method<6, &IOPCSyncIO2::WriteVQT>>;

class IOPCSyncIO2Proxy final : public UnknownProxy<IOPCSyncIO2, IOPCSyncIO2Methods> {
    HRESULT Read(std::int32_t dwSource, const std::vector<std::uint32_t>& phServer,
                 Out<std::vector<OPCITEMSTATE>> ppItemValues, Out<std::vector<HRESULT>> ppErrors) override {
        return Call<&IOPCSyncIO::Read>(dwSource, phServer, ppItemValues, ppErrors);
    }
    HRESULT Write(const std::vector<std::uint32_t>& phServer, const std::vector<Variant>& pItemValues,
                  Out<std::vector<HRESULT>> ppErrors) override {
        return Call<&IOPCSyncIO::Write>(phServer, pItemValues, ppErrors);
    }
    HRESULT ReadMaxAge(const std::vector<std::uint32_t>& phServer, const std::vector<std::uint32_t>& pdwMaxAge,
                       Out<std::vector<Variant>> ppvValues, Out<std::vector<std::uint16_t>> ppwQualities,
                       Out<std::vector<FILETIME>> ppftTimeStamps, Out<std::vector<HRESULT>> ppErrors) override {
        return Call<&IOPCSyncIO2::ReadMaxAge>(phServer, pdwMaxAge, ppvValues, ppwQualities, ppftTimeStamps, ppErrors);
    }
    HRESULT WriteVQT(const std::vector<std::uint32_t>& phServer, const std::vector<OPCITEMVQT>& pItemVQT,
                     Out<std::vector<HRESULT>> ppErrors) override {
        return Call<&IOPCSyncIO2::WriteVQT>(phServer, pItemVQT, ppErrors);
    }
};

using IOPCAsyncIOMethods = MethodList<UnknownMethods, Method<3, &IOPCAsyncIO::Read>, Method<4, &IOPCAsyncIO::Write>,
                                      Method<5, &IOPCAsyncIO::Refresh>, Method<6, &IOPCAsyncIO::Cancel>>;

class IOPCAsyncIOProxy final : public UnknownProxy<IOPCAsyncIO, IOPCAsyncIOMethods> {
    HRESULT Read(std::uint32_t dwConnection, std::int32_t dwSource, const std::vector<std::uint32_t>& phServer,
                 Out<std::uint32_t> pTransactionID, Out<std::vector<HRESULT>> ppErrors) override {
        return Call<&IOPCAsyncIO::Read>(dwConnection, dwSource, phServer, pTransactionID, ppErrors);
    }
    HRESULT Write(std::uint32_t dwConnection, const std::vector<std::uint32_t>& phServer,
                  const std::vector<Variant>& pItemValues, Out<std::uint32_t> pTransactionID,
                  Out<std::vector<HRESULT>> ppErrors) override {
        return Call<&IOPCAsyncIO::Write>(dwConnection, phServer, pItemValues, pTransactionID, ppErrors);
    }
    HRESULT Refresh(std::uint32_t dwConnection, std::int32_t dwSource, Out<std::uint32_t> pTransactionID) override {
        return Call<&IOPCAsyncIO::Refresh>(dwConnection, dwSource, pTransactionID);
    }
    HRESULT Cancel(std::uint32_t dwTransactionID) override { return Call<&IOPCAsyncIO::Cancel>(dwTransactionID); }
};

using IOPCAsyncIO2Methods = MethodList<UnknownMethods, Method<3, &IOPCAsyncIO2::Read>, Method<4, &IOPCAsyncIO2::Write>,
                                       Method<5, &IOPCAsyncIO2::Refresh2>, Method<6, &IOPCAsyncIO2::Cancel2>,
                                       Method<7, &IOPCAsyncIO2::SetEnable>, Method<8, &IOPCAsyncIO2::GetEnable>>;

// The calls of the second asynchronous interface, which the third extends.
template <class I, class Methods>
class AsyncIO2Proxy : public UnknownProxy<I, Methods> {
    HRESULT Read(const std::vector<std::uint32_t>& phServer, std::uint32_t dwTransactionID,
                 Out<std::uint32_t> pdwCancelID, Out<std::vector<HRESULT>> ppErrors) override {
        return this->template Call<&IOPCAsyncIO2::Read>(phServer, dwTransactionID, pdwCancelID, ppErrors);
    }
    HRESULT Write(const std::vector<std::uint32_t>& phServer, const std::vector<Variant>& pItemValues,
                  std::uint32_t dwTransactionID, Out<std::uint32_t> pdwCancelID,
                  Out<std::vector<HRESULT>> ppErrors) override {
        return this->template Call<&IOPCAsyncIO2::Write>(phServer, pItemValues, dwTransactionID, pdwCancelID, ppErrors);
    }
    HRESULT Refresh2(std::int32_t dwSource, std::uint32_t dwTransactionID, Out<std::uint32_t> pdwCancelID) override {
        return this->template Call<&IOPCAsyncIO2::Refresh2>(dwSource, dwTransactionID, pdwCancelID);
    }
    HRESULT Cancel2(std::uint32_t dwCancelID) override {
        return this->template Call<&IOPCAsyncIO2::Cancel2>(dwCancelID);
    }
    HRESULT SetEnable(bool bEnable) override { return this->template Call<&IOPCAsyncIO2::SetEnable>(bEnable); }
    HRESULT GetEnable(Out<bool> pbEnable) override { return this->template Call<&IOPCAsyncIO2::GetEnable>(pbEnable); }
};

class IOPCAsyncIO2Proxy final : public AsyncIO2Proxy<IOPCAsyncIO2, IOPCAsyncIO2Methods> {};

using IOPCAsyncIO3Methods = MethodList<IOPCAsyncIO2Methods, Method<9, &IOPCAsyncIO3::ReadMaxAge>,
                                       Method<10, &IOPCAsyncIO3::WriteVQT>, Method<11, &IOPCAsyncIO3::RefreshMaxAge>>;

class IOPCAsyncIO3Proxy final : public AsyncIO2Proxy<IOPCAsyncIO3, IOPCAsyncIO3Methods> {
    HRESULT ReadMaxAge(const std::vector<std::uint32_t>& phServer, const std::vector<std::uint32_t>& pdwMaxAge,
                       std::uint32_t dwTransactionID, Out<std::uint32_t> pdwCancelID,
                       Out<std::vector<HRESULT>> ppErrors) override {
        return Call<&IOPCAsyncIO3::ReadMaxAge>(phServer, pdwMaxAge, dwTransactionID, pdwCancelID, ppErrors);
    }
    HRESULT WriteVQT(const std::vector<std::uint32_t>& phServer, const std::vector<OPCITEMVQT>& pItemVQT,
                     std::uint32_t dwTransactionID, Out<std::uint32_t> pdwCancelID,
                     Out<std::vector<HRESULT>> ppErrors) override {
        return Call<&IOPCAsyncIO3::WriteVQT>(phServer, pItemVQT, dwTransactionID, pdwCancelID, ppErrors);
    }
    HRESULT RefreshMaxAge(std::uint32_t dwMaxAge, std::uint32_t dwTransactionID,
                          Out<std::uint32_t> pdwCancelID) override {
        return Call<&IOPCAsyncIO3::RefreshMaxAge>(dwMaxAge, dwTransactionID, pdwCancelID);
    }
};

}  // namespace

const InterfaceInfo& IOPCGroupStateMgt::Interface() {
    return IOPCGroupStateMgtProxy::Describe<IOPCGroupStateMgtProxy>(kIid);
}

const InterfaceInfo& IOPCGroupStateMgt2::Interface() {
    return IOPCGroupStateMgt2Proxy::Describe<IOPCGroupStateMgt2Proxy>(kIid);
}

const InterfaceInfo& IOPCItemMgt::Interface() {
    return IOPCItemMgtProxy::Describe<IOPCItemMgtProxy>(kIid);
}

const InterfaceInfo& IOPCItemDeadbandMgt::Interface() {
    return IOPCItemDeadbandMgtProxy::Describe<IOPCItemDeadbandMgtProxy>(kIid);
}

const InterfaceInfo& IOPCSyncIO::Interface() {
    return IOPCSyncIOProxy::Describe<IOPCSyncIOProxy>(kIid);
}

const InterfaceInfo& IOPCSyncIO2::Interface() {
    return IOPCSyncIO2Proxy::Describe<IOPCSyncIO2Proxy>(kIid);
}

const InterfaceInfo& IOPCAsyncIO::Interface() {
    return IOPCAsyncIOProxy::Describe<IOPCAsyncIOProxy>(kIid);
}

const InterfaceInfo& IOPCAsyncIO2::Interface() {
    return IOPCAsyncIO2Proxy::Describe<IOPCAsyncIO2Proxy>(kIid);
}

const InterfaceInfo& IOPCAsyncIO3::Interface() {
    return IOPCAsyncIO3Proxy::Describe<IOPCAsyncIO3Proxy>(kIid);
}

}  // namespace velmora
