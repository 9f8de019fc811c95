#include "runtime/io/smsio/sms_io.h"

#include <cmath>
#include <cstring>

#include "core/errors/errors.h"
#include "core/format/formats.h"
#include "core/text/numbers.h"
#include "core/time/date_time.h"
#include "runtime/io/sms/text_command.h"

namespace velmora::sms {
namespace {

constexpr int kHwModem = 61;
constexpr int kHwAbonent = 63;
constexpr int kHwClient = 1711;
constexpr int kHwDataGroup = 1721;
constexpr int kHwMessageGroup = 1723;
constexpr int kHwServiceGroup = 1724;
constexpr int kHwMessage = 1004;
constexpr int kHwTelesignal = 1011;
constexpr int kHwTeleregulation = 1014;
constexpr int kIncomingGroup = 1;
constexpr int kOutgoingGroup = 2;
constexpr int kLastParameter = 1023;
constexpr int kProtocolVersion = 1;
constexpr int kLongestValidity = 6;
constexpr int kShortestSms = 30;
constexpr int kLongestSms = 160;
constexpr int kDateRequest = 1;
constexpr int kDateAnswer = 2;
constexpr int kDateReply = 3;
constexpr double kMinutesPerDay = 24 * 60;
constexpr std::size_t kTokenRoom = 80;

constexpr ChainLevel kModemLevel{.types = {kHwModem}};
constexpr ChainLevel kAbonentLevel{.types = {kHwAbonent}};
constexpr ChainLevel kClientLevel{.types = {kHwClient}};
constexpr int kOtherGroups[] = {kHwServiceGroup};
constexpr ChainLevel kParameterGroupLevel{.types = {kHwDataGroup}, .otherTypes = kOtherGroups};
constexpr int kSignals[] = {kHwTelesignal, kHwTelesignal + 1, kHwTelesignal + 2, kHwTeleregulation};
constexpr ChainLevel kParameterLevel{.types = {kHwParameter},
                                     .otherTypes = kSignals,
                                     .givesDirection = true,
                                     .numbers = {0, kLastParameter},
                                     .numberName = "invalid param number"};
constexpr ChainLevel kMessageGroupLevel{.types = {kHwMessageGroup}};
constexpr ChainLevel kMessageLevel{.types = {kHwMessage}, .givesDirection = true};

ChainMatcher Chains() {
    return {kIoChains,
            {{kSerialPortLevel, kModemLevel, kAbonentLevel, kClientLevel},
             {kSerialPortLevel, kModemLevel, kAbonentLevel, kClientLevel, kParameterGroupLevel, kParameterLevel},
             {kSerialPortLevel, kModemLevel, kAbonentLevel, kClientLevel, kMessageGroupLevel, kMessageLevel}}};
}

std::string_view KindName(int kind) {
    constexpr std::string_view kSignalNames[] = {"TS", "TI", "TU", "TR"};
    if (kind == kHwParameter) return "param";
    if (kind == kHwMessage) return "message";
    if (kind >= kHwTelesignal && kind <= kHwTeleregulation) return kSignalNames[kind - kHwTelesignal];
    return {};
}

std::string Token(int (*print)(std::span<char>, int, double), int number, double value) {
    std::array<char, kTokenRoom> token{};
    print(token, number, value);
    return token.data();
}

}  // namespace

SmsIo::SmsIo(const TaskFrame& frame) : LineTask{frame, Chains(), {.family = "SMS", .outputs = true}} {}

void SmsIo::Configure(const Reload& reload) {
    // The state of the abonents of every line, for those lines that stay open.
    std::map<std::string, std::map<int, Abonent>> kept;
    for (SmsLine& line : Lines()) {
        for (const Abonent& abonent : line.abonents) kept[line.name][abonent.deviceNo].Continue(abonent);
    }
    messages_ = 0;
    LineTask::Configure(reload);
    for (SmsLine& line : Lines()) {
        const auto old = kept.find(line.name);
        if (old == kept.end() || line.handle == kNoHandle) continue;
        for (Abonent& abonent : line.abonents) {
            if (const auto same = old->second.find(abonent.deviceNo); same != old->second.end()) {
                abonent.Continue(same->second);
            }
        }
    }
}

SmsAddress SmsIo::Resolve(DeviceChain& chain) {
    if (!chain.Usable()) return {};
    const DeviceRecord& port = chain.Top();
    const DeviceRecord& modem = chain[kModemLevel];
    SmsLine& line = Lines().AddLine(0, port.sIndex, [&] {
        const DeviceOptions options{modem};
        SmsLineOptions read{.serial = ReadSerialOptions(DeviceOptions{port}), .initString = options.Text("InitString")};
        SmsCheckLineOptions(port.sIndex, read);
        return read;
    });
    if (line.abonents.empty()) {
        line.smsLength = std::clamp(DeviceOptions{modem}.Integer("SmsLength", kLongestSms), kShortestSms, kLongestSms);
    }
    Abonent& abonent = AddAbonent(line, chain);
    SmsAddress address{.line = &line, .abonent = &abonent};
    if (const DeviceRecord* parameter = chain.Find(kParameterLevel)) {
        address.kind = parameter->hwType;
        address.parameter = parameter->nIndex;
    } else if (const DeviceRecord* message = chain.Find(kMessageLevel)) {
        address.kind = kHwMessage;
        address.parameter = chain[kMessageGroupLevel].nIndex;
        address.text = message->sIndex.View();
        address.ifVariable = DeviceOptions{*message}.Flag("IfVariable");
    }
    return address;
}

Abonent& SmsIo::AddAbonent(SmsLine& line, const DeviceChain& chain) {
    const DeviceRecord& row = chain[kAbonentLevel];
    if (const auto known = line.abonentsByDevice.find(row.deviceNo); known != line.abonentsByDevice.end()) {
        return *known->second;
    }
    return CreatePart(
        "device",
        [&]() -> Abonent& {
            const DeviceOptions client{chain[kClientLevel]};
            Abonent& added = line.abonents.emplace_back(Abonent{.deviceNo = row.deviceNo,
                                                                .number = std::string{row.sIndex.View()},
                                                                .password = client.Text("Password").substr(0, 11),
                                                                .forceWrite = client.Flag("ForceWrite", true),
                                                                .timeSync = client.Integer("TimeSync", 60)});
            line.abonentsByDevice[row.deviceNo] = &added;
            return added;
        },
        "Not enough memory to add device \"%s\" on %s\n", row.sIndex.View(), line.name);
}

void SmsIo::Bind(Link& link) {
    SmsAddress& address = link.address;
    Abonent& abonent = *address.abonent;
    if (address.kind == kHwMessage) {
        ++messages_;
        if (address.parameter == kIncomingGroup) abonent.incoming.push_back(&link);
        if (address.parameter == kOutgoingGroup) abonent.outgoing.push_back(&link);
    } else if (address.kind == kHwParameter) {
        if (link.direction == IoType::Output && (address.parameter == 1 || address.parameter == 2)) {
            abonent.service[address.parameter - 1] = &link;
        }
    } else if (address.kind != 0) {
        if (link.direction == IoType::Input) abonent.inputs[address.parameter].push_back(&link);
        if (link.direction == IoType::Output) abonent.outputs.push_back(&link);
    }
}

void SmsIo::Summarize() {
    const LinkCounts& counts = Links().Counts();
    int abonents = 0;
    for (const SmsLine& line : Lines()) abonents += static_cast<int>(line.abonents.size());
    LogPrintf(kLogRuntime, "SHM update: input points %d, output %d, diagnostic %d, messages %d, ports %d, devices %d\n",
              counts.inputs, counts.outputs, counts.diagnostics, messages_, Lines().LineCount(), abonents);
}

void SmsIo::IoReadCycle() {
    for (SmsLine& line : Lines()) {
        if (std::exchange(line.wasUp, line.up) && !line.up) {
            SmsClearSendQueue(line.handle);
            for (Abonent& abonent : line.abonents) abonent.sendAll = true;
        }
        if (!line.up) {
            for (Link& link : Links().All()) {
                if (link.address.line == &line) link.address.received = false;
            }
        }
        SmsMessage message;
        while (line.handle != kNoHandle && SmsReadMessage(line.handle, 0, message) == 1) Receive(line, message);
    }
    Links().Read(
        [](const Link& link) {
            return Reading{link.address.value, link.address.received ? PointStatusWord{} : PointStatus::IoError};
        },
        [](const Link& link) { return link.address.line->up; });
}

void SmsIo::Receive(SmsLine& line, const SmsMessage& message) {
    const auto [sender, text] = ContentsOf(message);
    Abonent* from = SenderOf(line.abonents, sender);
    if (from == nullptr) {
        LogPrintf(kLogInfo, "SMS: Ignored SMS from \"%s\" text \"%s\", unexpected abonent\n", sender,
                  SmsHidePassword(text));
        return;
    }
    if (LogEnabled(kLogDebug)) {
        LogPrintf(kLogDebug, "SMS: Received SMS from \"%s\" text \"%s\"\n", sender, SmsHidePassword(text));
    }
    MatchTexts(*from, text);
    ReadTokens(*from, text);
}

void SmsIo::MatchTexts(Abonent& abonent, std::string_view text) {
    for (SmsLink* link : abonent.incoming) {
        SmsAddress& address = link->address;
        const std::optional<double> value = MatchTextCommand(text, address.text, address.ifVariable);
        if (!value) continue;
        address.value = *value;
        address.received = true;
        LogPrintf(kLogDebug, "SMS: TEXT command \"%s\", point %d, value %f\n", address.text, link->pointNo, *value);
    }
}

void SmsIo::ReadTokens(Abonent& abonent, std::string_view text) {
    std::string_view rest = text;
    const std::optional<std::string_view> marker = SmsScanMessage(rest);
    int version = 0;
    if (!marker || !marker->starts_with("M:")) {
        LogPrint(kLogInfo, "SMS: Message marker not found, message ignored\n");
        return;
    }
    if (SmsScanMarker(*marker, version) < 0) {
        LogPrint(kLogInfo, "SMS: MARKER command invalid format, message ignored\n");
        return;
    }
    LogPrintf(kLogDebug, "SMS: MARKER command, protocol v.%d\n", version);
    while (const std::optional<std::string_view> token = SmsScanMessage(rest)) {
        int number = 0;
        double value = 0;
        if (token->starts_with("D:")) {
            if (SmsScanDate(*token, number, value) < 0) {
                LogPrint(kLogInfo, "SMS: DATE command invalid format, command ignored\n");
            } else if (number == kDateAnswer && abonent.dateStep == kDateRequest) {
                LogPrintf(kLogDebug, "SMS: DATE command, step %d, date %s (UTC)\n", number, DtDateTimeToStr(value));
                abonent.dateReplyDue = true;
                abonent.dateStep = 0;
            } else {
                LogPrintf(kLogInfo, "SMS: DATE command, step %d unexpected, command ignored\n", number);
            }
        } else if (token->starts_with("V:")) {
            if (SmsScanValue(*token, number, value) < 0) {
                LogPrint(kLogInfo, "SMS: VALUE command invalid format, command ignored\n");
                continue;
            }
            LogPrintf(kLogDebug, "SMS: VALUE command, param %d, value %0.15g\n", number, value);
            const auto linked = abonent.inputs.find(number);
            if (number < 0 || number > kLastParameter) {
                LogPrintf(kLogInfo, "SMS: VALUE command, param %d invalid, command ignored\n", number);
            } else if (linked == abonent.inputs.end()) {
                LogPrintf(kLogInfo, "SMS: VALUE command, param %d unexpected, command ignored\n", number);
            } else {
                for (SmsLink* link : linked->second) {
                    link->address.value = value;
                    link->address.received = true;
                }
            }
        } else {
            LogPrintf(kLogInfo, "SMS: Unexpected command \"%s\", command ignored\n", SmsHidePassword(*token));
        }
    }
}

void SmsIo::IoWriteCycle() {
    Links().TakeOutputs([](const Link&) { return false; },
                        [](Link& link, double raw) {
                            SmsAddress& address = link.address;
                            const bool rises = address.value == 0 && raw != 0;
                            address.value = raw;
                            if (address.kind == kHwMessage) {
                                // Kept until the send queue takes it.
                                if (raw != 0) address.pending = true;
                            } else if (address.kind == kHwParameter) {
                                if (rises && address.parameter == 1) address.abonent->sendAll = true;
                                if (rises && address.parameter == 2) address.abonent->lastSync = 0;
                            } else {
                                address.pending = true;
                            }
                        });
    for (SmsLine& line : Lines()) {
        if (!line.up) continue;
        for (Abonent& abonent : line.abonents) SendTexts(line, abonent);
        for (std::size_t served = 0; served < line.abonents.size(); ++served) {
            Abonent& abonent = line.abonents[line.nextAbonent % line.abonents.size()];
            if (!Serve(line, abonent)) break;
            line.nextAbonent = (line.nextAbonent + 1) % line.abonents.size();
        }
    }
}

void SmsIo::SendTexts(SmsLine& line, Abonent& abonent) {
    for (SmsLink* link : abonent.outgoing) {
        SmsAddress& address = link->address;
        if (!address.pending || !Send(line, abonent, address.text)) continue;
        address.pending = false;
        address.value = 0;
        ShmPutPointIOValue(*link->runtime, link->io, 0);
    }
}

bool SmsIo::Serve(SmsLine& line, Abonent& abonent) {
    std::array<char, kTokenRoom> marker{};
    SmsPrintMarker(marker, kProtocolVersion);
    const auto withDate = [&](int step) {
        std::array<char, kTokenRoom> date{};
        SmsPrintDate(date, step, DtGetUtcTime());
        return std::string{marker.data()} + ' ' + date.data();
    };
    if (abonent.dateReplyDue) {
        if (!Send(line, abonent, withDate(kDateReply))) return false;
        abonent.dateReplyDue = false;
    }
    const double now = DtGetUtcTime();
    const bool syncDue = abonent.lastSync == 0 || (now - abonent.lastSync) * kMinutesPerDay >= abonent.timeSync;
    if (abonent.timeSync > 0 && (syncDue || (abonent.forceWrite && abonent.sendAll))) {
        LogPrintf(kLogInfo, "SMS: DATE sync started for \"%s\"\n", abonent.number);
        if (!Send(line, abonent, withDate(kDateRequest))) return false;
        abonent.dateStep = kDateRequest;
        abonent.lastSync = now;
    }
    if (!abonent.inputs.empty() && abonent.sendAll) {
        std::array<char, kTokenRoom> query{};
        SmsPrintQuery(query, 1);
        if (!Send(line, abonent, std::string{marker.data()} + ' ' + query.data())) return false;
    }
    if (!SendWrites(line, abonent)) return false;
    abonent.sendAll = false;
    return true;
}

bool SmsIo::SendWrites(SmsLine& line, Abonent& abonent) {
    std::array<char, kTokenRoom> marker{};
    std::array<char, kTokenRoom> password{};
    SmsPrintMarker(marker, kProtocolVersion);
    SmsPrintPassword(password, abonent.password);
    std::vector<char> message(static_cast<std::size_t>(line.smsLength) + 1);
    std::vector<SmsLink*> inMessage;
    const auto start = [&] {
        message.assign(message.size(), '\0');
        SmsCatMessage(message, marker.data());
        SmsCatMessage(message, password.data());
        inMessage.clear();
    };
    const auto flush = [&] {
        if (inMessage.empty()) return true;
        if (!Send(line, abonent, message.data())) return false;
        for (SmsLink* sent : inMessage) sent->address.pending = false;
        abonent.nextOutput = (abonent.nextOutput + inMessage.size()) % abonent.outputs.size();
        return true;
    };
    start();
    for (std::size_t i = 0; i < abonent.outputs.size(); ++i) {
        SmsLink* link = abonent.outputs[(abonent.nextOutput + i) % abonent.outputs.size()];
        if (!link->address.pending) continue;
        const std::string token = Token(SmsPrintWrite, link->address.parameter, link->address.value);
        if (SmsCatMessage(message, token) < 0) {
            if (!flush()) return false;
            start();
            if (SmsCatMessage(message, token) < 0) {
                // Too long for any message beside the marker and the password: it stays unsent, and its point says so.
                link->status.Set(PointStatus::IoError);
                continue;
            }
        }
        inMessage.push_back(link);
    }
    return flush();
}

bool SmsIo::Send(SmsLine& line, const Abonent& abonent, std::string_view text) {
    if (LogEnabled(kLogDebug)) {
        LogPrintf(kLogDebug, "SMS: Sending to \"%s\" message \"%s\"\n", abonent.number, SmsHidePassword(text));
    }
    const int id = SmsSendMessage(line.handle, {}, abonent.number, text, kLongestValidity);
    if (id > 0) {
        line.refused = false;
        return true;
    }
    const int level = id < 0 || !(line.up || line.refused) ? kLogError : kLogInfo;
    LogPrintf(level, "SMS: Unable to send message to \"%s\". Error code %d. %s\n", abonent.number, _wingeterrno(),
              LastErrorText());
    if (id == 0) line.refused = true;
    return false;
}

void SmsIo::Dump() {
    for (const SmsLine& line : Lines()) DumpLine(line);
    const LinkCounts& counts = Links().Counts();
    LogPrintf(kLogRuntime, "Points: input %d, output %d, disgnostic %d\n", counts.inputs, counts.outputs,
              counts.diagnostics);
    for (const Link& link : Links().All()) {
        if (!link.Enabled()) {
            link.DumpDisabled();
        } else if (link.direction == IoType::Diagnostic) {
            LogPrintf(kLogRuntime, "  Point %d: disagnostic, line %s, abonent %s, value %g\n", link.pointNo,
                      link.address.line->name, link.address.abonent->number, link.LastValue());
        } else {
            LogPrintf(kLogRuntime, "  Point %d: %s, %s\n", link.pointNo, link.DirectionName(), Describe(link));
        }
    }
}

void SmsIo::DumpLine(const Line& line) const {
    LogPrintf(kLogRuntime, "Line %s: type %s, abonents %d, state %s\n", line.name, "SERIAL", line.abonents.size(),
              line.StateText());
    LogPrintf(kLogRuntime, "  Options: %s, FBT=%d, LBT=%d\n", SerialFormatText(line.options.serial),
              line.options.serial.firstByteTimeout, line.options.serial.lastByteTimeout);
    LogPrintf(kLogRuntime, "  Options: modem init \"%s\", SmsLength=%d\n", line.options.initString, line.smsLength);
    for (const Abonent& abonent : line.abonents) {
        std::size_t inputs = 0;
        for (const auto& [number, links] : abonent.inputs) inputs += links.size();
        LogPrintf(kLogRuntime,
                  "  Abonent %s: input params %d, output params %d, incoming messages %d, outgoing messages %d\n",
                  abonent.number, inputs, abonent.outputs.size(), abonent.incoming.size(), abonent.outgoing.size());
        LogPrintf(kLogRuntime, "    Options: ForceWrite=%d, TimeSync=%d, DateStep=%d\n", abonent.forceWrite ? 1 : 0,
                  abonent.timeSync, abonent.dateStep);
    }
}

std::string SmsIo::Describe(const Link& link) const {
    const SmsAddress& address = link.address;
    const std::string_view kind = KindName(address.kind);
    return StrPrintf("line %s, abonent %s, %s %d, value %g", address.line->name, address.abonent->number,
                     kind.empty() ? std::to_string(address.kind) : std::string{kind}, address.parameter,
                     link.LastValue());
}

}  // namespace velmora::sms
