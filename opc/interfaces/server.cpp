#include "opc/interfaces/server.h"

#include "opc/interfaces/unknown_proxy.h"

namespace velmora {
namespace {

using IOPCServerMethods =
    MethodList<UnknownMethods, Method<3, &IOPCServer::AddGroup>, Method<4, &IOPCServer::GetErrorString>,
               Method<5, &IOPCServer::GetGroupByName>, Method<6, &IOPCServer::GetStatus>,
               Method<7, &IOPCServer::RemoveGroup>, Method<8, &IOPCServer::CreateGroupEnumerator>>;

class IOPCServerProxy final : public UnknownProxy<IOPCServer, IOPCServerMethods> {
    HRESULT AddGroup(const std::u16string& szName, bool bActive, std::uint32_t dwRequestedUpdateRate,
                     std::uint32_t hClientGroup, const std::optional<std::int32_t>& pTimeBias,
                     const std::optional<float>& pPercentDeadband, std::uint32_t dwLCID,
                     Out<std::uint32_t> phServerGroup, Out<std::uint32_t> pRevisedUpdateRate, const std::string& riid,
                     Out<UnknownPtr> ppUnk) override {
        return Call<&IOPCServer::AddGroup>(szName, bActive, dwRequestedUpdateRate, hClientGroup, pTimeBias,
                                           pPercentDeadband, dwLCID, phServerGroup, pRevisedUpdateRate, riid, ppUnk);
    }
    HRESULT GetErrorString(HRESULT dwError, std::uint32_t dwLocale, Out<std::u16string> ppString) override {
        return Call<&IOPCServer::GetErrorString>(dwError, dwLocale, ppString);
    }
    HRESULT GetGroupByName(const std::u16string& szName, const std::string& riid, Out<UnknownPtr> ppUnk) override {
        return Call<&IOPCServer::GetGroupByName>(szName, riid, ppUnk);
    }
    HRESULT GetStatus(Out<OPCSERVERSTATUS> ppServerStatus) override {
        return Call<&IOPCServer::GetStatus>(ppServerStatus);
    }
    HRESULT RemoveGroup(std::uint32_t hServerGroup, bool bForce) override {
        return Call<&IOPCServer::RemoveGroup>(hServerGroup, bForce);
    }
    HRESULT CreateGroupEnumerator(std::int32_t dwScope, const std::string& riid, Out<UnknownPtr> ppUnk) override {
        return Call<&IOPCServer::CreateGroupEnumerator>(dwScope, riid, ppUnk);
    }
};

using IOPCCommonMethods =
    MethodList<UnknownMethods, Method<3, &IOPCCommon::SetLocaleID>, Method<4, &IOPCCommon::GetLocaleID>,
               Method<5, &IOPCCommon::QueryAvailableLocaleIDs>, Method<6, &IOPCCommon::GetErrorString>,
               Method<7, &IOPCCommon::SetClientName>>;

class IOPCCommonProxy final : public UnknownProxy<IOPCCommon, IOPCCommonMethods> {
    HRESULT SetLocaleID(std::uint32_t dwLcid) override { return Call<&IOPCCommon::SetLocaleID>(dwLcid); }
    HRESULT GetLocaleID(Out<std::uint32_t> pdwLcid) override { return Call<&IOPCCommon::GetLocaleID>(pdwLcid); }
    HRESULT QueryAvailableLocaleIDs(Out<std::vector<std::uint32_t>> pdwLcid) override {
        return Call<&IOPCCommon::QueryAvailableLocaleIDs>(pdwLcid);
    }
    HRESULT GetErrorString(HRESULT dwError, Out<std::u16string> ppString) override {
        return Call<&IOPCCommon::GetErrorString>(dwError, ppString);
    }
    HRESULT SetClientName(const std::u16string& szName) override { return Call<&IOPCCommon::SetClientName>(szName); }
};

using IOPCBrowseServerAddressSpaceMethods =
    MethodList<UnknownMethods, Method<3, &IOPCBrowseServerAddressSpace::QueryOrganization>,
               Method<4, &IOPCBrowseServerAddressSpace::ChangeBrowsePosition>,
               Method<5, &IOPCBrowseServerAddressSpace::BrowseOPCItemIDs>,
               Method<6, &IOPCBrowseServerAddressSpace::GetItemID>,
               Method<7, &IOPCBrowseServerAddressSpace::BrowseAccessPaths>>;

class IOPCBrowseServerAddressSpaceProxy final
    : public UnknownProxy<IOPCBrowseServerAddressSpace, IOPCBrowseServerAddressSpaceMethods> {
    HRESULT QueryOrganization(Out<std::int32_t> pNameSpaceType) override {
        return Call<&IOPCBrowseServerAddressSpace::QueryOrganization>(pNameSpaceType);
    }
    HRESULT ChangeBrowsePosition(std::int32_t dwBrowseDirection, const std::u16string& szString) override {
        return Call<&IOPCBrowseServerAddressSpace::ChangeBrowsePosition>(dwBrowseDirection, szString);
    }
    HRESULT BrowseOPCItemIDs(std::int32_t dwBrowseFilterType, const std::u16string& szFilterCriteria,
                             std::uint16_t vtDataTypeFilter, std::uint32_t dwAccessRightsFilter,
                             Out<std::shared_ptr<IEnumString>> ppIEnumString) override {
        return Call<&IOPCBrowseServerAddressSpace::BrowseOPCItemIDs>(
            dwBrowseFilterType, szFilterCriteria, vtDataTypeFilter, dwAccessRightsFilter, ppIEnumString);
    }
    HRESULT GetItemID(const std::u16string& szItemDataID, Out<std::u16string> szItemID) override {
        return Call<&IOPCBrowseServerAddressSpace::GetItemID>(szItemDataID, szItemID);
    }
    HRESULT BrowseAccessPaths(const std::u16string& szItemID,
                              Out<std::shared_ptr<IEnumString>> ppIEnumString) override {
        return Call<&IOPCBrowseServerAddressSpace::BrowseAccessPaths>(szItemID, ppIEnumString);
    }
};

using IOPCItemPropertiesMethods =
    MethodList<UnknownMethods, Method<3, &IOPCItemProperties::QueryAvailableProperties>,
               Method<4, &IOPCItemProperties::GetItemProperties>, Method<5, &IOPCItemProperties::LookupItemIDs>>;

class IOPCItemPropertiesProxy final : public UnknownProxy<IOPCItemProperties, IOPCItemPropertiesMethods> {
    HRESULT QueryAvailableProperties(const std::u16string& szItemID, Out<std::vector<std::uint32_t>> ppPropertyIDs,
                                     Out<std::vector<std::u16string>> ppDescriptions,
                                     Out<std::vector<std::uint16_t>> ppvtDataTypes) override {
        return Call<&IOPCItemProperties::QueryAvailableProperties>(szItemID, ppPropertyIDs, ppDescriptions,
                                                                   ppvtDataTypes);
    }
    HRESULT GetItemProperties(const std::u16string& szItemID, const std::vector<std::uint32_t>& pdwPropertyIDs,
                              Out<std::vector<Variant>> ppvData, Out<std::vector<HRESULT>> ppErrors) override {
        return Call<&IOPCItemProperties::GetItemProperties>(szItemID, pdwPropertyIDs, ppvData, ppErrors);
    }
    HRESULT LookupItemIDs(const std::u16string& szItemID, const std::vector<std::uint32_t>& pdwPropertyIDs,
                          Out<std::vector<std::u16string>> ppszNewItemIDs,
                          Out<std::vector<HRESULT>> ppErrors) override {
        return Call<&IOPCItemProperties::LookupItemIDs>(szItemID, pdwPropertyIDs, ppszNewItemIDs, ppErrors);
    }
};

using IOPCBrowseMethods =
    MethodList<UnknownMethods, Method<3, &IOPCBrowse::GetProperties>, Method<4, &IOPCBrowse::Browse>>;

class IOPCBrowseProxy final : public UnknownProxy<IOPCBrowse, IOPCBrowseMethods> {
    HRESULT GetProperties(const std::vector<std::u16string>& pszItemIDs, bool bReturnPropertyValues,
                          const std::vector<std::uint32_t>& pdwPropertyIDs,
                          Out<std::vector<OPCITEMPROPERTIES>> ppItemProperties) override {
        return Call<&IOPCBrowse::GetProperties>(pszItemIDs, bReturnPropertyValues, pdwPropertyIDs, ppItemProperties);
    }
    HRESULT Browse(const std::u16string& szItemID, std::u16string& pszContinuationPoint,
                   std::uint32_t dwMaxElementsReturned, std::int32_t dwBrowseFilter,
                   const std::u16string& szElementNameFilter, const std::u16string& szVendorFilter,
                   bool bReturnAllProperties, bool bReturnPropertyValues,
                   const std::vector<std::uint32_t>& pdwPropertyIDs, Out<bool> pbMoreElements,
                   Out<std::vector<OPCBROWSEELEMENT>> ppBrowseElements) override {
        return Call<&IOPCBrowse::Browse>(szItemID, pszContinuationPoint, dwMaxElementsReturned, dwBrowseFilter,
                                         szElementNameFilter, szVendorFilter, bReturnAllProperties,
                                         bReturnPropertyValues, pdwPropertyIDs, pbMoreElements, ppBrowseElements);
    }
};

using IOPCItemIOMethods = MethodList<UnknownMethods, Method<3, &IOPCItemIO::Read>, Method<4, &IOPCItemIO::WriteVQT>>;

class IOPCItemIOProxy final : public UnknownProxy<IOPCItemIO, IOPCItemIOMethods> {
    HRESULT Read(const std::vector<std::u16string>& pszItemIDs, const std::vector<std::uint32_t>& pdwMaxAge,
                 Out<std::vector<Variant>> ppvValues, Out<std::vector<std::uint16_t>> ppwQualities,
                 Out<std::vector<FILETIME>> ppftTimeStamps, Out<std::vector<HRESULT>> ppErrors) override {
        return Call<&IOPCItemIO::Read>(pszItemIDs, pdwMaxAge, ppvValues, ppwQualities, ppftTimeStamps, ppErrors);
    }
    HRESULT WriteVQT(const std::vector<std::u16string>& pszItemIDs, const std::vector<OPCITEMVQT>& pItemVQT,
                     Out<std::vector<HRESULT>> ppErrors) override {
        return Call<&IOPCItemIO::WriteVQT>(pszItemIDs, pItemVQT, ppErrors);
    }
};

}  // namespace

const InterfaceInfo& IOPCServer::Interface() {
    return IOPCServerProxy::Describe<IOPCServerProxy>(kIid);
}

const InterfaceInfo& IOPCCommon::Interface() {
    return IOPCCommonProxy::Describe<IOPCCommonProxy>(kIid);
}

const InterfaceInfo& IOPCBrowseServerAddressSpace::Interface() {
    return IOPCBrowseServerAddressSpaceProxy::Describe<IOPCBrowseServerAddressSpaceProxy>(kIid);
}

const InterfaceInfo& IOPCItemProperties::Interface() {
    return IOPCItemPropertiesProxy::Describe<IOPCItemPropertiesProxy>(kIid);
}

const InterfaceInfo& IOPCBrowse::Interface() {
    return IOPCBrowseProxy::Describe<IOPCBrowseProxy>(kIid);
}

const InterfaceInfo& IOPCItemIO::Interface() {
    return IOPCItemIOProxy::Describe<IOPCItemIOProxy>(kIid);
}

}  // namespace velmora
