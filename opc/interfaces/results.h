// The result codes that the OPC interfaces return, by their standard names and values.
#pragma once

#include <cstdint>

namespace velmora {

using HRESULT = std::int32_t;

constexpr HRESULT MakeResult(std::uint32_t code) {
    return static_cast<HRESULT>(code);
}

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = MakeResult(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = MakeResult(0x80004002);
inline constexpr HRESULT E_POINTER = MakeResult(0x80004003);
inline constexpr HRESULT E_ABORT = MakeResult(0x80004004);
inline constexpr HRESULT E_FAIL = MakeResult(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = MakeResult(0x8000FFFF);
inline constexpr HRESULT E_OUTOFMEMORY = MakeResult(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = MakeResult(0x80070057);
inline constexpr HRESULT CONNECT_E_NOCONNECTION = MakeResult(0x80040200);
inline constexpr HRESULT CONNECT_E_ADVISELIMIT = MakeResult(0x80040201);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = MakeResult(0x80040202);
inline constexpr HRESULT DV_E_FORMATETC = MakeResult(0x80040064);
inline constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = MakeResult(0x80040003);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = MakeResult(0x80020005);
inline constexpr HRESULT DISP_E_BADVARTYPE = MakeResult(0x80020008);
inline constexpr HRESULT DISP_E_OVERFLOW = MakeResult(0x8002000A);
inline constexpr HRESULT RPC_E_DISCONNECTED = MakeResult(0x80010108);
inline constexpr HRESULT RPC_S_SERVER_UNAVAILABLE = MakeResult(0x800706BA);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeResult(0x80040154);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeResult(0x80040111);

inline constexpr HRESULT OPC_S_UNSUPPORTEDRATE = MakeResult(0x0004000D);
inline constexpr HRESULT OPC_S_CLAMP = MakeResult(0x0004000E);
inline constexpr HRESULT OPC_S_INUSE = MakeResult(0x0004000F);
inline constexpr HRESULT OPC_S_DATAQUEUEOVERFLOW = MakeResult(0x00040404);
inline constexpr HRESULT OPC_S_NODATA = MakeResult(0x0004040B);
inline constexpr HRESULT OPC_E_INVALIDHANDLE = MakeResult(0xC0040001);
inline constexpr HRESULT OPC_E_BADTYPE = MakeResult(0xC0040004);
inline constexpr HRESULT OPC_E_PUBLIC = MakeResult(0xC0040005);
inline constexpr HRESULT OPC_E_BADRIGHTS = MakeResult(0xC0040006);
inline constexpr HRESULT OPC_E_UNKNOWNITEMID = MakeResult(0xC0040007);
inline constexpr HRESULT OPC_E_INVALIDITEMID = MakeResult(0xC0040008);
inline constexpr HRESULT OPC_E_INVALIDFILTER = MakeResult(0xC0040009);
inline constexpr HRESULT OPC_E_UNKNOWNPATH = MakeResult(0xC004000A);
inline constexpr HRESULT OPC_E_RANGE = MakeResult(0xC004000B);
inline constexpr HRESULT OPC_E_DUPLICATENAME = MakeResult(0xC004000C);
inline constexpr HRESULT OPC_E_INVALIDCONFIGFILE = MakeResult(0xC0040010);
inline constexpr HRESULT OPC_E_NOTFOUND = MakeResult(0xC0040011);
inline constexpr HRESULT OPC_E_INVALID_PID = MakeResult(0xC0040203);
inline constexpr HRESULT OPC_E_DEADBANDNOTSET = MakeResult(0xC0040400);
inline constexpr HRESULT OPC_E_DEADBANDNOTSUPPORTED = MakeResult(0xC0040401);
inline constexpr HRESULT OPC_E_NOBUFFERING = MakeResult(0xC0040402);
inline constexpr HRESULT OPC_E_INVALIDCONTINUATIONPOINT = MakeResult(0xC0040403);
inline constexpr HRESULT OPC_E_NOTSUPPORTED = MakeResult(0xC0040406);
// Our own server's codes.
inline constexpr HRESULT OPCSRV_E_MAXCLIENTS = MakeResult(0xC0048001);
inline constexpr HRESULT OPCSRV_E_NOCONFIG = MakeResult(0xC0048002);
inline constexpr HRESULT OPCSRV_E_NOCONTROL = MakeResult(0xC0048003);

constexpr bool Succeeded(HRESULT result) {
    return result >= 0;
}
constexpr bool Failed(HRESULT result) {
    return result < 0;
}

}  // namespace velmora
