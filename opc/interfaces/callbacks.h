// What a server calls back: data, completions and its shutdown. Every method is a notice, so a client that stops
// reading holds up nobody.
// Each method returns an HRESULT (results.h); arguments are values, and outputs are as long as what they hold.
#pragma once

#include "opc/interfaces/types.h"

namespace velmora {

// Subscription data and completions of a group.
class IOPCDataCallback : public virtual IUnknown {
public:
    static constexpr std::string_view kIid = "{39C13A70-011E-11D0-9675-0020AFD8ADB3}";
    static const InterfaceInfo& Interface();

    virtual HRESULT OnDataChange(std::uint32_t dwTransid, std::uint32_t hGroup, HRESULT hrMasterquality,
                                 HRESULT hrMastererror, const std::vector<std::uint32_t>& phClientItems,
                                 const std::vector<Variant>& pvValues, const std::vector<std::uint16_t>& pwQualities,
                                 const std::vector<FILETIME>& pftTimeStamps, const std::vector<HRESULT>& pErrors) = 0;
    virtual HRESULT OnReadComplete(std::uint32_t dwTransid, std::uint32_t hGroup, HRESULT hrMasterquality,
                                   HRESULT hrMastererror, const std::vector<std::uint32_t>& phClientItems,
                                   const std::vector<Variant>& pvValues, const std::vector<std::uint16_t>& pwQualities,
                                   const std::vector<FILETIME>& pftTimeStamps, const std::vector<HRESULT>& pErrors) = 0;
    virtual HRESULT OnWriteComplete(std::uint32_t dwTransid, std::uint32_t hGroup, HRESULT hrMastererr,
                                    const std::vector<std::uint32_t>& pClienthandles,
                                    const std::vector<HRESULT>& pErrors) = 0;
    virtual HRESULT OnCancelComplete(std::uint32_t dwTransid, std::uint32_t hGroup) = 0;
};

// The server is about to end.
class IOPCShutdown : public virtual IUnknown {
public:
    static constexpr std::string_view kIid = "{F31DFDE1-07B6-11D2-B2D8-0060083BA1FB}";
    static const InterfaceInfo& Interface();

    virtual HRESULT ShutdownRequest(const std::u16string& szReason) = 0;
};

// Data-object streams of a DA 1.0 group.
class IAdviseSink : public virtual IUnknown {
public:
    static constexpr std::string_view kIid = "{0000010F-0000-0000-C000-000000000046}";
    static const InterfaceInfo& Interface();

    virtual void OnDataChange(const FORMATETC& pFormatetc, const STGMEDIUM& pStgmed) = 0;
    virtual void OnViewChange(std::uint32_t dwAspect, std::int32_t lindex) = 0;
    virtual void OnRename(const UnknownPtr& pmk) = 0;
    virtual void OnSave() = 0;
    virtual void OnClose() = 0;
};

}  // namespace velmora
