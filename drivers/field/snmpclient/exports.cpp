#include <bit>
#include <cstring>

#include "drivers/common/line_table.h"
#include "drivers/common/serial_options.h"
#include "drivers/field/snmpclient/agent.h"

namespace velmora {

using namespace snmp;

namespace {

constexpr int kMaxDevices = 256;
constexpr std::size_t kMaxName = 64;
constexpr std::size_t kMaxCommand = kSnmpMaxDatagram;

constexpr SnmpclientDeviceOptions kDefaults{
    .port = 161, .writeTimeout = 1000, .readTimeout = 1000, .retryCount = 3, .scanDelay = 250};

LineTable<Agent> agents{kMaxDevices};

// Builds the binding of one OID and value, and queues it.
int SetValue(int device, std::string_view oidText, std::uint8_t type, ByteView value, const RequestOutputs& outputs) {
    std::array<std::int32_t, kSnmpMaxOidLength> oid{};
    const int count = ParseOid(oidText, oid);
    if (count < 1) return Fail(kEINVAL);
    std::array<std::byte, kSnmpMaxDatagram> binding{};
    const std::byte* end = SnmpBuildVarOp(binding, std::span{oid}.first(static_cast<std::size_t>(count)), type, value);
    if (end == nullptr) return Fail(kEINVAL);
    return SnmpclientSendCommand(device, ByteView{binding.data(), end}, outputs);
}

template <class Number>
int SetNumber(int device, std::string_view oid, std::uint8_t type, Number value, const RequestOutputs& outputs) {
    return SetValue(device, oid, type, BytesOf(value), outputs);
}

}  // namespace

int SnmpclientCreateDevice(int user, std::string_view name, const SnmpclientDeviceOptions& options) {
    name = name.substr(0, kMaxName);
    if (name.empty()) return Fail(kEINVAL);
    return agents.Create([&](const Agent& agent) { return agent.Name() == name; },
                         [&](int) { return std::make_shared<Agent>(user, name, options); });
}

int SnmpclientDeleteDevice(int device) {
    return agents.Delete(device);
}

int SnmpclientCheckDeviceOptions(std::string_view /*name*/, SnmpclientDeviceOptions& options) {
    DefaultUnlessPositive(options.port, kDefaults.port);
    if (options.writeTimeout == 0) options.writeTimeout = kDefaults.writeTimeout;
    if (options.readTimeout == 0) options.readTimeout = kDefaults.readTimeout;
    DefaultUnlessPositive(options.retryCount, kDefaults.retryCount);
    constexpr std::int32_t kShortestScanDelay = 10;
    if (options.scanDelay < kShortestScanDelay) options.scanDelay = kDefaults.scanDelay;
    return 0;
}

int SnmpclientSetDeviceOptions(int device, const SnmpclientDeviceOptions& options) {
    return agents.With(device, [&](Agent& agent) { agent.SetOptions(options); });
}

int SnmpclientGetDeviceState(int device) {
    return agents.With(device, [](Agent& agent) { return agent.State(); });
}

int SnmpclientSetVars(int device, std::span<const std::string_view> oids, std::span<std::int32_t> numbers) {
    return agents.With(device, [&](Agent& agent) { return agent.SetVars(oids, numbers); });
}

int SnmpclientAddVar(int device, std::string_view oid) {
    return agents.With(device, [&](Agent& agent) { return agent.AddVar(oid); });
}

int SnmpclientGetDataSize(int device) {
    return agents.With(device, [](Agent& agent) { return agent.DataSize(); });
}

int SnmpclientGetData(int device, std::span<std::byte> buffer, std::uint32_t& size,
                      std::span<const std::int32_t> numbers) {
    if (numbers.empty()) return Fail(kEINVAL);
    return agents.With(device, [&](Agent& agent) { return agent.GetData(buffer, size, numbers); });
}

int SnmpclientSendCommand(int device, ByteView binding, const RequestOutputs& outputs) {
    if (binding.empty() || binding.size() > kMaxCommand) return Fail(kEINVAL);
    return agents.With(device, [&](Agent& agent) { return agent.Commands().Submit(binding, outputs); });
}

int SnmpclientGetCommandState(int device, int id) {
    return agents.With(device, [&](Agent& agent) { return agent.Commands().IsQueued(id) ? 0 : 1; });
}

int SnmpclientCancelCommand(int device, int id) {
    return agents.With(device, [&](Agent& agent) { agent.Commands().Cancel(id); });
}

int SnmpclientSetString(int device, std::string_view oid, std::string_view value, const RequestOutputs& outputs) {
    return SetValue(device, oid, kAsnOctetString, AsBytes(value), outputs);
}

int SnmpclientSetInteger(int device, std::string_view oid, std::int32_t value, const RequestOutputs& outputs) {
    return SetNumber(device, oid, kAsnInteger, value, outputs);
}

int SnmpclientSetTimeticks(int device, std::string_view oid, std::uint32_t value, const RequestOutputs& outputs) {
    return SetNumber(device, oid, kAsnTimeTicks, value, outputs);
}

int SnmpclientSetFloat(int device, std::string_view oid, float value, const RequestOutputs& outputs) {
    return SetNumber(device, oid, kAsnFloat, value, outputs);
}

int SnmpclientSetDouble(int device, std::string_view oid, double value, const RequestOutputs& outputs) {
    return SetNumber(device, oid, kAsnDouble, value, outputs);
}

int SnmpclientStrToOid(std::string_view text, std::span<std::int32_t> out) {
    return ParseOid(text, out);
}

char* SnmpclientOidToStr(std::span<const std::int32_t> oid, std::span<char> text) {
    if (text.empty()) return Fail(kEINVAL), nullptr;
    const std::string written = OidText(oid);
    if (written.size() + 1 > text.size()) return Fail(kENOMEM), nullptr;
    std::memcpy(text.data(), written.c_str(), written.size() + 1);
    return text.data();
}

VELMORA_DEFINE_LOG_EXPORTS(Snmpclient)

}  // namespace velmora
