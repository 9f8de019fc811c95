#include "runtime/io/smsgate/sms_gate.h"

#include <cmath>
#include <cstring>

#include "core/errors/errors.h"
#include "core/format/formats.h"
#include "core/time/date_time.h"
#include "runtime/io/sms/text_command.h"

namespace velmora::sms {
namespace {

constexpr int kHwModem = 61;
constexpr int kHwAbonent = 63;
constexpr int kHwServer = 1712;
constexpr int kHwDataGroup = 1721;
constexpr int kHwMessageGroup = 1723;
constexpr int kHwServiceGroup = 1724;
constexpr int kHwMessage = 1004;
constexpr int kHwTelesignal = 1011;
constexpr int kHwTeleregulation = 1014;
constexpr int kSendAllParameter = 1;
constexpr int kLastWritable = 1023;
constexpr int kProtocolVersion = 1;
constexpr int kLongestValidity = 6;
constexpr int kShortestSms = 15;
constexpr int kLongestSms = 160;
constexpr std::size_t kPasswordLength = 11;
constexpr std::size_t kComparedPassword = 12;
constexpr int kSetTime = 0;
constexpr int kTimeRequest = 1;
constexpr int kOwnTime = 2;
constexpr int kTimeAnswer = 3;
constexpr double kSecondsPerDay = 86400;
constexpr std::size_t kTokenRoom = 80;

constexpr ChainLevel kModemLevel{.types = {kHwModem}};
constexpr ChainLevel kAbonentLevel{.types = {kHwAbonent}};
constexpr ChainLevel kServerLevel{.types = {kHwServer}};
constexpr int kGroupTypes[] = {kHwDataGroup, kHwMessageGroup, kHwServiceGroup};
constexpr ChainLevel kGroupLevel{.types = {kHwDataGroup}, .otherTypes = kGroupTypes};
constexpr int kItemTypes[] = {kHwParameter, kHwMessage};
constexpr ChainLevel kItemLevel{.types = {kHwTelesignal, kHwTeleregulation},
                                .otherTypes = kItemTypes,
                                .numbers = {0, 1024},
                                .numberName = "param number"};

ChainMatcher Chains() {
    return {kServerChains, {{kSerialPortLevel, kModemLevel, kAbonentLevel, kServerLevel, kGroupLevel, kItemLevel}}};
}

std::string_view KindName(int kind) {
    constexpr std::string_view kSignalNames[] = {"TS", "TI", "TU", "TR"};
    if (kind == kHwParameter) return "param";
    if (kind == kHwMessage) return "message";
    if (kind >= kHwTelesignal && kind <= kHwTeleregulation) return kSignalNames[kind - kHwTelesignal];
    return {};
}

std::string Marker() {
    std::array<char, kTokenRoom> token{};
    SmsPrintMarker(token, kProtocolVersion);
    return token.data();
}

// Values and texts alike, so that a query and the send-all point both bring the abonent everything.
void MarkAllChanged(ServedAbonent& abonent) {
    for (auto* list : {&abonent.outputs, &abonent.texts}) {
        for (ServedLink* link : *list) link->address.changed = true;
    }
}

bool PasswordMatches(const ServedAbonent& abonent, std::string_view given) {
    return given.substr(0, kComparedPassword) == std::string_view{abonent.password}.substr(0, kComparedPassword);
}

}  // namespace

SmsGate::SmsGate(const TaskFrame& frame) : ServerFrame{frame}, chains_{Chains()} {}

SmsGate::~SmsGate() {
    courier_.request_stop();
    courier_.join();
    lines_.Close();
    links_.MarkStopped();
    LogPrint(kLogInfo, "I/O lines are closed\n");
}

void SmsGate::Rebuild() {
    kept_.clear();
    for (ServedLine& line : lines_) {
        for (const ServedAbonent& abonent : line.abonents) kept_[line.name][abonent.deviceNo].Continue(abonent);
    }
    const TablePointers& tables = Frame().Tables();
    lines_.BeginRebuild();
    messages_ = 0;
    const auto rows = chains_.Resolve<ServedAddress>(tables, [this](DeviceChain& chain) { return Resolve(chain); });
    links_.Rebuild(tables, rows, ServerLinks("SMS"), [this](Link& link) { Attach(link); });
    byPoint_.assign(tables.points.size(), {});
    for (Link& link : links_.All()) {
        if (link.Enabled() && link.direction == IoType::Output) byPoint_[link.pointNo].push_back(&link);
    }
}

void SmsGate::Reconcile() {
    lines_.Reconcile(Frame().AdmId());
    for (ServedLine& line : lines_) {
        const auto old = kept_.find(line.name);
        if (old == kept_.end() || line.handle == kNoHandle) continue;
        for (ServedAbonent& abonent : line.abonents) {
            if (const auto same = old->second.find(abonent.deviceNo); same != old->second.end()) {
                abonent.Continue(same->second);
            }
        }
    }
    const LinkCounts& counts = links_.Counts();
    int abonents = 0;
    for (const ServedLine& line : lines_) abonents += static_cast<int>(line.abonents.size());
    LogPrintf(kLogRuntime, "SHM update: input points %d, output %d, messages %d, ports %d, abonents %d\n",
              counts.inputs, counts.outputs, messages_, lines_.LineCount(), abonents);
}

ServedAddress SmsGate::Resolve(DeviceChain& chain) {
    chain.MarkAsValue();
    if (!chain.Usable()) return {};
    const DeviceRecord& port = chain.Top();
    const DeviceRecord& modem = chain[kModemLevel];
    ServedLine& line = lines_.AddLine(0, port.sIndex, [&] {
        SmsLineOptions read{.serial = ReadSerialOptions(DeviceOptions{port}),
                            .initString = DeviceOptions{modem}.Text("InitString")};
        SmsCheckLineOptions(port.sIndex, read);
        return read;
    });
    if (line.abonents.empty()) {
        line.smsLength = std::clamp(DeviceOptions{modem}.Integer("SmsLength", kLongestSms), kShortestSms, kLongestSms);
    }
    const DeviceRecord& abonentRow = chain[kAbonentLevel];
    ServedAbonent* abonent = nullptr;
    if (const auto known = line.abonentsByDevice.find(abonentRow.deviceNo); known != line.abonentsByDevice.end()) {
        abonent = known->second;
    } else {
        abonent = &CreatePart(
            "abonent",
            [&]() -> ServedAbonent& {
                const DeviceOptions server{chain[kServerLevel]};
                ServedAbonent& added = line.abonents.emplace_back(
                    ServedAbonent{.deviceNo = abonentRow.deviceNo,
                                  .number = std::string{abonentRow.sIndex.View()},
                                  .password = server.Text("Password").substr(0, kPasswordLength),
                                  .timeDelta = server.Integer("TimeDelta", 30)});
                line.abonentsByDevice[abonentRow.deviceNo] = &added;
                return added;
            },
            "Not enough memory to add abonent device \"%s\" on %s\n", abonentRow.sIndex.View(), line.name);
    }
    const DeviceRecord& item = chain[kItemLevel];
    const DeviceRecord& group = chain[kGroupLevel];
    const DeviceOptions options{item};
    return {.line = &line,
            .abonent = abonent,
            .kind = item.hwType,
            .parameter = item.nIndex,
            .itemNo = item.deviceNo,
            .mark = group.hwType == kHwMessageGroup ? group.nIndex : 0,
            .mode = options.Flag("Impulse") ? kDirectImpulse : kDirectLevel,
            .text = item.hwType == kHwMessage ? std::string{item.sIndex.View()} : std::string{},
            .ifVariable = options.Flag("IfVariable")};
}

void SmsGate::Attach(Link& link) {
    ServedAddress& address = link.address;
    ServedAbonent& abonent = *address.abonent;
    address.value = link.runtime->value;
    if (address.kind == kHwMessage) ++messages_;
    if (link.direction == IoType::Output) {
        if (address.kind == kHwParameter && address.parameter == kSendAllParameter) abonent.sendAllPoint = link.pointNo;
        if (address.mark == 0) abonent.outputs.push_back(&link);
        if (address.mark != 0 && address.kind == kHwMessage) abonent.texts.push_back(&link);
    } else if (address.kind == kHwMessage) {
        abonent.commandsByItem[address.itemNo].push_back(&link);
    } else {
        abonent.inputs.push_back(&link);
    }
}

void SmsGate::Work(int /*entry*/) {
    lines_.RefreshStates();
    for (ServedLine& line : lines_) {
        SmsMessage message;
        while (line.handle != kNoHandle && SmsReadMessage(line.handle, 0, message) == 1) Receive(line, message);
    }
    // A message carries values alone: the queue manager's outage would only send them all again.
    Points().ReadInSequence([this](int pointNo, const PointRuntime& point) { Serve(pointNo, point); }, false);
    for (ServedLine& line : lines_) {
        if (!line.up) {
            if (line.handle != kNoHandle && std::exchange(line.wasUp, false)) SmsClearSendQueue(line.handle);
            continue;
        }
        line.wasUp = true;
        for (ServedAbonent& abonent : line.abonents) SendTo(line, abonent);
    }
}

void SmsGate::Receive(ServedLine& line, const SmsMessage& message) {
    const auto [sender, text] = ContentsOf(message);
    ServedAbonent* from = SenderOf(line.abonents, sender);
    if (from == nullptr) {
        LogPrintf(kLogInfo, "%s: Ignored SMS from \"%s\" text \"%s\", unexpected abonent\n", line.name, sender,
                  SmsHidePassword(text));
        return;
    }
    LogPrintf(kLogInfo, "%s: Received SMS from \"%s\", text \"%s\"\n", line.name, sender, SmsHidePassword(text));
    const auto commands = LockCommands();
    MatchTexts(line, *from, text);
    ReadTokens(line, *from, text);
}

void SmsGate::MatchTexts(ServedLine& /*line*/, ServedAbonent& abonent, std::string_view text) {
    for (auto& [itemNo, links] : abonent.commandsByItem) {
        const ServedAddress& address = links.front()->address;
        const std::optional<double> value = MatchTextCommand(text, address.text, address.ifVariable);
        if (!value) continue;
        for (Link* link : links) {
            Post(CommandSender::ValueCommand(link->pointNo, *value, link->address.mode));
            LogPrintf(kLogDebug, "SMS: TEXT command \"%s\", point %d, value %f\n", address.text, link->pointNo, *value);
        }
    }
}

void SmsGate::ReadTokens(ServedLine& line, ServedAbonent& abonent, std::string_view text) {
    std::string_view rest = text;
    const std::optional<std::string_view> marker = SmsScanMessage(rest);
    int number = 0;
    if (!marker || !marker->starts_with("M:")) {
        LogPrintf(kLogInfo, "%s: Message marker not found, SMS ignored\n", line.name);
        return;
    }
    if (SmsScanMarker(*marker, number) < 0) {
        LogPrintf(kLogInfo, "%s: MARKER command invalid format, SMS ignored\n", line.name);
        return;
    }
    LogPrintf(kLogDebug, "%s: MARKER command, protocol v.%d\n", line.name, number);
    std::string password;
    while (const std::optional<std::string_view> token = SmsScanMessage(rest)) {
        const char letter = token->size() >= 2 && (*token)[1] == ':' ? token->front() : '\0';
        switch (letter) {
            case 'P':
                if (SmsScanPassword(*token, password) < 0) {
                    LogPrintf(kLogInfo, "%s: PASSWORD command invalid format, command ignored\n", line.name);
                }
                password.resize(std::min(password.size(), kPasswordLength));
                break;
            case 'Q':
                if (SmsScanQuery(*token, number) < 0) {
                    LogPrintf(kLogInfo, "%s: QUERY command invalid format, command ignored\n", line.name);
                    break;
                }
                LogPrintf(kLogDebug, "%s: QUERY command, data %d\n", line.name, number);
                MarkAllChanged(abonent);
                break;
            case 'W': Write(line, abonent, *token, password); break;
            case 'D': Date(line, abonent, *token, password); break;
            default:
                LogPrintf(kLogInfo, "%s: Unexpected command \"%s\", command ignored\n", line.name,
                          SmsHidePassword(*token));
        }
    }
}

void SmsGate::Write(ServedLine& line, ServedAbonent& abonent, std::string_view token, std::string_view password) {
    int parameter = 0;
    double value = 0;
    if (SmsScanWrite(token, parameter, value) < 0) {
        LogPrintf(kLogInfo, "%s: WRITE command invalid format, command ignored\n", line.name);
        return;
    }
    LogPrintf(kLogDebug, "%s: WRITE command, param %d, value %0.15g\n", line.name, parameter, value);
    if (!PasswordMatches(abonent, password)) {
        LogPrintf(kLogInfo, "%s: WRITE command invalid password, command ignored\n", line.name);
        return;
    }
    if (parameter < 0 || parameter > kLastWritable) {
        LogPrintf(kLogInfo, "%s: WRITE command, param %d invalid, command ignored\n", line.name, parameter);
        return;
    }
    if (abonent.inputs.empty()) {
        LogPrintf(kLogInfo, "%s: WRITE command, param %d unavailable, command ignored\n", line.name, parameter);
        return;
    }
    bool found = false;
    for (Link* link : abonent.inputs) {
        if (link->address.parameter != parameter) continue;
        found = true;
        LogPrintf(kLogRuntime, "%s: control command SET VALUE, point %d, value %g, type %s\n", line.name, link->pointNo,
                  value, link->address.mode == kDirectImpulse ? "IMPULSE" : "LEVEL");
        Post(CommandSender::ValueCommand(link->pointNo, value, link->address.mode));
    }
    if (!found) LogPrintf(kLogInfo, "%s: WRITE command, param %d unexpected, command ignored\n", line.name, parameter);
}

void SmsGate::Post(const DirectCommand& command) {
    {
        const std::scoped_lock lock{postedMutex_};
        postedCommands_.push_back(command);
    }
    posted_.notify_one();
}

// In the order of the messages; a failure is journalled by the sender. What is left at the end is not sent.
void SmsGate::SendPosted(const std::stop_token& stop) {
    std::unique_lock lock{postedMutex_};
    while (posted_.wait(lock, stop, [this] { return !postedCommands_.empty(); })) {
        const DirectCommand command = postedCommands_.front();
        postedCommands_.pop_front();
        lock.unlock();
        Commands().SendAll({&command, 1});
        lock.lock();
    }
    if (!postedCommands_.empty()) {
        LogPrintf(kLogError, "%d commands are not sent, the task stops\n", postedCommands_.size());
    }
}

void SmsGate::Date(ServedLine& line, ServedAbonent& abonent, std::string_view token, std::string_view password) {
    int step = 0;
    double time = 0;
    if (SmsScanDate(token, step, time) < 0) {
        LogPrintf(kLogInfo, "%s: DATE command invalid format, command ignored\n", line.name);
        return;
    }
    LogPrintf(kLogDebug, "%s: DATE command, step %d, time %s (UTC)\n", line.name, step, DtDateTimeToStr(time));
    if (!PasswordMatches(abonent, password)) {
        LogPrintf(kLogInfo, "%s: DATE command invalid password, command ignored\n", line.name);
        return;
    }
    const auto setTime = [&] {
        LogPrintf(kLogRuntime, "%s: control command SET TIME, new time %s (UTC)\n", line.name, DtDateTimeToStr(time));
        Post(CommandSender::TimeCommand(time));
    };
    const int allowed = 2 * abonent.timeDelta;
    if (step == kSetTime) {
        setTime();
    } else if (step == kTimeRequest) {
        abonent.dateRequested = true;
    } else if (step == kTimeAnswer && abonent.waiting) {
        abonent.waiting = false;
        const double now = DtGetUtcTime();
        const auto delay = static_cast<int>(std::lround((now - abonent.sentAt) * kSecondsPerDay));
        if (delay > allowed) {
            LogPrintf(kLogInfo, "%s: DATE command delay exceeded (required %d sec, found %d sec), command ignored\n",
                      line.name, allowed, delay);
        } else if (std::abs(time - now) * kSecondsPerDay < allowed) {
            LogPrintf(kLogInfo, "%s: Node time up to date, new time %s (UTC) ignored\n", line.name,
                      DtDateTimeToStr(time));
        } else {
            setTime();
        }
    } else {
        LogPrintf(kLogInfo, "%s: DATE command, step %d unexpected, command ignored\n", line.name, step);
    }
}

void SmsGate::Serve(int pointNo, const PointRuntime& point) {
    for (Link* link : byPoint_[pointNo]) {
        ServedAddress& address = link->address;
        const bool rises = address.value == 0 && point.value != 0;
        address.changed = true;
        address.value = point.value;
        if (rises && pointNo == address.abonent->sendAllPoint) MarkAllChanged(*address.abonent);
    }
}

void SmsGate::SendTo(ServedLine& line, ServedAbonent& abonent) {
    if (abonent.dateRequested) {
        std::array<char, kTokenRoom> date{};
        SmsPrintDate(date, kOwnTime, DtGetUtcTime());
        if (!Send(line, abonent, Marker() + ' ' + date.data())) return;
        abonent.dateRequested = false;
        abonent.sentAt = DtGetUtcTime();
        abonent.waiting = true;
    }
    bool values = true;
    bool texts = true;
    while (values || texts) {
        if (values && !SendValues(line, abonent, values)) return;
        if (texts && !SendText(line, abonent, texts)) return;
    }
}

bool SmsGate::SendValues(ServedLine& line, ServedAbonent& abonent, bool& more) {
    std::vector<char> message(static_cast<std::size_t>(line.smsLength) + 1);
    SmsCatMessage(message, Marker());
    std::vector<Link*> included;
    const std::size_t count = abonent.outputs.size();
    more = false;
    for (std::size_t i = 0; i < count; ++i) {
        Link* link = abonent.outputs[(abonent.nextValue + i) % count];
        if (!link->address.changed) continue;
        std::array<char, kTokenRoom> token{};
        SmsPrintValue(token, link->address.parameter, link->address.value);
        if (SmsCatMessage(message, token.data()) < 0) {
            // A token too long for a message of its own can never go, and must not keep the turn going for ever.
            if (included.empty()) continue;
            more = true;
            break;
        }
        included.push_back(link);
    }
    if (included.empty()) return true;
    if (!Send(line, abonent, message.data())) return false;
    for (Link* link : included) link->address.changed = false;
    abonent.nextValue = (abonent.nextValue + included.size()) % count;
    return true;
}

bool SmsGate::SendText(ServedLine& line, ServedAbonent& abonent, bool& more) {
    const std::size_t count = abonent.texts.size();
    more = false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t position = (abonent.nextText + i) % count;
        ServedAddress& address = abonent.texts[position]->address;
        if (!address.changed) continue;
        if (address.value == 0) {
            address.changed = false;
            continue;
        }
        if (!Send(line, abonent, address.text)) return false;
        address.changed = false;
        abonent.nextText = (position + 1) % count;
        more = std::ranges::any_of(abonent.texts, [](const Link* link) { return link->address.changed; });
        return true;
    }
    return true;
}

