#include "runtime/io/snmpio/snmp_io.h"

#include <cstring>

#include "platform/os/numbers.h"

namespace velmora::snmp {
namespace {

constexpr ChainLevel kAgentLevel{.types = {kHwAgent}};
constexpr int kTextKinds[] = {kKindDateTimeText, kKindIntegerText};
constexpr ChainLevel kVariableLevel{
    .types = {kKindBoolean, kKindDouble}, .otherTypes = kTextKinds, .givesDirection = true};
constexpr int kByteElement[] = {kHwByte};
constexpr ChainLevel kElementLevel{.types = {kHwBit}, .otherTypes = kByteElement, .givesDirection = true};

constexpr std::string_view kReadCommunity = "tamrik";
constexpr std::string_view kWriteCommunity = "solvenx";
constexpr int kDefaultOfflineFilter = 1;
constexpr std::string_view kDefaultDateFormat = "mm/dd/yy";
constexpr int kSlash = 47;
constexpr int kColon = 58;

ChainMatcher Chains() {
    return {kIoChains,
            {{kNetworkLevel, kAgentLevel},
             {kNetworkLevel, kAgentLevel, kVariableLevel},
             {kNetworkLevel, kAgentLevel, kVariableLevel, kElementLevel}}};
}

void CopyCommunity(char (&field)[16], const std::string& text) {
    std::strncpy(field, text.c_str(), sizeof field - 1);
}

SnmpclientDeviceOptions ReadAgentOptions(const DeviceRecord& row) {
    const DeviceOptions given{row};
    SnmpclientDeviceOptions options{.port = given.Integer("Port"),
                                    .writeTimeout = given.Integer("WriteTimeout"),
                                    .readTimeout = given.Integer("ReadTimeout"),
                                    .retryCount = given.Integer("RetryCount"),
                                    .scanDelay = given.Integer("ScanDelay")};
    CopyCommunity(options.readCommunity, given.Text("ReadCommunity", kReadCommunity));
    CopyCommunity(options.writeCommunity, given.Text("WriteCommunity", kWriteCommunity));
    SnmpclientCheckDeviceOptions(row.sIndex, options);
    return options;
}

}  // namespace

SnmpIo::SnmpIo(const TaskFrame& frame) : LineTask{frame, Chains(), {.family = "SNMP", .outputs = true}} {}

VariableAddress SnmpIo::Resolve(DeviceChain& chain) {
    const DeviceRecord* variable = chain.Find(kVariableLevel);
    const DeviceRecord* element = chain.Find(kElementLevel);
    if (variable != nullptr && SnmpclientStrToOid(variable->sIndex, {}) < 0) {
        chain.Refuse("%s - invalid OID string", variable->sIndex.View());
    }
    if (element != nullptr && element->nIndex < 0) chain.Refuse("%d - invalid bit/char index", element->nIndex);
    if (!chain.Usable()) return {};

    AgentLine& agent = AddAgent(chain[kAgentLevel]);
    if (variable == nullptr) return {.agent = &agent};
    const int kind = variable->hwType;
    return {.agent = &agent,
            .variable = AddVariable(agent, chain, kind),
            .conversion = {.kind = element ? element->hwType : kind,
                           .expected = ExpectedType(kind),
                           .index = element ? element->nIndex : -1}};
}

AgentLine& SnmpIo::AddAgent(const DeviceRecord& row) {
    AgentLine& agent = Lines().AddLine(0, row.sIndex, [&] { return ReadAgentOptions(row); });
    if (std::exchange(agent.configured, true)) return agent;
    const DeviceOptions given{row};
    agent.forceWrite = given.Flag("ForceWrite");
    agent.forcePending = agent.forceWrite;
    agent.offlineFilter = given.Integer("OfflineFilter", kDefaultOfflineFilter);
    agent.dateFormat = given.Text("DateFormat", kDefaultDateFormat).substr(0, 31);
    agent.dateSeparator = given.Integer("DateSeparator", kSlash);
    agent.timeSeparator = given.Integer("TimeSeparator", kColon);
    return agent;
}

int SnmpIo::AddVariable(AgentLine& agent, const DeviceChain& chain, int kind) {
    const DeviceRecord& row = chain[kVariableLevel];
    const int recordNo = row.deviceNo;
    if (const auto known = agent.variablesByRecord.find(recordNo); known != agent.variablesByRecord.end()) {
        return static_cast<int>(known->second);
    }
    Variable& variable =
        agent.variables.emplace_back(Variable{.recordNo = recordNo, .oid = std::string{row.sIndex.View()}});
    if (kind == kKindDateTimeText) {
        variable.dates = std::make_unique<FmtLocaleInfo>(FmtGetLocaleInfo());
        variable.dates->shortDatePicture = agent.dateFormat;
        variable.dates->dateSeparator = static_cast<char>(agent.dateSeparator);
        variable.dates->timeSeparator = static_cast<char>(agent.timeSeparator);
    }
    const std::size_t index = agent.variables.size() - 1;
    agent.variablesByRecord[recordNo] = index;
    return static_cast<int>(index);
}

void SnmpIo::AfterRebuild() {
    for (Link& link : Links().All()) {
        auto& [agent, variable, conversion, setFailed] = link.address;
        if (agent != nullptr && variable >= 0) conversion.dates = agent->variables[variable].dates.get();
    }
    for (AgentLine& agent : Lines()) {
        if (agent.handle == kNoHandle) continue;
        std::vector<std::string_view> oids;
        for (const Variable& variable : agent.variables) oids.push_back(variable.oid);
        std::vector<std::int32_t> numbers(oids.size(), -1);
        if (SnmpclientSetVars(agent.handle, oids, numbers) < 0) {
            LogPrintf(kLogError, "Unable to setup device %s variables. Error code %d. %s\n", agent.name, _wingeterrno(),
                      LastErrorText());
            continue;
        }
        for (std::size_t i = 0; i < numbers.size(); ++i) agent.variables[i].number = numbers[i];
    }
}

void SnmpIo::Summarize() {
    const LinkCounts& counts = Links().Counts();
    LogPrintf(kLogRuntime, "SHM update: input points %d, output points: %d, diagnostic %d, devices %d\n", counts.inputs,
              counts.outputs, counts.diagnostics, Lines().LineCount());
}

void SnmpIo::IoReadCycle() {
    for (AgentLine& agent : Lines()) ReadAgent(agent);
    Links().Read(
        [](const Link& link) -> Reading {
            const auto& [agent, variable, conversion, setFailed] = link.address;
            if (!agent->valid || variable < 0) return Reading::Failed();
            const std::optional<double> value = PointValue(agent->variables[variable].value, conversion);
            return value ? Reading{*value} : Reading{0.0, PointStatus::IoError};
        },
        [](const Link& link) { return link.direction != IoType::Diagnostic || link.address.agent->valid; });
}

void SnmpIo::ReadAgent(AgentLine& agent) {
    const int size = agent.up ? SnmpclientGetDataSize(agent.handle) : 0;
    if (size < 1) {
        if (agent.countdown > 1) {
            if (LogEnabled(kLogDebug)) {
                LogPrintf(kLogDebug, "%s: Device data will be invalid at %d cycles\n", agent.name, agent.countdown);
            }
            --agent.countdown;
            return;
        }
        if (std::exchange(agent.valid, false)) LogPrintf(kLogInfo, "%s: Device data is invalid\n", agent.name);
        for (Variable& variable : agent.variables) variable.value.good = false;
        return;
    }
    try {
        if (received_.size() < static_cast<std::size_t>(size)) received_.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        LogPrintf(kLogError, "Not enougth memory or no data on device %s\n", agent.name);
    }
    if (!std::exchange(agent.valid, true)) {
        LogPrintf(kLogInfo, "%s: Device data is valid\n", agent.name);
        if (agent.forceWrite) agent.forcePending = true;
    }
    agent.countdown = agent.offlineFilter;

    std::vector<std::int32_t> numbers;
    for (const Variable& variable : agent.variables) numbers.push_back(variable.number);
    std::uint32_t used = 0;
    if (numbers.empty() || SnmpclientGetData(agent.handle, received_, used, numbers) <= 0) return;
    ByteView records{received_.data(), used};
    SnmpVarBind bind;
    while (!records.empty() && SnmpParseVarOp(records, bind)) {
        if (bind.number < 1 || bind.number > std::ssize(agent.variables)) continue;
        agent.variables[static_cast<std::size_t>(bind.number - 1)].value.Take(bind);
    }
}

void SnmpIo::IoWriteCycle() {
    Links().TakeOutputs([](const Link& link) { return link.address.agent->forcePending; },
                        [this](Link& link, double raw) { link.address.setFailed = !Write(link, raw); });
    // A SET that was not taken shows until a later one is, as the value goes out again only when it changes.
    Links().MarkFailedOutputs([](const Link& link) { return link.address.setFailed; });
    for (AgentLine& agent : Lines()) agent.forcePending = false;
}

bool SnmpIo::Write(const Link& link, double raw) const {
    const auto& [agent, variable, conversion, setFailed] = link.address;
    if (variable < 0) return false;
    const std::string& oid = agent->variables[variable].oid;
    int status = kRequestFailed;
    int result = -1;
    switch (conversion.expected) {
        case kAsnInteger:
            result = SnmpclientSetInteger(agent->handle, oid, TruncateClamped<std::int32_t>(raw), {.status = &status});
            break;
        case kAsnFloat:
            result = SnmpclientSetFloat(agent->handle, oid, static_cast<float>(raw), {.status = &status});
            break;
        case kAsnDouble: result = SnmpclientSetDouble(agent->handle, oid, raw, {.status = &status}); break;
        default: return false;
    }
    return agent->valid && result != -1 && status == kRequestDone;
}

void SnmpIo::Dump() {
    for (const AgentLine& agent : Lines()) DumpLine(agent);
    const LinkCounts& counts = Links().Counts();
    LogPrintf(kLogRuntime, "Points: input %d, disgnostic %d\n", counts.inputs, counts.diagnostics);
    for (const Link& link : Links().All()) {
        if (!link.Enabled()) {
            link.DumpDisabled();
        } else if (link.direction == IoType::Diagnostic) {
            LogPrintf(kLogRuntime, "  Point %d: disagnostic, device %s, value %.15g\n", link.pointNo,
                      link.address.agent->name, link.LastValue());
        } else {
            LogPrintf(kLogRuntime, "  Point %d: %s, %s\n", link.pointNo, link.DirectionName(), Describe(link));
        }
    }
}

void SnmpIo::DumpLine(const Line& agent) const {
    const SnmpclientDeviceOptions& options = agent.options;
    LogPrintf(kLogRuntime, "Line %s: type %s, OIDs %d, state %s\n", agent.name, "UDP", agent.variables.size(),
              agent.valid ? "UP" : "DOWN");
    LogPrintf(kLogRuntime, "  Options: Port=%d, RTM=%d, WTM=%d\n", options.port, options.readTimeout,
              options.writeTimeout);
    LogPrintf(kLogRuntime, "  Options: ReadCommunity=%s, WriteCommunity=%s\n", "***", "***");
    LogPrintf(kLogRuntime, "  Options: RetryCount=%d, ScanDelay=%d\n", options.retryCount, options.scanDelay);
    LogPrintf(kLogRuntime, "  Options: ForceWrite=%d, OfflineFilter=%d\n", agent.forceWrite ? 1 : 0,
              agent.offlineFilter);
    for (const Variable& variable : agent.variables) {
        const std::string_view name = TypeName(variable.value.received);
        LogPrintf(kLogRuntime, "  OID: %s, type %s, value %s, quality %s\n", variable.oid,
                  name.empty() ? StrPrintf("0x%02X", variable.value.received) : std::string{name},
                  variable.value.ValueText(), variable.value.good ? "GOOD" : "BAD");
    }
}

std::string SnmpIo::Describe(const Link& link) const {
    const auto& [agent, variable, conversion, setFailed] = link.address;
    std::string element;
    if (conversion.kind == kHwBit) element = StrPrintf(" bit %d,", conversion.index);
    if (conversion.kind == kHwByte) element = StrPrintf(" char %d,", conversion.index);
    std::string value = StrPrintf("%.15g", link.LastValue());
    if (conversion.kind == kKindTimeTicks) value = TmTimeToStr(link.LastValue());
    if (conversion.kind == kKindDateTimeText) value = DtDateTimeToStr(link.LastValue());
    const std::string_view oid = variable >= 0 ? std::string_view{agent->variables[variable].oid} : "";
    return StrPrintf("device %s, OID %s,%s value %s", agent->name, oid, element, value);
}

}  // namespace velmora::snmp
