// The SNMP manager driver: one thread per agent polls its variables with version-1 GetRequests into a double buffer
// of raw bindings, and sends one SetRequest at a time. Callers decode the bindings with the BER exports below.
// Any thread may call; devices are created and deleted by one. A failure gives -1 and EINVAL unless said otherwise.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "drivers/common/log_exports.h"
#include "drivers/common/request_outputs.h"
#include "platform/os/bytes.h"

namespace velmora {

// Times in ms. Tasks and probes fill it; SnmpclientCheckDeviceOptions completes it.
struct SnmpclientDeviceOptions {
    std::int32_t port = 0;
    std::int32_t writeTimeout = 0;  // carried, not used
    std::int32_t readTimeout = 0;   // for the answer to one try; negative: no limit
    std::int32_t retryCount = 0;    // tries of one request
    std::int32_t scanDelay = 0;     // between two poll rounds
    char readCommunity[16] = {};
    char writeCommunity[16] = {};

    friend bool operator==(const SnmpclientDeviceOptions&, const SnmpclientDeviceOptions&) = default;
};
static_assert(sizeof(SnmpclientDeviceOptions) == 52);

// How values leave the driver: the variable's number, the length, then that many bytes of the content of the agent's
// variable-binding list. Records follow one another without padding.
struct SnmpclientVarDataHead {
    std::int32_t number;
    std::int32_t length;
};
inline constexpr std::size_t kSnmpVarDataHead = sizeof(SnmpclientVarDataHead);
static_assert(kSnmpVarDataHead == 8);

inline constexpr std::size_t kSnmpMaxDatagram = 2048;
inline constexpr std::size_t kSnmpMaxOidLength = 128;

// BER tags of values.
inline constexpr std::uint8_t kAsnInteger = 0x02;
inline constexpr std::uint8_t kAsnBitString = 0x03;
inline constexpr std::uint8_t kAsnOctetString = 0x04;
inline constexpr std::uint8_t kAsnNull = 0x05;
inline constexpr std::uint8_t kAsnObjectId = 0x06;
inline constexpr std::uint8_t kAsnSequence = 0x30;
inline constexpr std::uint8_t kAsnIpAddress = 0x40;
inline constexpr std::uint8_t kAsnCounter = 0x41;
inline constexpr std::uint8_t kAsnGauge = 0x42;
inline constexpr std::uint8_t kAsnTimeTicks = 0x43;
inline constexpr std::uint8_t kAsnOpaque = 0x44;
inline constexpr std::uint8_t kAsnNsap = 0x45;
inline constexpr std::uint8_t kAsnCounter64 = 0x46;
inline constexpr std::uint8_t kAsnUInteger = 0x47;
inline constexpr std::uint8_t kAsnFloat = 0x48;   // written as an opaque float
inline constexpr std::uint8_t kAsnDouble = 0x49;  // written as an opaque double
inline constexpr std::uint8_t kAsnOpaqueCounter64 = 0x76;
inline constexpr std::uint8_t kAsnOpaqueFloat = 0x78;
inline constexpr std::uint8_t kAsnOpaqueDouble = 0x79;
inline constexpr std::uint8_t kAsnOpaqueI64 = 0x7A;
inline constexpr std::uint8_t kAsnOpaqueU64 = 0x7B;
inline constexpr std::uint8_t kAsnNoSuchObject = 0x80;
inline constexpr std::uint8_t kAsnNoSuchInstance = 0x81;
inline constexpr std::uint8_t kAsnEndOfMibView = 0x82;

struct SnmpCounter64 {
    std::uint32_t high = 0;
    std::uint32_t low = 0;
};

// One record of SnmpclientGetData or of a command's reply, decoded by SnmpParseVarOp.
struct SnmpVarBind {
    std::int32_t number = 0;
    std::array<std::int32_t, kSnmpMaxOidLength> name{};
    std::size_t nameLength = 0;
    std::uint8_t type = 0;
    std::size_t valueLength = 0;  // of the value's content
    ByteView value{};             // from the value's header on; empty for a record without bytes
};

// Devices. A name that is in use gives its index with EEXIST; with all 256 in use the code is ENOMEM.
VELMORA_API int SnmpclientCreateDevice(int user, std::string_view name, const SnmpclientDeviceOptions& options);
VELMORA_API int SnmpclientDeleteDevice(int device);
VELMORA_API int SnmpclientCheckDeviceOptions(std::string_view name, SnmpclientDeviceOptions& options);
// The thread takes them before its next round; the host cannot change.
VELMORA_API int SnmpclientSetDeviceOptions(int device, const SnmpclientDeviceOptions& options);
// 1 while the thread runs with its socket open and the agent answers, else 0.
VELMORA_API int SnmpclientGetDeviceState(int device);

// Replaces the list of polled OIDs and writes their numbers 1..count; values of OIDs that stay remain readable.
// An empty list gives 0. A text that does not parse leaves the old list.
VELMORA_API int SnmpclientSetVars(int device, std::span<const std::string_view> oids, std::span<std::int32_t> numbers);
VELMORA_API int SnmpclientAddVar(int device, std::string_view oid);
// What SnmpclientGetData may need now; 0 while nothing was polled.
VELMORA_API int SnmpclientGetDataSize(int device);
// Copies the records of the given variables, as many as fit, and returns their number; `size` gets the bytes written.
// Numbers outside the list are skipped, and a variable without a value gives a record of length 0.
VELMORA_API int SnmpclientGetData(int device, std::span<std::byte> buffer, std::uint32_t& size,
                                  std::span<const std::int32_t> numbers);

// Queues a SetRequest of one binding of at most 2048 bytes, and returns its id; without an event, only once it is done.
// 0 when the agent is not online (the status -1 and the event set at once), or with EBUSY while another is queued.
// The response gets one record of number 1 with the agent's binding list; the status the agent's error-status, or -1.
VELMORA_API int SnmpclientSendCommand(int device, ByteView binding, const RequestOutputs& outputs);
// 0 while the command is still queued, else 1.
VELMORA_API int SnmpclientGetCommandState(int device, int id);
// Id 0 cancels whatever is queued.
VELMORA_API int SnmpclientCancelCommand(int device, int id);
VELMORA_API int SnmpclientSetString(int device, std::string_view oid, std::string_view value,
                                    const RequestOutputs& outputs);
VELMORA_API int SnmpclientSetInteger(int device, std::string_view oid, std::int32_t value,
                                     const RequestOutputs& outputs);
VELMORA_API int SnmpclientSetTimeticks(int device, std::string_view oid, std::uint32_t value,
                                       const RequestOutputs& outputs);
VELMORA_API int SnmpclientSetFloat(int device, std::string_view oid, float value, const RequestOutputs& outputs);
VELMORA_API int SnmpclientSetDouble(int device, std::string_view oid, double value, const RequestOutputs& outputs);

// "1.3.6" gives 3. An empty field counts as 0 and a trailing dot is ignored. With an empty `out` nothing is stored and
// up to 128 are counted; else up to its size are read and the rest ignored. -1 for any other character.
VELMORA_API int SnmpclientStrToOid(std::string_view text, std::span<std::int32_t> out);
// Dotted decimal, or empty for no sub-identifier. Null with ENOMEM when it does not fit with its NUL.
VELMORA_API char* SnmpclientOidToStr(std::span<const std::int32_t> oid, std::span<char> text);

// The BER coder. SnmpBuildVarOp writes one binding of `name` and `value` (for INTEGER 4 bytes, the 32-bit unsigned
// kinds 4, Counter64 an SnmpCounter64, OBJECT IDENTIFIER int32 sub-identifiers, float 4 and double 8 bytes, in host
// order; strings as they are) at the start of `buffer`, and gives the end of what it wrote: null when it does not fit
// or the type is unknown.
VELMORA_API std::byte* SnmpBuildVarOp(std::span<std::byte> buffer, std::span<const std::int32_t> name,
                                      std::uint8_t type, ByteView value);
// Decodes the first record of `records` and moves past it. False, with a log line, when it holds no binding.
VELMORA_API bool SnmpParseVarOp(ByteView& records, SnmpVarBind& bind);

// Each decodes the value whose header starts `data`; false when it is not one of its kind or runs past `data`.
VELMORA_API bool AsnParseHeader(ByteView data, std::uint8_t& type, ByteView& content);
VELMORA_API bool AsnParseLength(ByteView data, std::uint32_t& length, ByteView& rest);
VELMORA_API bool AsnParseSequence(ByteView data, std::uint8_t expected, ByteView& content);
VELMORA_API bool AsnParseInt(ByteView data, std::uint8_t& type, std::int32_t& value);
VELMORA_API bool AsnParseUnsignedInt(ByteView data, std::uint8_t& type, std::uint32_t& value);
// `length` gets the bytes stored, at most the size of `out`.
VELMORA_API bool AsnParseString(ByteView data, std::uint8_t& type, std::span<std::byte> out, std::size_t& length);
VELMORA_API bool AsnParseBitstring(ByteView data, std::uint8_t& type, std::span<std::byte> out, std::size_t& length);
VELMORA_API bool AsnParseObjid(ByteView data, std::uint8_t& type, std::span<std::int32_t> out, std::size_t& length);
VELMORA_API bool AsnParseNull(ByteView data, std::uint8_t& type);
VELMORA_API bool AsnParseUnsignedInt64(ByteView data, std::uint8_t& type, SnmpCounter64& value);
VELMORA_API bool AsnParseSignedInt64(ByteView data, std::uint8_t& type, SnmpCounter64& value);
VELMORA_API bool AsnParseFloat(ByteView data, std::uint8_t& type, float& value);
VELMORA_API bool AsnParseDouble(ByteView data, std::uint8_t& type, double& value);

// SnmpclientSetLogLevel, SnmpclientGetLogLevel, SnmpclientSetLogProc and SnmpclientSetLogContext.
VELMORA_DECLARE_LOG_EXPORTS(Snmpclient);

}  // namespace velmora
