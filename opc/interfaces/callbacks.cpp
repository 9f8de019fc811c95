#include "opc/interfaces/callbacks.h"

#include "opc/interfaces/unknown_proxy.h"

namespace velmora {
namespace {

using IOPCDataCallbackMethods =
    MethodList<UnknownMethods, Method<3, &IOPCDataCallback::OnDataChange, CallStyle::Notice>,
               Method<4, &IOPCDataCallback::OnReadComplete, CallStyle::Notice>,
               Method<5, &IOPCDataCallback::OnWriteComplete, CallStyle::Notice>,
               Method<6, &IOPCDataCallback::OnCancelComplete, CallStyle::Notice>>;

class IOPCDataCallbackProxy final : public UnknownProxy<IOPCDataCallback, IOPCDataCallbackMethods> {
    HRESULT OnDataChange(std::uint32_t dwTransid, std::uint32_t hGroup, HRESULT hrMasterquality, HRESULT hrMastererror,
                         const std::vector<std::uint32_t>& phClientItems, const std::vector<Variant>& pvValues,
                         const std::vector<std::uint16_t>& pwQualities, const std::vector<FILETIME>& pftTimeStamps,
                         const std::vector<HRESULT>& pErrors) override {
        return Call<&IOPCDataCallback::OnDataChange>(dwTransid, hGroup, hrMasterquality, hrMastererror, phClientItems,
                                                     pvValues, pwQualities, pftTimeStamps, pErrors);
    }
    HRESULT OnReadComplete(std::uint32_t dwTransid, std::uint32_t hGroup, HRESULT hrMasterquality,
                           HRESULT hrMastererror, const std::vector<std::uint32_t>& phClientItems,
                           const std::vector<Variant>& pvValues, const std::vector<std::uint16_t>& pwQualities,
                           const std::vector<FILETIME>& pftTimeStamps, const std::vector<HRESULT>& pErrors) override {
        return Call<&IOPCDataCallback::OnReadComplete>(dwTransid, hGroup, hrMasterquality, hrMastererror, phClientItems,
                                                       pvValues, pwQualities, pftTimeStamps, pErrors);
    }
    HRESULT OnWriteComplete(std::uint32_t dwTransid, std::uint32_t hGroup, HRESULT hrMastererr,
                            const std::vector<std::uint32_t>& pClienthandles,
                            const std::vector<HRESULT>& pErrors) override {
        return Call<&IOPCDataCallback::OnWriteComplete>(dwTransid, hGroup, hrMastererr, pClienthandles, pErrors);
    }
    HRESULT OnCancelComplete(std::uint32_t dwTransid, std::uint32_t hGroup) override {
        return Call<&IOPCDataCallback::OnCancelComplete>(dwTransid, hGroup);
    }
};

using IOPCShutdownMethods = MethodList<UnknownMethods, Method<3, &IOPCShutdown::ShutdownRequest, CallStyle::Notice>>;

class IOPCShutdownProxy final : public UnknownProxy<IOPCShutdown, IOPCShutdownMethods> {
    HRESULT ShutdownRequest(const std::u16string& szReason) override {
        return Call<&IOPCShutdown::ShutdownRequest>(szReason);
    }
};

using IAdviseSinkMethods =
    MethodList<UnknownMethods, Method<3, &IAdviseSink::OnDataChange, CallStyle::Notice>,
               Method<4, &IAdviseSink::OnViewChange, CallStyle::Notice>,
               Method<5, &IAdviseSink::OnRename, CallStyle::Notice>, Method<6, &IAdviseSink::OnSave, CallStyle::Notice>,
               Method<7, &IAdviseSink::OnClose, CallStyle::Notice>>;

class IAdviseSinkProxy final : public UnknownProxy<IAdviseSink, IAdviseSinkMethods> {
    void OnDataChange(const FORMATETC& pFormatetc, const STGMEDIUM& pStgmed) override {
        Call<&IAdviseSink::OnDataChange>(pFormatetc, pStgmed);
    }
    void OnViewChange(std::uint32_t dwAspect, std::int32_t lindex) override {
        Call<&IAdviseSink::OnViewChange>(dwAspect, lindex);
    }
    void OnRename(const UnknownPtr& pmk) override { Call<&IAdviseSink::OnRename>(pmk); }
    void OnSave() override { Call<&IAdviseSink::OnSave>(); }
    void OnClose() override { Call<&IAdviseSink::OnClose>(); }
};

}  // namespace

const InterfaceInfo& IOPCDataCallback::Interface() {
    return IOPCDataCallbackProxy::Describe<IOPCDataCallbackProxy>(kIid);
}

const InterfaceInfo& IOPCShutdown::Interface() {
    return IOPCShutdownProxy::Describe<IOPCShutdownProxy>(kIid);
}

const InterfaceInfo& IAdviseSink::Interface() {
    return IAdviseSinkProxy::Describe<IAdviseSinkProxy>(kIid);
}

}  // namespace velmora
