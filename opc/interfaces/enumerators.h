// Enumerators, connection points and the DA 1.0 data object.
// Each method returns an HRESULT (results.h); arguments are values, and outputs are as long as what they hold.
#pragma once

#include "opc/interfaces/types.h"

#include "opc/interfaces/callbacks.h"

namespace velmora {

class IAdviseSink;
class IConnectionPointContainer;

// Texts, a batch at a time; Next gives S_FALSE when it returns fewer than asked.
class IEnumString : public virtual IUnknown {
public:
    static constexpr std::string_view kIid = "{00000101-0000-0000-C000-000000000046}";
    static const InterfaceInfo& Interface();

    virtual HRESULT Next(std::uint32_t celt, Out<std::vector<std::u16string>> rgelt) = 0;
    virtual HRESULT Skip(std::uint32_t celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(Out<std::shared_ptr<IEnumString>> ppenum) = 0;
};

// Objects, a batch at a time.
class IEnumUnknown : public virtual IUnknown {
public:
    static constexpr std::string_view kIid = "{00000100-0000-0000-C000-000000000046}";
    static const InterfaceInfo& Interface();

    virtual HRESULT Next(std::uint32_t celt, Out<std::vector<UnknownPtr>> rgelt) = 0;
    virtual HRESULT Skip(std::uint32_t celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(Out<std::shared_ptr<IEnumUnknown>> ppenum) = 0;
};

// The items of a group with their attributes.
class IEnumOPCItemAttributes : public virtual IUnknown {
public:
    static constexpr std::string_view kIid = "{39C13A55-011E-11D0-9675-0020AFD8ADB3}";
    static const InterfaceInfo& Interface();

    virtual HRESULT Next(std::uint32_t celt, Out<std::vector<OPCITEMATTRIBUTES>> ppItemArray) = 0;
    virtual HRESULT Skip(std::uint32_t celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(Out<std::shared_ptr<IEnumOPCItemAttributes>> ppEnumItemAttributes) = 0;
};

// One outgoing interface of an object, and the sinks connected to it.
class IConnectionPoint : public virtual IUnknown {
public:
    static constexpr std::string_view kIid = "{B196B286-BAB4-101A-B69C-00AA00341D07}";
    static const InterfaceInfo& Interface();

    virtual HRESULT GetConnectionInterface(Out<std::string> pIID) = 0;
    virtual HRESULT GetConnectionPointContainer(Out<std::shared_ptr<IConnectionPointContainer>> ppCPC) = 0;
    virtual HRESULT Advise(const UnknownPtr& pUnkSink, Out<std::uint32_t> pdwCookie) = 0;
    virtual HRESULT Unadvise(std::uint32_t dwCookie) = 0;
    virtual HRESULT EnumConnections(Out<std::vector<CONNECTDATA>> ppEnum) = 0;
};

// The connection points of an object, a batch at a time.
class IEnumConnectionPoints : public virtual IUnknown {
public:
    static constexpr std::string_view kIid = "{B196B285-BAB4-101A-B69C-00AA00341D07}";
    static const InterfaceInfo& Interface();

    virtual HRESULT Next(std::uint32_t cConnections, Out<std::vector<std::shared_ptr<IConnectionPoint>>> ppCP) = 0;
    virtual HRESULT Skip(std::uint32_t cConnections) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(Out<std::shared_ptr<IEnumConnectionPoints>> ppEnum) = 0;
};

// The connection points of an object.
class IConnectionPointContainer : public virtual IUnknown {
public:
    static constexpr std::string_view kIid = "{B196B284-BAB4-101A-B69C-00AA00341D07}";
    static const InterfaceInfo& Interface();

    virtual HRESULT EnumConnectionPoints(Out<std::shared_ptr<IEnumConnectionPoints>> ppEnum) = 0;
    virtual HRESULT FindConnectionPoint(const std::string& riid, Out<std::shared_ptr<IConnectionPoint>> ppCP) = 0;
};

// The DA 1.0 subscription of a group: one advice per stream format.
class IDataObject : public virtual IUnknown {
public:
    static constexpr std::string_view kIid = "{0000010E-0000-0000-C000-000000000046}";
    static const InterfaceInfo& Interface();

    virtual HRESULT GetData(const FORMATETC& pformatetcIn, Out<STGMEDIUM> pmedium) = 0;
    virtual HRESULT GetDataHere(const FORMATETC& pformatetc, STGMEDIUM& pmedium) = 0;
    virtual HRESULT QueryGetData(const FORMATETC& pformatetc) = 0;
    virtual HRESULT GetCanonicalFormatEtc(const FORMATETC& pformatectIn, Out<FORMATETC> pformatetcOut) = 0;
    virtual HRESULT SetData(const FORMATETC& pformatetc, const STGMEDIUM& pmedium, bool fRelease) = 0;
    virtual HRESULT EnumFormatEtc(std::uint32_t dwDirection, Out<std::vector<FORMATETC>> ppenumFormatEtc) = 0;
    virtual HRESULT DAdvise(const FORMATETC& pformatetc, std::uint32_t advf,
                            const std::shared_ptr<IAdviseSink>& pAdvSink, Out<std::uint32_t> pdwConnection) = 0;
    virtual HRESULT DUnadvise(std::uint32_t dwConnection) = 0;
    virtual HRESULT EnumDAdvise(Out<std::vector<std::uint32_t>> ppenumAdvise) = 0;
};

}  // namespace velmora
