#include "opc/interfaces/enumerators.h"

#include "opc/interfaces/unknown_proxy.h"

namespace velmora {
namespace {

using IEnumStringMethods = MethodList<UnknownMethods, Method<3, &IEnumString::Next>, Method<4, &IEnumString::Skip>,
                                      Method<5, &IEnumString::Reset>, Method<6, &IEnumString::Clone>>;

class IEnumStringProxy final : public UnknownProxy<IEnumString, IEnumStringMethods> {
    HRESULT Next(std::uint32_t celt, Out<std::vector<std::u16string>> rgelt) override {
        return Call<&IEnumString::Next>(celt, rgelt);
    }
    HRESULT Skip(std::uint32_t celt) override { return Call<&IEnumString::Skip>(celt); }
    HRESULT Reset() override { return Call<&IEnumString::Reset>(); }
    HRESULT Clone(Out<std::shared_ptr<IEnumString>> ppenum) override { return Call<&IEnumString::Clone>(ppenum); }
};

using IEnumUnknownMethods = MethodList<UnknownMethods, Method<3, &IEnumUnknown::Next>, Method<4, &IEnumUnknown::Skip>,
                                       Method<5, &IEnumUnknown::Reset>, Method<6, &IEnumUnknown::Clone>>;

class IEnumUnknownProxy final : public UnknownProxy<IEnumUnknown, IEnumUnknownMethods> {
    HRESULT Next(std::uint32_t celt, Out<std::vector<UnknownPtr>> rgelt) override {
        return Call<&IEnumUnknown::Next>(celt, rgelt);
    }
    HRESULT Skip(std::uint32_t celt) override { return Call<&IEnumUnknown::Skip>(celt); }
    HRESULT Reset() override { return Call<&IEnumUnknown::Reset>(); }
    HRESULT Clone(Out<std::shared_ptr<IEnumUnknown>> ppenum) override { return Call<&IEnumUnknown::Clone>(ppenum); }
};

using IEnumOPCItemAttributesMethods =
    MethodList<UnknownMethods, Method<3, &IEnumOPCItemAttributes::Next>, Method<4, &IEnumOPCItemAttributes::Skip>,
               Method<5, &IEnumOPCItemAttributes::Reset>, Method<6, &IEnumOPCItemAttributes::Clone>>;

class IEnumOPCItemAttributesProxy final : public UnknownProxy<IEnumOPCItemAttributes, IEnumOPCItemAttributesMethods> {
    HRESULT Next(std::uint32_t celt, Out<std::vector<OPCITEMATTRIBUTES>> ppItemArray) override {
        return Call<&IEnumOPCItemAttributes::Next>(celt, ppItemArray);
    }
    HRESULT Skip(std::uint32_t celt) override { return Call<&IEnumOPCItemAttributes::Skip>(celt); }
    HRESULT Reset() override { return Call<&IEnumOPCItemAttributes::Reset>(); }
    HRESULT Clone(Out<std::shared_ptr<IEnumOPCItemAttributes>> ppEnumItemAttributes) override {
        return Call<&IEnumOPCItemAttributes::Clone>(ppEnumItemAttributes);
    }
};

using IConnectionPointMethods =
    MethodList<UnknownMethods, Method<3, &IConnectionPoint::GetConnectionInterface>,
               Method<4, &IConnectionPoint::GetConnectionPointContainer>, Method<5, &IConnectionPoint::Advise>,
               Method<6, &IConnectionPoint::Unadvise>, Method<7, &IConnectionPoint::EnumConnections>>;

class IConnectionPointProxy final : public UnknownProxy<IConnectionPoint, IConnectionPointMethods> {
    HRESULT GetConnectionInterface(Out<std::string> pIID) override {
        return Call<&IConnectionPoint::GetConnectionInterface>(pIID);
    }
    HRESULT GetConnectionPointContainer(Out<std::shared_ptr<IConnectionPointContainer>> ppCPC) override {
        return Call<&IConnectionPoint::GetConnectionPointContainer>(ppCPC);
    }
    HRESULT Advise(const UnknownPtr& pUnkSink, Out<std::uint32_t> pdwCookie) override {
        return Call<&IConnectionPoint::Advise>(pUnkSink, pdwCookie);
    }
    HRESULT Unadvise(std::uint32_t dwCookie) override { return Call<&IConnectionPoint::Unadvise>(dwCookie); }
    HRESULT EnumConnections(Out<std::vector<CONNECTDATA>> ppEnum) override {
        return Call<&IConnectionPoint::EnumConnections>(ppEnum);
    }
};

using IEnumConnectionPointsMethods =
    MethodList<UnknownMethods, Method<3, &IEnumConnectionPoints::Next>, Method<4, &IEnumConnectionPoints::Skip>,
               Method<5, &IEnumConnectionPoints::Reset>, Method<6, &IEnumConnectionPoints::Clone>>;

class IEnumConnectionPointsProxy final : public UnknownProxy<IEnumConnectionPoints, IEnumConnectionPointsMethods> {
    HRESULT Next(std::uint32_t cConnections, Out<std::vector<std::shared_ptr<IConnectionPoint>>> ppCP) override {
        return Call<&IEnumConnectionPoints::Next>(cConnections, ppCP);
    }
    HRESULT Skip(std::uint32_t cConnections) override { return Call<&IEnumConnectionPoints::Skip>(cConnections); }
    HRESULT Reset() override { return Call<&IEnumConnectionPoints::Reset>(); }
    HRESULT Clone(Out<std::shared_ptr<IEnumConnectionPoints>> ppEnum) override {
        return Call<&IEnumConnectionPoints::Clone>(ppEnum);
    }
};

using IConnectionPointContainerMethods =
    MethodList<UnknownMethods, Method<3, &IConnectionPointContainer::EnumConnectionPoints>,
               Method<4, &IConnectionPointContainer::FindConnectionPoint>>;

class IConnectionPointContainerProxy final
    : public UnknownProxy<IConnectionPointContainer, IConnectionPointContainerMethods> {
    HRESULT EnumConnectionPoints(Out<std::shared_ptr<IEnumConnectionPoints>> ppEnum) override {
        return Call<&IConnectionPointContainer::EnumConnectionPoints>(ppEnum);
    }
    HRESULT FindConnectionPoint(const std::string& riid, Out<std::shared_ptr<IConnectionPoint>> ppCP) override {
        return Call<&IConnectionPointContainer::FindConnectionPoint>(riid, ppCP);
    }
};

using IDataObjectMethods = MethodList<UnknownMethods, Method<3, &IDataObject::GetData>,
                                      Method<4, &IDataObject::GetDataHere>, Method<5, &IDataObject::QueryGetData>,
                                      Method<6, &IDataObject::GetCanonicalFormatEtc>, Method<7, &IDataObject::SetData>,
                                      Method<8, &IDataObject::EnumFormatEtc>, Method<9, &IDataObject::DAdvise>,
                                      Method<10, &IDataObject::DUnadvise>, Method<11, &IDataObject::EnumDAdvise>>;

class IDataObjectProxy final : public UnknownProxy<IDataObject, IDataObjectMethods> {
    HRESULT GetData(const FORMATETC& pformatetcIn, Out<STGMEDIUM> pmedium) override {
        return Call<&IDataObject::GetData>(pformatetcIn, pmedium);
    }
    HRESULT GetDataHere(const FORMATETC& pformatetc, STGMEDIUM& pmedium) override {
        return Call<&IDataObject::GetDataHere>(pformatetc, pmedium);
    }
    HRESULT QueryGetData(const FORMATETC& pformatetc) override { return Call<&IDataObject::QueryGetData>(pformatetc); }
    HRESULT GetCanonicalFormatEtc(const FORMATETC& pformatectIn, Out<FORMATETC> pformatetcOut) override {
        return Call<&IDataObject::GetCanonicalFormatEtc>(pformatectIn, pformatetcOut);
    }
    HRESULT SetData(const FORMATETC& pformatetc, const STGMEDIUM& pmedium, bool fRelease) override {
        return Call<&IDataObject::SetData>(pformatetc, pmedium, fRelease);
    }
    HRESULT EnumFormatEtc(std::uint32_t dwDirection, Out<std::vector<FORMATETC>> ppenumFormatEtc) override {
        return Call<&IDataObject::EnumFormatEtc>(dwDirection, ppenumFormatEtc);
    }
    HRESULT DAdvise(const FORMATETC& pformatetc, std::uint32_t advf, const std::shared_ptr<IAdviseSink>& pAdvSink,
                    Out<std::uint32_t> pdwConnection) override {
        return Call<&IDataObject::DAdvise>(pformatetc, advf, pAdvSink, pdwConnection);
    }
    HRESULT DUnadvise(std::uint32_t dwConnection) override { return Call<&IDataObject::DUnadvise>(dwConnection); }
    HRESULT EnumDAdvise(Out<std::vector<std::uint32_t>> ppenumAdvise) override {
        return Call<&IDataObject::EnumDAdvise>(ppenumAdvise);
    }
};

}  // namespace

const InterfaceInfo& IEnumString::Interface() {
    return IEnumStringProxy::Describe<IEnumStringProxy>(kIid);
}

const InterfaceInfo& IEnumUnknown::Interface() {
    return IEnumUnknownProxy::Describe<IEnumUnknownProxy>(kIid);
}

const InterfaceInfo& IEnumOPCItemAttributes::Interface() {
    return IEnumOPCItemAttributesProxy::Describe<IEnumOPCItemAttributesProxy>(kIid);
}

const InterfaceInfo& IConnectionPoint::Interface() {
    return IConnectionPointProxy::Describe<IConnectionPointProxy>(kIid);
}

const InterfaceInfo& IEnumConnectionPoints::Interface() {
    return IEnumConnectionPointsProxy::Describe<IEnumConnectionPointsProxy>(kIid);
}

const InterfaceInfo& IConnectionPointContainer::Interface() {
    return IConnectionPointContainerProxy::Describe<IConnectionPointContainerProxy>(kIid);
}

const InterfaceInfo& IDataObject::Interface() {
    return IDataObjectProxy::Describe<IDataObjectProxy>(kIid);
}

}  // namespace velmora