bool SmsGate::Send(ServedLine& line, const ServedAbonent& abonent, std::string_view text) {
    if (LogEnabled(kLogDebug)) {
        LogPrintf(kLogDebug, "%s: Sending SMS to \"%s\", text \"%s\"\n", line.name, abonent.number,
                  SmsHidePassword(text));
    }
    const int id = SmsSendMessage(line.handle, {}, abonent.number, text, kLongestValidity);
    if (id > 0) {
        line.fullReported = false;
        return true;
    }
    const bool full = id == 0;
    const int level = full && std::exchange(line.fullReported, true) ? kLogInfo : kLogError;
    LogPrintf(level, "%s: Unable to send SMS to \"%s\". Error code %d. %s\n", line.name, abonent.number, _wingeterrno(),
              LastErrorText());
    return false;
}

void SmsGate::Dump() {
    const auto points = LockPoints();
    for (const ServedLine& line : lines_) {
        LogPrintf(kLogRuntime, "Line %s: type %s, abonents %d, state %s\n", line.name, "SERIAL", line.abonents.size(),
                  line.StateText());
        LogPrintf(kLogRuntime, "  Options: %s, FBT=%d, LBT=%d\n", SerialFormatText(line.options.serial),
                  line.options.serial.firstByteTimeout, line.options.serial.lastByteTimeout);
        LogPrintf(kLogRuntime, "  Options: ScanDelay=%d\n", line.options.serial.scanDelay);
        LogPrint(kLogRuntime, "  Modem: type GSM-modem\n");
        LogPrintf(kLogRuntime, "    Options: InitString=%s, SmsLength=%d\n", line.options.initString, line.smsLength);
        for (const ServedAbonent& abonent : line.abonents) {
            std::size_t incoming = 0;
            for (const auto& [itemNo, links] : abonent.commandsByItem) incoming += links.size();
            LogPrintf(kLogRuntime,
                      "    Abonent %s: input params %d, output params %d, incoming messages %d, outgoing messages %d\n",
                      abonent.number, abonent.inputs.size(), abonent.outputs.size(), incoming, abonent.texts.size());
            LogPrintf(kLogRuntime, "      Options: TimeDelta=%d\n", abonent.timeDelta);
        }
    }
    const LinkCounts& counts = links_.Counts();
    LogPrintf(kLogRuntime, "Points: input %d, output %d\n", counts.inputs, counts.outputs);
    for (const Link& link : links_.All()) {
        if (!link.Enabled()) {
            LogPrintf(kLogRuntime, "  Point %d: disabled, status %s\n", link.pointNo,
                      link.status.Has(PointStatus::ConfigError) ? "CFG" : "OFF");
            continue;
        }
        const ServedAddress& address = link.address;
        const std::string_view kind = KindName(address.kind);
        LogPrintf(kLogRuntime, "  Point %d: %s, port %s, abonent %s, %s %d, value %g\n", link.pointNo,
                  link.direction == IoType::Output ? "output" : "input", address.line->name, address.abonent->number,
                  kind.empty() ? std::to_string(address.kind) : std::string{kind}, address.parameter, address.value);
    }
}

}  // namespace velmora::sms
