// The server-level interfaces: groups, status, locale and error texts, item I/O by ID, properties, browsing.
// Each method returns an HRESULT (results.h); arguments are values, and outputs are as long as what they hold.
#pragma once

#include "opc/interfaces/types.h"

#include "opc/interfaces/enumerators.h"

namespace velmora {

// Groups, status and error texts of one client's server object.
class IOPCServer : public virtual IUnknown {
public:
    static constexpr std::string_view kIid = "{39C13A4D-011E-11D0-9675-0020AFD8ADB3}";
    static const InterfaceInfo& Interface();

    virtual HRESULT AddGroup(const std::u16string& szName, bool bActive, std::uint32_t dwRequestedUpdateRate,
                             std::uint32_t hClientGroup, const std::optional<std::int32_t>& pTimeBias,
                             const std::optional<float>& pPercentDeadband, std::uint32_t dwLCID,
                             Out<std::uint32_t> phServerGroup, Out<std::uint32_t> pRevisedUpdateRate,
                             const std::string& riid, Out<UnknownPtr> ppUnk) = 0;
    virtual HRESULT GetErrorString(HRESULT dwError, std::uint32_t dwLocale, Out<std::u16string> ppString) = 0;
    virtual HRESULT GetGroupByName(const std::u16string& szName, const std::string& riid, Out<UnknownPtr> ppUnk) = 0;
    virtual HRESULT GetStatus(Out<OPCSERVERSTATUS> ppServerStatus) = 0;
    virtual HRESULT RemoveGroup(std::uint32_t hServerGroup, bool bForce) = 0;
    virtual HRESULT CreateGroupEnumerator(std::int32_t dwScope, const std::string& riid, Out<UnknownPtr> ppUnk) = 0;
};

// Locale, error texts and the client's name.
class IOPCCommon : public virtual IUnknown {
public:
    static constexpr std::string_view kIid = "{F31DFDE2-07B6-11D2-B2D8-0060083BA1FB}";
    static const InterfaceInfo& Interface();

    virtual HRESULT SetLocaleID(std::uint32_t dwLcid) = 0;
    virtual HRESULT GetLocaleID(Out<std::uint32_t> pdwLcid) = 0;
    virtual HRESULT QueryAvailableLocaleIDs(Out<std::vector<std::uint32_t>> pdwLcid) = 0;
    virtual HRESULT GetErrorString(HRESULT dwError, Out<std::u16string> ppString) = 0;
    virtual HRESULT SetClientName(const std::u16string& szName) = 0;
};

// Browsing by a position that the server keeps for the client.
class IOPCBrowseServerAddressSpace : public virtual IUnknown {
public:
    static constexpr std::string_view kIid = "{39C13A4F-011E-11D0-9675-0020AFD8ADB3}";
    static const InterfaceInfo& Interface();

    virtual HRESULT QueryOrganization(Out<std::int32_t> pNameSpaceType) = 0;
    virtual HRESULT ChangeBrowsePosition(std::int32_t dwBrowseDirection, const std::u16string& szString) = 0;
    virtual HRESULT BrowseOPCItemIDs(std::int32_t dwBrowseFilterType, const std::u16string& szFilterCriteria,
                                     std::uint16_t vtDataTypeFilter, std::uint32_t dwAccessRightsFilter,
                                     Out<std::shared_ptr<IEnumString>> ppIEnumString) = 0;
    virtual HRESULT GetItemID(const std::u16string& szItemDataID, Out<std::u16string> szItemID) = 0;
    virtual HRESULT BrowseAccessPaths(const std::u16string& szItemID,
                                      Out<std::shared_ptr<IEnumString>> ppIEnumString) = 0;
};

// The properties of an item named by its ID.
class IOPCItemProperties : public virtual IUnknown {
public:
    static constexpr std::string_view kIid = "{39C13A72-011E-11D0-9675-0020AFD8ADB3}";
    static const InterfaceInfo& Interface();

    virtual HRESULT QueryAvailableProperties(const std::u16string& szItemID,
                                             Out<std::vector<std::uint32_t>> ppPropertyIDs,
                                             Out<std::vector<std::u16string>> ppDescriptions,
                                             Out<std::vector<std::uint16_t>> ppvtDataTypes) = 0;
    virtual HRESULT GetItemProperties(const std::u16string& szItemID, const std::vector<std::uint32_t>& pdwPropertyIDs,
                                      Out<std::vector<Variant>> ppvData, Out<std::vector<HRESULT>> ppErrors) = 0;
    virtual HRESULT LookupItemIDs(const std::u16string& szItemID, const std::vector<std::uint32_t>& pdwPropertyIDs,
                                  Out<std::vector<std::u16string>> ppszNewItemIDs,
                                  Out<std::vector<HRESULT>> ppErrors) = 0;
};

// Browsing in one call per level, with properties.
class IOPCBrowse : public virtual IUnknown {
public:
    static constexpr std::string_view kIid = "{39227004-A18F-4B57-8B0A-5235670F4468}";
    static const InterfaceInfo& Interface();

    virtual HRESULT GetProperties(const std::vector<std::u16string>& pszItemIDs, bool bReturnPropertyValues,
                                  const std::vector<std::uint32_t>& pdwPropertyIDs,
                                  Out<std::vector<OPCITEMPROPERTIES>> ppItemProperties) = 0;
    virtual HRESULT Browse(const std::u16string& szItemID, std::u16string& pszContinuationPoint,
                           std::uint32_t dwMaxElementsReturned, std::int32_t dwBrowseFilter,
                           const std::u16string& szElementNameFilter, const std::u16string& szVendorFilter,
                           bool bReturnAllProperties, bool bReturnPropertyValues,
                           const std::vector<std::uint32_t>& pdwPropertyIDs, Out<bool> pbMoreElements,
                           Out<std::vector<OPCBROWSEELEMENT>> ppBrowseElements) = 0;
};

// Reads and writes of items named by ID, without a group.
class IOPCItemIO : public virtual IUnknown {
public:
    static constexpr std::string_view kIid = "{85C0B427-2893-4CBC-BD78-E5FC5146F08F}";
    static const InterfaceInfo& Interface();

    virtual HRESULT Read(const std::vector<std::u16string>& pszItemIDs, const std::vector<std::uint32_t>& pdwMaxAge,
                         Out<std::vector<Variant>> ppvValues, Out<std::vector<std::uint16_t>> ppwQualities,
                         Out<std::vector<FILETIME>> ppftTimeStamps, Out<std::vector<HRESULT>> ppErrors) = 0;
    virtual HRESULT WriteVQT(const std::vector<std::u16string>& pszItemIDs, const std::vector<OPCITEMVQT>& pItemVQT,
                             Out<std::vector<HRESULT>> ppErrors) = 0;
};

}  // namespace velmora
