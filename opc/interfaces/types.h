// The values that the OPC interfaces pass, and the root interface through which a client asks an object for another
// of its interfaces. A reference always travels with the ID of the interface it stands for.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "opc/interfaces/results.h"
#include "platform/base/variant.h"
#include "platform/remote/wire/codec.h"

namespace velmora {

// 100 ns intervals since 1601-01-01 UTC.
using FILETIME = std::uint64_t;

// A reference to one interface of an object; empty when there is none.
struct UnknownPtr {
    std::string iid;
    std::shared_ptr<RemoteObject> object;

    explicit operator bool() const { return object != nullptr; }
    template <class I>
    std::shared_ptr<I> As() const {
        return std::dynamic_pointer_cast<I>(object);
    }
};

class IUnknown : public virtual RemoteObject {
public:
    static constexpr std::string_view kIid = "{00000000-0000-0000-C000-000000000046}";
    static const InterfaceInfo& Interface();

    // E_NOINTERFACE, and an empty reference, for an interface that the object does not have.
    virtual HRESULT QueryInterface(const std::string& riid, Out<UnknownPtr> ppvObject) = 0;
};

// What an object answers to QueryInterface: `self` under the interface `riid`, when it has that interface.
HRESULT QueryOwnInterface(const std::shared_ptr<RemoteObject>& self, std::string_view riid, UnknownPtr& result);

// Asks `object` for the interface I; null when it has none or the call fails.
template <class I>
std::shared_ptr<I> QueryAs(IUnknown& object, HRESULT* result = nullptr) {
    UnknownPtr found;
    const HRESULT answer = object.QueryInterface(std::string{I::kIid}, found);
    if (result != nullptr) *result = answer;
    return Succeeded(answer) ? found.As<I>() : nullptr;
}

// The reference to `object` as the interface I.
template <class I>
UnknownPtr Reference(const std::shared_ptr<I>& object) {
    return {.iid = object ? std::string{I::kIid} : std::string{}, .object = object};
}

enum class OPCDATASOURCE : std::int32_t { OPC_DS_CACHE = 1, OPC_DS_DEVICE = 2 };
enum class OPCBROWSETYPE : std::int32_t { OPC_BRANCH = 1, OPC_LEAF = 2, OPC_FLAT = 3 };
enum class OPCNAMESPACETYPE : std::int32_t { OPC_NS_HIERARCHIAL = 1, OPC_NS_FLAT = 2 };
enum class OPCBROWSEDIRECTION : std::int32_t { OPC_BROWSE_UP = 1, OPC_BROWSE_DOWN = 2, OPC_BROWSE_TO = 3 };
enum class OPCEUTYPE : std::int32_t { OPC_NOENUM = 0, OPC_ANALOG = 1, OPC_ENUMERATED = 2 };
enum class OPCSERVERSTATE : std::int32_t {
    OPC_STATUS_RUNNING = 1,
    OPC_STATUS_FAILED = 2,
    OPC_STATUS_NOCONFIG = 3,
    OPC_STATUS_SUSPENDED = 4,
    OPC_STATUS_TEST = 5,
    OPC_STATUS_COMM_FAULT = 6,
};
enum class OPCENUMSCOPE : std::int32_t {
    OPC_ENUM_PRIVATE_CONNECTIONS = 1,
    OPC_ENUM_PUBLIC_CONNECTIONS = 2,
    OPC_ENUM_ALL_CONNECTIONS = 3,
    OPC_ENUM_PRIVATE = 4,
    OPC_ENUM_PUBLIC = 5,
    OPC_ENUM_ALL = 6,
};
enum class OPCBROWSEFILTER : std::int32_t {
    OPC_BROWSE_FILTER_ALL = 1,
    OPC_BROWSE_FILTER_BRANCHES = 2,
    OPC_BROWSE_FILTER_ITEMS = 3
};

inline constexpr std::uint32_t OPC_READABLE = 1;
inline constexpr std::uint32_t OPC_WRITEABLE = 2;
inline constexpr std::uint32_t OPC_BROWSE_HASCHILDREN = 1;
inline constexpr std::uint32_t OPC_BROWSE_ISITEM = 2;

// Qualities.
inline constexpr std::uint16_t OPC_QUALITY_BAD = 0x00;
inline constexpr std::uint16_t OPC_QUALITY_UNCERTAIN = 0x40;
inline constexpr std::uint16_t OPC_QUALITY_GOOD = 0xC0;
inline constexpr std::uint16_t OPC_QUALITY_MASK = 0xC0;

// Variant type numbers beyond those that Variant holds.
inline constexpr std::uint16_t VT_EMPTY = 0;
inline constexpr std::uint16_t VT_I2 = 2;
inline constexpr std::uint16_t VT_I4 = 3;
inline constexpr std::uint16_t VT_R4 = 4;
inline constexpr std::uint16_t VT_R8 = 5;
inline constexpr std::uint16_t VT_CY = 6;
inline constexpr std::uint16_t VT_DATE = 7;
inline constexpr std::uint16_t VT_BSTR = 8;
inline constexpr std::uint16_t VT_ERROR = 10;
inline constexpr std::uint16_t VT_BOOL = 11;
inline constexpr std::uint16_t VT_VARIANT = 12;
inline constexpr std::uint16_t VT_I1 = 16;
inline constexpr std::uint16_t VT_UI1 = 17;
inline constexpr std::uint16_t VT_UI2 = 18;
inline constexpr std::uint16_t VT_UI4 = 19;
inline constexpr std::uint16_t VT_I8 = 20;
inline constexpr std::uint16_t VT_UI8 = 21;
inline constexpr std::uint16_t VT_INT = 22;
inline constexpr std::uint16_t VT_UINT = 23;
inline constexpr std::uint16_t VT_ARRAY = 0x2000;

struct OPCSERVERSTATUS {
    FILETIME ftStartTime = 0;
    FILETIME ftCurrentTime = 0;
    FILETIME ftLastUpdateTime = 0;
    std::int32_t dwServerState = 0;
    std::uint32_t dwGroupCount = 0;
    std::uint32_t dwBandWidth = 0;
    std::uint16_t wMajorVersion = 0;
    std::uint16_t wMinorVersion = 0;
    std::uint16_t wBuildNumber = 0;
    std::u16string szVendorInfo;
};

struct OPCITEMDEF {
    std::u16string szAccessPath;
    std::u16string szItemID;
    bool bActive = false;
    std::uint32_t hClient = 0;
    Bytes pBlob;
    std::uint16_t vtRequestedDataType = VT_EMPTY;
};

struct OPCITEMRESULT {
    std::uint32_t hServer = 0;
    std::uint16_t vtCanonicalDataType = VT_EMPTY;
    std::uint32_t dwAccessRights = 0;
    Bytes pBlob;
};

struct OPCITEMSTATE {
    std::uint32_t hClient = 0;
    FILETIME ftTimeStamp = 0;
    std::uint16_t wQuality = 0;
    Variant vDataValue;
};

struct OPCITEMVQT {
    Variant vDataValue;
    bool bQualitySpecified = false;
    std::uint16_t wQuality = 0;
    bool bTimeStampSpecified = false;
    FILETIME ftTimeStamp = 0;
};

struct OPCITEMATTRIBUTES {
    std::u16string szAccessPath;
    std::u16string szItemID;
    bool bActive = false;
    std::uint32_t hClient = 0;
    std::uint32_t hServer = 0;
    std::uint32_t dwAccessRights = 0;
    Bytes pBlob;
    std::uint16_t vtRequestedDataType = VT_EMPTY;
    std::uint16_t vtCanonicalDataType = VT_EMPTY;
    std::int32_t dwEUType = 0;
    Variant vEUInfo;  // for an analog item an array of two VT_R8, for an enumerated one an array of VT_BSTR
};

struct OPCITEMPROPERTY {
    std::uint16_t vtDataType = VT_EMPTY;
    std::uint32_t dwPropertyID = 0;
    std::u16string szItemID;
    std::u16string szDescription;
    Variant vValue;
    HRESULT hrErrorID = S_OK;
};

struct OPCITEMPROPERTIES {
    HRESULT hrErrorID = S_OK;
    std::vector<OPCITEMPROPERTY> pItemProperties;
};

struct OPCBROWSEELEMENT {
    std::u16string szName;
    std::u16string szItemID;
    std::uint32_t dwFlagValue = 0;
    OPCITEMPROPERTIES ItemProperties;
};

struct CONNECTDATA {
    UnknownPtr pUnk;
    std::uint32_t dwCookie = 0;
};

// The DA 1.0 data objects: a stream format and the global memory block that carries it.
struct FORMATETC {
    std::uint32_t cfFormat = 0;
    std::uint32_t dwAspect = 1;
    std::int32_t lindex = -1;
    std::uint32_t tymed = 1;
};

struct STGMEDIUM {
    std::uint32_t tymed = 1;
    Bytes hGlobal;
};

inline constexpr std::uint32_t TYMED_HGLOBAL = 1;
inline constexpr std::uint32_t DVASPECT_CONTENT = 1;

// The stream formats, which a platform would number at run time; ours are fixed, as our own peers alone use them.
inline constexpr std::uint32_t kFormatDataTime = 0xC100;       // "OPCSTMFORMATDATATIME"
inline constexpr std::uint32_t kFormatData = 0xC101;           // "OPCSTMFORMATDATA"
inline constexpr std::uint32_t kFormatWriteComplete = 0xC102;  // "OPCSTMFORMATWRITECOMPLETE"

template <>
struct Codec<UnknownPtr> {
    static void Write(WireWriter& out, const UnknownPtr& reference);
    static UnknownPtr Read(WireReader& in);
};

// clang-format off
template <> struct Codec<OPCSERVERSTATUS> : StructCodec<OPCSERVERSTATUS, &OPCSERVERSTATUS::ftStartTime,
    &OPCSERVERSTATUS::ftCurrentTime, &OPCSERVERSTATUS::ftLastUpdateTime, &OPCSERVERSTATUS::dwServerState,
    &OPCSERVERSTATUS::dwGroupCount, &OPCSERVERSTATUS::dwBandWidth, &OPCSERVERSTATUS::wMajorVersion,
    &OPCSERVERSTATUS::wMinorVersion, &OPCSERVERSTATUS::wBuildNumber, &OPCSERVERSTATUS::szVendorInfo> {};
template <> struct Codec<OPCITEMDEF> : StructCodec<OPCITEMDEF, &OPCITEMDEF::szAccessPath, &OPCITEMDEF::szItemID,
    &OPCITEMDEF::bActive, &OPCITEMDEF::hClient, &OPCITEMDEF::pBlob, &OPCITEMDEF::vtRequestedDataType> {};
template <> struct Codec<OPCITEMRESULT> : StructCodec<OPCITEMRESULT, &OPCITEMRESULT::hServer,
    &OPCITEMRESULT::vtCanonicalDataType, &OPCITEMRESULT::dwAccessRights, &OPCITEMRESULT::pBlob> {};
template <> struct Codec<OPCITEMSTATE> : StructCodec<OPCITEMSTATE, &OPCITEMSTATE::hClient, &OPCITEMSTATE::ftTimeStamp,
    &OPCITEMSTATE::wQuality, &OPCITEMSTATE::vDataValue> {};
template <> struct Codec<OPCITEMVQT> : StructCodec<OPCITEMVQT, &OPCITEMVQT::vDataValue, &OPCITEMVQT::bQualitySpecified,
    &OPCITEMVQT::wQuality, &OPCITEMVQT::bTimeStampSpecified, &OPCITEMVQT::ftTimeStamp> {};
template <> struct Codec<OPCITEMATTRIBUTES> : StructCodec<OPCITEMATTRIBUTES, &OPCITEMATTRIBUTES::szAccessPath,
    &OPCITEMATTRIBUTES::szItemID, &OPCITEMATTRIBUTES::bActive, &OPCITEMATTRIBUTES::hClient, &OPCITEMATTRIBUTES::hServer,
    &OPCITEMATTRIBUTES::dwAccessRights, &OPCITEMATTRIBUTES::pBlob, &OPCITEMATTRIBUTES::vtRequestedDataType,
    &OPCITEMATTRIBUTES::vtCanonicalDataType, &OPCITEMATTRIBUTES::dwEUType, &OPCITEMATTRIBUTES::vEUInfo> {};
template <> struct Codec<OPCITEMPROPERTY> : StructCodec<OPCITEMPROPERTY, &OPCITEMPROPERTY::vtDataType,
    &OPCITEMPROPERTY::dwPropertyID, &OPCITEMPROPERTY::szItemID, &OPCITEMPROPERTY::szDescription,
    &OPCITEMPROPERTY::vValue, &OPCITEMPROPERTY::hrErrorID> {};
template <> struct Codec<OPCITEMPROPERTIES> : StructCodec<OPCITEMPROPERTIES, &OPCITEMPROPERTIES::hrErrorID,
    &OPCITEMPROPERTIES::pItemProperties> {};
template <> struct Codec<OPCBROWSEELEMENT> : StructCodec<OPCBROWSEELEMENT, &OPCBROWSEELEMENT::szName,
    &OPCBROWSEELEMENT::szItemID, &OPCBROWSEELEMENT::dwFlagValue, &OPCBROWSEELEMENT::ItemProperties> {};
template <> struct Codec<CONNECTDATA> : StructCodec<CONNECTDATA, &CONNECTDATA::pUnk, &CONNECTDATA::dwCookie> {};
template <> struct Codec<FORMATETC> : StructCodec<FORMATETC, &FORMATETC::cfFormat, &FORMATETC::dwAspect,
    &FORMATETC::lindex, &FORMATETC::tymed> {};
template <> struct Codec<STGMEDIUM> : StructCodec<STGMEDIUM, &STGMEDIUM::tymed, &STGMEDIUM::hGlobal> {};
// clang-format on

}  // namespace velmora
