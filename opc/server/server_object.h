// The object that each client gets: its groups, item I/O by ID, properties, browsing and its shutdown sink.
// Everything runs in the apartment.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "opc/interfaces/enumerators.h"
#include "opc/interfaces/server.h"
#include "opc/server/apartment.h"

namespace velmora {

class Group;

class ServerObject final : public IOPCServer,
                           public IOPCCommon,
                           public IOPCItemIO,
                           public IOPCItemProperties,
                           public IOPCBrowseServerAddressSpace,
                           public IOPCBrowse,
                           public IConnectionPointContainer,
                           public IConnectionPoint,
                           public std::enable_shared_from_this<ServerObject> {
public:
    // Throws ERemoteError with E_ABORT beyond the client limit.
    static std::shared_ptr<ServerObject> Create();
    ~ServerObject() override;

    std::uint32_t Instance() const { return instance_; }
    std::uint32_t Locale() const { return locale_; }
    bool NameTaken(const std::string& name) const;
    // Gives the group the next server handle and keeps it.
    std::uint32_t Adopt(std::shared_ptr<Group> group);
    bool RenameGroup(const std::string& from, const std::string& to);
    // Sends its shutdown sink the notice and lets it go.
    void Shutdown();
    void ResolveItems();
    void CollectGroups();

    HRESULT QueryInterface(const std::string& riid, Out<UnknownPtr> object) override;

    // IOPCServer
    HRESULT AddGroup(const std::u16string& szName, bool bActive, std::uint32_t dwRequestedUpdateRate,
                     std::uint32_t hClientGroup, const std::optional<std::int32_t>& pTimeBias,
                     const std::optional<float>& pPercentDeadband, std::uint32_t dwLCID,
                     Out<std::uint32_t> phServerGroup, Out<std::uint32_t> pRevisedUpdateRate, const std::string& riid,
                     Out<UnknownPtr> ppUnk) override;
    HRESULT GetErrorString(HRESULT dwError, std::uint32_t dwLocale, Out<std::u16string> ppString) override;
    HRESULT GetGroupByName(const std::u16string& szName, const std::string& riid, Out<UnknownPtr> ppUnk) override;
    HRESULT GetStatus(Out<OPCSERVERSTATUS> ppServerStatus) override;
    HRESULT RemoveGroup(std::uint32_t hServerGroup, bool bForce) override;
    HRESULT CreateGroupEnumerator(std::int32_t dwScope, const std::string& riid, Out<UnknownPtr> ppUnk) override;

    // IOPCCommon
    HRESULT SetLocaleID(std::uint32_t dwLcid) override;
    HRESULT GetLocaleID(Out<std::uint32_t> pdwLcid) override;
    HRESULT QueryAvailableLocaleIDs(Out<std::vector<std::uint32_t>> pdwLcid) override;
    HRESULT GetErrorString(HRESULT dwError, Out<std::u16string> ppString) override;
    HRESULT SetClientName(const std::u16string& szName) override;

    // IOPCItemIO
    HRESULT Read(const std::vector<std::u16string>& pszItemIDs, const std::vector<std::uint32_t>& pdwMaxAge,
                 Out<std::vector<Variant>> ppvValues, Out<std::vector<std::uint16_t>> ppwQualities,
                 Out<std::vector<FILETIME>> ppftTimeStamps, Out<std::vector<HRESULT>> ppErrors) override;
    HRESULT WriteVQT(const std::vector<std::u16string>& pszItemIDs, const std::vector<OPCITEMVQT>& pItemVQT,
                     Out<std::vector<HRESULT>> ppErrors) override;

    // IOPCItemProperties
    HRESULT QueryAvailableProperties(const std::u16string& szItemID, Out<std::vector<std::uint32_t>> ppPropertyIDs,
                                     Out<std::vector<std::u16string>> ppDescriptions,
                                     Out<std::vector<std::uint16_t>> ppvtDataTypes) override;
    HRESULT GetItemProperties(const std::u16string& szItemID, const std::vector<std::uint32_t>& pdwPropertyIDs,
                              Out<std::vector<Variant>> ppvData, Out<std::vector<HRESULT>> ppErrors) override;
    HRESULT LookupItemIDs(const std::u16string& szItemID, const std::vector<std::uint32_t>& pdwPropertyIDs,
                          Out<std::vector<std::u16string>> ppszNewItemIDs, Out<std::vector<HRESULT>> ppErrors) override;

    // IOPCBrowseServerAddressSpace
    HRESULT QueryOrganization(Out<std::int32_t> pNameSpaceType) override;
    HRESULT ChangeBrowsePosition(std::int32_t dwBrowseDirection, const std::u16string& szString) override;
    HRESULT BrowseOPCItemIDs(std::int32_t dwBrowseFilterType, const std::u16string& szFilterCriteria,
                             std::uint16_t vtDataTypeFilter, std::uint32_t dwAccessRightsFilter,
                             Out<std::shared_ptr<IEnumString>> ppIEnumString) override;
    HRESULT GetItemID(const std::u16string& szItemDataID, Out<std::u16string> szItemID) override;
    HRESULT BrowseAccessPaths(const std::u16string& szItemID, Out<std::shared_ptr<IEnumString>> ppIEnumString) override;

    // IOPCBrowse
    HRESULT GetProperties(const std::vector<std::u16string>& pszItemIDs, bool bReturnPropertyValues,
                          const std::vector<std::uint32_t>& pdwPropertyIDs,
                          Out<std::vector<OPCITEMPROPERTIES>> ppItemProperties) override;
    HRESULT Browse(const std::u16string& szItemID, std::u16string& pszContinuationPoint,
                   std::uint32_t dwMaxElementsReturned, std::int32_t dwBrowseFilter,
                   const std::u16string& szElementNameFilter, const std::u16string& szVendorFilter,
                   bool bReturnAllProperties, bool bReturnPropertyValues,
                   const std::vector<std::uint32_t>& pdwPropertyIDs, Out<bool> pbMoreElements,
                   Out<std::vector<OPCBROWSEELEMENT>> ppBrowseElements) override;

    // IConnectionPointContainer and its one point, for IOPCShutdown
    HRESULT EnumConnectionPoints(Out<std::shared_ptr<IEnumConnectionPoints>> ppEnum) override;
    HRESULT FindConnectionPoint(const std::string& riid, Out<std::shared_ptr<IConnectionPoint>> ppCP) override;
    HRESULT GetConnectionInterface(Out<std::string> pIID) override;
    HRESULT GetConnectionPointContainer(Out<std::shared_ptr<IConnectionPointContainer>> ppCPC) override;
    HRESULT Advise(const UnknownPtr& pUnkSink, Out<std::uint32_t> pdwCookie) override;
    HRESULT Unadvise(std::uint32_t dwCookie) override;
    HRESULT EnumConnections(Out<std::vector<CONNECTDATA>> ppEnum) override;

private:
    struct GroupEntry {
        std::string name;  // empty once removed
        std::shared_ptr<Group> group;
    };

    ServerObject();
    void Log(const std::string& text) const;
    // In debug mode the call's trace line, the instance number first.
    template <class... Args>
    void Trace(std::string_view format, const Args&... args) const;
    HRESULT PointProperties(const std::u16string& itemId, const std::vector<std::uint32_t>& ids, std::int32_t plant,
                            std::int32_t point, bool values, OPCITEMPROPERTIES& record) const;

    std::uint32_t instance_ = 0;
    std::uint32_t locale_ = 0x419;
    std::string clientName_;
    FILETIME startTime_ = 0;
    std::int32_t browsePlant_ = 0;
    std::vector<GroupEntry> groups_;
    std::uint32_t groupCounter_ = 0;
    UnknownPtr shutdownSink_;
    ApartmentTimer collectionTimer_;
};

}  // namespace velmora
