// The interfaces of a group: its state, its items and their reads and writes.
// Each method returns an HRESULT (results.h); arguments are values, and outputs are as long as what they hold.
#pragma once

#include "opc/interfaces/types.h"

namespace velmora {

// Name, rate, activity, deadband and handles of a group.
class IOPCGroupStateMgt : public virtual IUnknown {
public:
    static constexpr std::string_view kIid = "{39C13A50-011E-11D0-9675-0020AFD8ADB3}";
    static const InterfaceInfo& Interface();

    virtual HRESULT GetState(Out<std::uint32_t> pUpdateRate, Out<bool> pActive, Out<std::u16string> ppName,
                             Out<std::int32_t> pTimeBias, Out<float> pPercentDeadband, Out<std::uint32_t> pLCID,
                             Out<std::uint32_t> phClientGroup, Out<std::uint32_t> phServerGroup) = 0;
    virtual HRESULT SetState(const std::optional<std::uint32_t>& pRequestedUpdateRate,
                             Out<std::uint32_t> pRevisedUpdateRate, const std::optional<bool>& pActive,
                             const std::optional<std::int32_t>& pTimeBias, const std::optional<float>& pPercentDeadband,
                             const std::optional<std::uint32_t>& pLCID,
                             const std::optional<std::uint32_t>& phClientGroup) = 0;
    virtual HRESULT SetName(const std::u16string& szName) = 0;
    virtual HRESULT CloneGroup(const std::u16string& szName, const std::string& riid, Out<UnknownPtr> ppUnk) = 0;
};

// Adds the keep-alive time.
class IOPCGroupStateMgt2 : public virtual IOPCGroupStateMgt {
public:
    static constexpr std::string_view kIid = "{8E368666-D72E-4F78-87ED-647611C61C9F}";
    static const InterfaceInfo& Interface();

    virtual HRESULT SetKeepAlive(std::uint32_t dwKeepAliveTime, Out<std::uint32_t> pdwRevisedKeepAliveTime) = 0;
    virtual HRESULT GetKeepAlive(Out<std::uint32_t> pdwKeepAliveTime) = 0;
};

// Items of a group.
class IOPCItemMgt : public virtual IUnknown {
public:
    static constexpr std::string_view kIid = "{39C13A54-011E-11D0-9675-0020AFD8ADB3}";
    static const InterfaceInfo& Interface();

    virtual HRESULT AddItems(const std::vector<OPCITEMDEF>& pItemArray, Out<std::vector<OPCITEMRESULT>> ppAddResults,
                             Out<std::vector<HRESULT>> ppErrors) = 0;
    virtual HRESULT ValidateItems(const std::vector<OPCITEMDEF>& pItemArray, bool bBlobUpdate,
                                  Out<std::vector<OPCITEMRESULT>> ppValidationResults,
                                  Out<std::vector<HRESULT>> ppErrors) = 0;
    virtual HRESULT RemoveItems(const std::vector<std::uint32_t>& phServer, Out<std::vector<HRESULT>> ppErrors) = 0;
    virtual HRESULT SetActiveState(const std::vector<std::uint32_t>& phServer, bool bActive,
                                   Out<std::vector<HRESULT>> ppErrors) = 0;
    virtual HRESULT SetClientHandles(const std::vector<std::uint32_t>& phServer,
                                     const std::vector<std::uint32_t>& phClient,
                                     Out<std::vector<HRESULT>> ppErrors) = 0;
    virtual HRESULT SetDatatypes(const std::vector<std::uint32_t>& phServer,
                                 const std::vector<std::uint16_t>& pRequestedDatatypes,
                                 Out<std::vector<HRESULT>> ppErrors) = 0;
    virtual HRESULT CreateEnumerator(const std::string& riid, Out<UnknownPtr> ppUnk) = 0;
};

// Deadbands of single items.
class IOPCItemDeadbandMgt : public virtual IUnknown {
public:
    static constexpr std::string_view kIid = "{5946DA93-8B39-4EC8-AB3D-AA73DF5BC86F}";
    static const InterfaceInfo& Interface();

    virtual HRESULT SetItemDeadband(const std::vector<std::uint32_t>& phServer,
                                    const std::vector<float>& pPercentDeadband, Out<std::vector<HRESULT>> ppErrors) = 0;
    virtual HRESULT GetItemDeadband(const std::vector<std::uint32_t>& phServer,
                                    Out<std::vector<float>> ppPercentDeadband, Out<std::vector<HRESULT>> ppErrors) = 0;
    virtual HRESULT ClearItemDeadband(const std::vector<std::uint32_t>& phServer,
                                      Out<std::vector<HRESULT>> ppErrors) = 0;
};

// Reads and writes that complete within the call.
class IOPCSyncIO : public virtual IUnknown {
public:
    static constexpr std::string_view kIid = "{39C13A52-011E-11D0-9675-0020AFD8ADB3}";
    static const InterfaceInfo& Interface();

