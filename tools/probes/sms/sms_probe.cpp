// smsprobe: one GSM modem of the SMS driver: messages written one by one or in bursts, received messages read, and
// every event of the driver's queues shown as it happens.
#include <cstring>

#include "core/console/prompts.h"
#include "core/format/formats.h"
#include "drivers/field/sms/sms.h"
#include "tools/probes/frame/line.h"

namespace velmora::probe {
namespace {

constexpr int kLongestNumber = 63;
constexpr int kLongestText = 163;
constexpr int kLongestAnswer = 1024;  // what is typed beyond a field's room is cut off, not taken as an empty answer
constexpr SerialLineOptions kStart{.baudRate = 19200,
                                   .dataBits = 8,
                                   .parity = 'N',
                                   .stopBits = 1,
                                   .firstByteTimeout = 1000,
                                   .lastByteTimeout = 3000,
                                   .scanDelay = 1000};

// On the driver's thread, while the dialogue may wait at a prompt.
int ShowEvent(int /*line*/, int id, int code, void* /*user*/) {
    switch (code) {
        case 0: Print("SMS S%05d was added to the send queue\n", id); break;
        case kSmsSent: Print("SMS S%05d was sent successfully\n", id); break;
        case kSmsNotSent: Print("SMS S%05d was not sent due to the error\n", id); break;
        case kSmsReceived: Print("SMS R%05d was received\n", id); break;
        default: Print("SMS X%05d unknown status %d\n", id, code);
    }
    return 0;
}

class SmsProbe {
public:
    void Run() {
        SmsSetDataUnitProc(ShowEvent, nullptr);
        PrintStartMenu();
        options_.serial = kStart;
        const std::string port = AskSerialLine(options_.serial);
        Line line{SmsCreateLine(kProbeOwner, 1, port, options_), port, SmsDeleteLine};
        Print("Line %s opened\n", port);
        line_ = line.Handle();
        line.Run(
            {.changeOptions = [this] { ChangeFormat(); },
             .changeTimeouts = [this] { ChangeTimeouts(); },
             .commands =
                 {
                     {'c', "Set SMS service centre", [this] { smsc_ = AskText("service centre address", smsc_, 64); }},
                     {'v', "Set SMS validity period",
                      [this] { validity_ = Ask("validity period (0/1/2/3/4/5/6)", 0); }},
                     {'w', "Write new SMS", [this] { Write(1); }},
                     {'W', {}, [this] { Write(Ask("Message count (1..40)", 1)); }},
                     {'r', "Read incoming SMS", [this] { Read(); }},
                 }});
        SmsSetDataUnitProc(nullptr, nullptr);
    }

private:
    void ChangeFormat() {
        AskSerialFormat(options_.serial, kStart);
        SmsSetLineOptions(line_, options_);
    }

    void ChangeTimeouts() {
        options_.serial.firstByteTimeout = Ask("COM first byte timeout", kStart.firstByteTimeout);
        options_.serial.lastByteTimeout = Ask("COM last byte timeout", kStart.lastByteTimeout);
        options_.serial.scanDelay = Ask("COM scan delay", kStart.scanDelay);
        SmsSetLineOptions(line_, options_);
    }

    void Write(int count) const {
        const std::string number = AskPlain("Send to: ", kLongestNumber);
        const std::string text = AskPlain("Text: ", kLongestText);
        for (int i = 0; i < count; ++i) {
            const int id = SmsSendMessage(line_, smsc_, number, text, validity_);
            if (id < 0) AbortCommand("Unable to send SMS. Error code %d\n", _wingeterrno());
            if (id == 0) AbortCommand("Unable to send more SMS. Send queue is full\n");
            Print("Sending SMS S%05d, please wait...\n", id);
        }
    }

    // A prompt of this probe's own wording, without an offer.
    static std::string AskPlain(std::string_view prompt, int longest) {
        probe::Write(prompt);
        int status = kScanOk;
        const std::string answer = scan_str(kLongestAnswer, {}, &status);
        if (status == kScanEnd) throw ProbeAborted{};
        return answer.substr(0, static_cast<std::size_t>(longest));
    }

    void Read() const {
        SmsMessage message;
        if (SmsReadMessage(line_, 0, message) < 1) AbortCommand("No more messages\n");
        Print("Message: R%05d\n", message.id);
        Print("From:    %s\n", std::string{message.sender});
        Print("Sent:    %s\n", DtDateTimeToStr(message.timestamp));
        Print("Text:    %s\n", std::string{message.text, ::strnlen(message.text, kLongestText)});
    }

    SmsLineOptions options_;
    std::string smsc_;
    int validity_ = 0;
    int line_ = -1;
};

}  // namespace
}  // namespace velmora::probe

int main() {
    using namespace velmora;
    return probe::RunProbe({SmsSetLogProc}, [] { probe::SmsProbe{}.Run(); });
}
