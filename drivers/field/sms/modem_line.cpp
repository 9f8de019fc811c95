#include "drivers/field/sms/modem_line.h"

#include "core/errors/errors.h"
#include "core/text/strings.h"

namespace velmora::sms {
namespace {

constexpr std::string_view kVersion = "4.0.27.12";
constexpr std::string_view kOk = "\r\nOK\r\n";
constexpr std::string_view kPrompt = "\r\n>";
constexpr std::string_view kListingEntry = "+CMGL:";
constexpr std::size_t kLongestPdu = 400;
constexpr std::size_t kLongestAlpha = 31;
constexpr char kEndOfPdu = 0x1A;
constexpr int kHighestListedStatus = 1;  // above: stored outgoing messages

// Modem answers in the journal: every run of line breaks is one blank.
std::string Shown(std::string_view answer) {
    std::string shown;
    for (const char character : answer) {
        const bool lineBreak = character == '\r' || character == '\n';
        if (!lineBreak) {
            shown += character;
        } else if (shown.empty() || shown.back() != ' ') {
            shown += ' ';
        }
    }
    return shown;
}

// The dump of a modem exchange without the PDUs, which carry the texts and so their passwords.
std::string DumpWithoutPdus(ByteView bytes) {
    constexpr std::size_t kShortestPdu = 16;
    std::string text;
    std::string_view rest = AsText(bytes);
    while (!rest.empty()) {
        const std::size_t run = std::min(rest.find_first_not_of("0123456789ABCDEFabcdef"), rest.size());
        if (run >= kShortestPdu) {
            text += StrPrintf("<PDU of %d digits>", run);
        } else {
            text += DumpAsText(AsBytes(rest.substr(0, std::max<std::size_t>(run, 1))));
        }
        rest.remove_prefix(std::max<std::size_t>(run, 1));
    }
    return text;
}

constexpr SerialProfile kProfile{.dump = DumpWithoutPdus};

int ValidityCode(int validity) {
    constexpr int kCodes[] = {0, 11, 143, 167, 173, 196};
    constexpr int kLongest = 255;
    if (validity < 0) return std::min(-validity, kLongest);
    if (validity < std::ssize(kCodes)) return kCodes[validity];
    return kLongest;
}

int NextId(int& counter) {
    counter = counter < 1 || counter == INT32_MAX ? 1 : counter + 1;
    return counter;
}

template <std::size_t Size>
void Copy(char (&field)[Size], std::string_view text, std::size_t most = Size - 1) {
    const std::size_t length = std::min({text.size(), most, Size - 1});
    text.copy(field, length);  // an empty view may have no data at all
    field[length] = '\0';
}

// The number after `from` in `text`, or -1.
int NumberAfter(std::string_view text, std::size_t from) {
    int number = 0;
    bool any = false;
    for (; from < text.size() && text[from] >= '0' && text[from] <= '9'; ++from) {
        number = number * 10 + (text[from] - '0');
        any = true;
    }
    return any ? number : -1;
}

}  // namespace

ModemLine::ModemLine(int index, std::string_view port, const SmsLineOptions& options,
                     const Callback<SmsDataUnitProc>& proc)
    : index_{index},
      log_{port},
      options_{options},
      initString_{options.initString},
      port_{log_, worker_.StopFd(), options.serial, kProfile},
      proc_{proc} {
    worker_.Start(
        log_, {"sms.com", kVersion}, [this] { RunPollLoop(worker_, *this); },
        [this] {
            port_.Close();
            state_ = kClosed;
        });
}

void ModemLine::SetOptions(const SmsLineOptions& options) {
    options_.Set(options);
    worker_.Wake();
}

int ModemLine::Send(std::string_view smsc, std::string_view number, std::string_view text, int validity) {
    std::unique_lock lock{mutex_};
    const auto free = std::ranges::find(sendQueue_, 0, &SmsMessage::id);
    if (free == sendQueue_.end()) {
        lock.unlock();
        _winseterrno(kEBUSY);
        return 0;
    }
    SmsMessage& message = *free = SmsMessage{.id = NextId(lastSendId_), .kind = 1};
    Copy(message.smsc, smsc);
    Copy(message.number, number);
    int longest = 0;
    message.dcs = SmsGetDCS(text, longest);
    message.validity = ValidityCode(validity);
    Copy(message.text, text, static_cast<std::size_t>(longest));
    const int id = message.id;
    const std::string to{message.number};
    lock.unlock();

    log_.Debug("SMS S%05d to \"%s\" added to send queue", id, to);
    worker_.Wake();
    return id;
}

int ModemLine::MessageStatus(int id) const {
    const std::scoped_lock lock{mutex_};
    return std::ranges::find(sendQueue_, id, &SmsMessage::id) != sendQueue_.end() ? 0 : 1;
}

int ModemLine::Read(int id, SmsMessage& message) {
    const std::scoped_lock lock{mutex_};
    auto found = receiveQueue_.end();
    for (auto slot = receiveQueue_.begin(); slot != receiveQueue_.end(); ++slot) {
        if (slot->id == 0) continue;
        if (id != 0 ? slot->id == id : found == receiveQueue_.end() || slot->id < found->id) found = slot;
    }
    if (found == receiveQueue_.end()) return 0;
    message = std::exchange(*found, SmsMessage{});
    return 1;
}

void ModemLine::ClearSendQueue() {
    const std::scoped_lock lock{mutex_};
    sendQueue_.fill({});
}

void ModemLine::ClearReceiveQueue() {
    const std::scoped_lock lock{mutex_};
    receiveQueue_.fill({});
}

void ModemLine::TakeNewOptions() {
    const std::optional<SmsLineOptions> changed = options_.TakeChange();
    if (!changed) return;
    initString_ = changed->initString;
    port_.SetOptions(changed->serial);
    if (port_.IsOpen()) {
        state_ = state_ | kNotReady;
    } else {
        attempted_ = false;
    }
}

void ModemLine::Open() {
    if (!port_.IsOpen()) {
        if (!port_.Open()) return;
        state_ = kNotReady;
    }
    if (state_ != kOnline) Initialize();
}

bool ModemLine::Initialize() {
    const int level = std::exchange(attempted_, true) ? kLogDebug : kLogRuntime;
    log_.Print(level, "Initializing modem, user init string \"%s\"", initString_);
    bool refused = false;
    const auto step = [&](std::string_view command, std::string_view saying, std::string_view failure,
                          std::string_view expected, bool required) -> bool {
        log_.Debug("%s, command \"%s\"", saying, command.substr(0, command.size() - 1));
        const Answer answer = Talk(command);
        if (!answer) return false;
        if (!port_.IsOpen()) return false;
        const bool understood =
            answer->find(kOk) != std::string::npos && (expected.empty() || answer->find(expected) != std::string::npos);
        if (understood) return true;
        log_.Print(required ? level : kLogWarning, "Unable to %s, modem answer \"%s\"", failure, Shown(*answer));
        refused = required;
        return !required;
    };
    bool done = initString_.empty() || Talk(initString_ + "\r").has_value();
    done = done && port_.IsOpen() && step("ATE0V1\r", "Disabling local echo", "disable local echo", {}, true) &&
           step("AT+CMGF=0\r", "Setting PDU message mode", "set PDU message mode", {}, true) &&
           step("AT^CURC=0\r", "Disabling unsolicited messages", "disable unsolicited messages", {}, false) &&
           step("AT+CPMS=\"SM\",\"SM\",\"SM\"\r", "Selecting \"SM\" message storage to be used",
                "select \"SM\" message storage to be used", "\r\n+CPMS: ", false);
    if (done) {
        attempted_ = false;
        state_ = kOnline;
        log_.Print(kLogRuntime, "Modem is online");
        return true;
    }
    if (refused) {
        log_.Print(level, "Unable to initialize modem. Device does not recognize the command");
    } else if (port_.IsOpen()) {
        log_.Print(level, "Unable to initialize modem. Error code %d. %s", GetSystemError(),
                   _winstrerr(GetSystemError()));
    }
    if (port_.IsOpen()) state_ = state_ | kNotReady;
    return false;
}

ModemLine::Answer ModemLine::Talk(std::string_view command) {
    const IoStatus written = port_.Write(AsBytes(command));
    if (written == IoStatus::Stopped) return std::nullopt;
    if (written != IoStatus::Ok) return std::string{};
    const IoResult read = port_.ReadAnswer(answer_);
    if (read.status == IoStatus::Stopped) return std::nullopt;
    if (!port_.IsOpen()) state_ = kClosed;
    return std::string{AsText(std::span{answer_}.first(read.Ok() ? read.count : 0))};
}

ModemLine::Answer ModemLine::Exchange(std::string_view command) {
    if (!port_.IsOpen()) {
        log_.Debug("Unable to write data. Port is not open");
        return std::string{};
    }
    if (state_ != kOnline) {
        log_.Debug("Unable to write data. Modem is not ready");
        return std::string{};
    }
    const Answer answer = Talk(command);
    if (answer && answer->empty() && port_.IsOpen()) {
        log_.Print(kLogError, "Modem is offline");
        state_ = kNotReady;
    }
    return answer;
}

bool ModemLine::RunPass() {
    if (!port_.IsOpen()) state_ = kClosed;
    for (;;) {
        if (!ListAndReceive() || !DeleteFirst()) return false;
        bool taken = false;
        if (!Submit(taken)) return false;
        if (!taken) return true;
    }
}

bool ModemLine::ListAndReceive() {
    listed_.clear();
    const Answer answer = Exchange("AT+CMGL=4\r");
    if (!answer) return false;
    Receive(*answer);
    return true;
}

void ModemLine::Receive(const std::string& answer) {
    for (std::size_t start = answer.find(kListingEntry);
         start != std::string::npos && listed_.size() < kSmsReceiveQueueSize;
         start = answer.find(kListingEntry, start + 1)) {
        const std::size_t headerEnd = answer.find('\n', start);
        if (headerEnd == std::string::npos) break;
        const std::size_t pduEnd = std::min(answer.find('\n', headerEnd + 1), answer.size());
        const std::string_view header{answer.data() + start, headerEnd - start};
        std::string_view pdu{answer.data() + headerEnd + 1, pduEnd - headerEnd - 1};
        if (!pdu.empty() && pdu.back() == '\r') pdu.remove_suffix(1);

        const int index = NumberAfter(header, kListingEntry.size() + 1);
        const std::size_t comma1 = header.find(',');
        const std::size_t comma2 = comma1 == std::string_view::npos ? comma1 : header.find(',', comma1 + 1);
        const std::size_t comma3 = comma2 == std::string_view::npos ? comma2 : header.find(',', comma2 + 1);
        if (comma3 == std::string_view::npos) continue;
        const int status = NumberAfter(header, comma1 + 1);
        if (status > kHighestListedStatus || pdu.size() > kLongestPdu) continue;
        Listed entry{.index = index, .message = {.status = status}};
        Copy(entry.message.number, header.substr(comma2 + 1, comma3 - comma2 - 1), kLongestAlpha);
        const int length = NumberAfter(header, comma3 + 1);
        if (SmsDecodePDU(pdu, entry.message) != length || length < 0) {
            log_.Rejected("SMS R%05d invalid PDU, skipped", index);
            continue;
        }
        entry.message.kind = -1;
        listed_.push_back(entry);
    }

    for (const Listed& entry : listed_) {
        if (entry.message.status != 0) continue;
        std::unique_lock lock{mutex_};
        auto slot = std::ranges::find(receiveQueue_, 0, &SmsMessage::id);
        if (slot == receiveQueue_.end()) slot = std::ranges::min_element(receiveQueue_, {}, &SmsMessage::id);
        *slot = entry.message;
        slot->id = NextId(lastReceiveId_);
        const int id = slot->id;
        lock.unlock();
        log_.Debug("SMS R%05d added to recv queue, modem index M%05d", id, entry.index);
        Report(id, kSmsReceived);
    }
}

bool ModemLine::DeleteFirst() {
    if (listed_.empty()) return true;
    const int index = listed_.front().index;
    const Answer answer = Exchange(StrPrintf("AT+CMGD=%d\r", index));
    if (!answer) return false;
    if (answer->find(kOk) != std::string::npos) {
        log_.Debug("SMS M%05d deleted from modem", index);
    } else {
        log_.Debug("Unable to delete SMS M%05d, modem answer \"%s\"", index, Shown(*answer));
    }
    return true;
}

bool ModemLine::Submit(bool& taken) {
    SmsMessage message;
    {
        const std::scoped_lock lock{mutex_};
        auto oldest = sendQueue_.end();
        for (auto slot = sendQueue_.begin(); slot != sendQueue_.end(); ++slot) {
            if (slot->id != 0 && (oldest == sendQueue_.end() || slot->id < oldest->id)) oldest = slot;
        }
        taken = oldest != sendQueue_.end();
        if (!taken) return true;
        message = std::exchange(*oldest, SmsMessage{});
    }
    const auto failed = [&](std::string_view answer) {
        log_.Print(kLogError, "Unable to send SMS S%05d to \"%s\" text \"%s\", modem answer \"%s\"", message.id,
                   std::string{message.number}, SmsHidePassword(message.text), Shown(answer));
        Report(message.id, kSmsNotSent);
        return true;
    };
    std::string pdu;
    const int length = SmsEncodePDU(pdu, message);
    const Answer prompt = Exchange(StrPrintf("AT+CMGS=%d\r", length));
    if (!prompt) return false;
    if (prompt->find(kPrompt) == std::string::npos) return failed(*prompt);
    const Answer confirmed = Exchange(pdu + kEndOfPdu);
    if (!confirmed) return false;
    if (confirmed->find(kOk) == std::string::npos) return failed(*confirmed);
    log_.Debug("SMS S%05d to \"%s\" was sent successfully", message.id, std::string{message.number});
    Report(message.id, kSmsSent);
    return true;
}

void ModemLine::Report(int id, int code) const {
    if (const auto proc = proc_.Get()) proc(index_, id, code);
}

}  // namespace velmora::sms