    virtual HRESULT Read(std::int32_t dwSource, const std::vector<std::uint32_t>& phServer,
                         Out<std::vector<OPCITEMSTATE>> ppItemValues, Out<std::vector<HRESULT>> ppErrors) = 0;
    virtual HRESULT Write(const std::vector<std::uint32_t>& phServer, const std::vector<Variant>& pItemValues,
                          Out<std::vector<HRESULT>> ppErrors) = 0;
};

// Adds maximum ages and writes of value, quality and time.
class IOPCSyncIO2 : public virtual IOPCSyncIO {
public:
    static constexpr std::string_view kIid = "{730F5F0F-55B1-4C81-9E18-FF8A0904E1FA}";
    static const InterfaceInfo& Interface();

    virtual HRESULT ReadMaxAge(const std::vector<std::uint32_t>& phServer, const std::vector<std::uint32_t>& pdwMaxAge,
                               Out<std::vector<Variant>> ppvValues, Out<std::vector<std::uint16_t>> ppwQualities,
                               Out<std::vector<FILETIME>> ppftTimeStamps, Out<std::vector<HRESULT>> ppErrors) = 0;
    virtual HRESULT WriteVQT(const std::vector<std::uint32_t>& phServer, const std::vector<OPCITEMVQT>& pItemVQT,
                             Out<std::vector<HRESULT>> ppErrors) = 0;
};

// Asynchronous reads and writes whose results come as data-object streams.
class IOPCAsyncIO : public virtual IUnknown {
public:
    static constexpr std::string_view kIid = "{39C13A53-011E-11D0-9675-0020AFD8ADB3}";
    static const InterfaceInfo& Interface();

    virtual HRESULT Read(std::uint32_t dwConnection, std::int32_t dwSource, const std::vector<std::uint32_t>& phServer,
                         Out<std::uint32_t> pTransactionID, Out<std::vector<HRESULT>> ppErrors) = 0;
    virtual HRESULT Write(std::uint32_t dwConnection, const std::vector<std::uint32_t>& phServer,
                          const std::vector<Variant>& pItemValues, Out<std::uint32_t> pTransactionID,
                          Out<std::vector<HRESULT>> ppErrors) = 0;
    virtual HRESULT Refresh(std::uint32_t dwConnection, std::int32_t dwSource, Out<std::uint32_t> pTransactionID) = 0;
    virtual HRESULT Cancel(std::uint32_t dwTransactionID) = 0;
};

// Asynchronous reads and writes whose results come to the group's IOPCDataCallback.
class IOPCAsyncIO2 : public virtual IUnknown {
public:
    static constexpr std::string_view kIid = "{39C13A71-011E-11D0-9675-0020AFD8ADB3}";
    static const InterfaceInfo& Interface();

    virtual HRESULT Read(const std::vector<std::uint32_t>& phServer, std::uint32_t dwTransactionID,
                         Out<std::uint32_t> pdwCancelID, Out<std::vector<HRESULT>> ppErrors) = 0;
    virtual HRESULT Write(const std::vector<std::uint32_t>& phServer, const std::vector<Variant>& pItemValues,
                          std::uint32_t dwTransactionID, Out<std::uint32_t> pdwCancelID,
                          Out<std::vector<HRESULT>> ppErrors) = 0;
    virtual HRESULT Refresh2(std::int32_t dwSource, std::uint32_t dwTransactionID, Out<std::uint32_t> pdwCancelID) = 0;
    virtual HRESULT Cancel2(std::uint32_t dwCancelID) = 0;
    virtual HRESULT SetEnable(bool bEnable) = 0;
    virtual HRESULT GetEnable(Out<bool> pbEnable) = 0;
};

// Adds maximum ages and writes of value, quality and time.
class IOPCAsyncIO3 : public virtual IOPCAsyncIO2 {
public:
    static constexpr std::string_view kIid = "{0967B97B-36EF-423E-B6F8-6BFF1E40D39D}";
    static const InterfaceInfo& Interface();

    virtual HRESULT ReadMaxAge(const std::vector<std::uint32_t>& phServer, const std::vector<std::uint32_t>& pdwMaxAge,
                               std::uint32_t dwTransactionID, Out<std::uint32_t> pdwCancelID,
                               Out<std::vector<HRESULT>> ppErrors) = 0;
    virtual HRESULT WriteVQT(const std::vector<std::uint32_t>& phServer, const std::vector<OPCITEMVQT>& pItemVQT,
                             std::uint32_t dwTransactionID, Out<std::uint32_t> pdwCancelID,
                             Out<std::vector<HRESULT>> ppErrors) = 0;
    virtual HRESULT RefreshMaxAge(std::uint32_t dwMaxAge, std::uint32_t dwTransactionID,
                                  Out<std::uint32_t> pdwCancelID) = 0;
};

}  // namespace velmora
