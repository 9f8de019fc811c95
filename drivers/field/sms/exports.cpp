#include "drivers/common/line_table.h"
#include "drivers/field/sms/modem_line.h"

namespace velmora {

using namespace sms;

namespace {

constexpr int kModemLine = 1;
constexpr std::size_t kLongestInitString = 127;
constexpr SerialLineOptions kDefaults{.baudRate = 19200,
                                      .dataBits = 8,
                                      .parity = 'N',
                                      .stopBits = 1,
                                      .firstByteTimeout = 1000,
                                      .lastByteTimeout = 3000,
                                      .scanDelay = 1000};

LineTable<ModemLine> lines;
Callback<SmsDataUnitProc> dataUnitProc;

template <class Action>
int WithLine(int line, Action action) {
    return lines.With(line, action);
}

}  // namespace

int SmsCreateLine(int /*owner*/, int type, std::string_view port, const SmsLineOptions& options) {
    if (type != kModemLine || port.empty()) return Fail(kEINVAL);
    port = CutLineName(port);
    SmsLineOptions kept = options;
    kept.initString.resize(std::min(kept.initString.size(), kLongestInitString));
    return lines.Create([&](const ModemLine& line) { return line.Name() == port; },
                        [&](int index) { return std::make_shared<ModemLine>(index, port, kept, dataUnitProc); });
}

int SmsDeleteLine(int line) {
    return lines.Delete(line);
}

int SmsCheckLineOptions(std::string_view /*name*/, SmsLineOptions& options) {
    FillPortDefaults(options.serial, kDefaults);
    constexpr std::int32_t kShortestScanDelay = 10;
    if (options.serial.scanDelay < kShortestScanDelay) options.serial.scanDelay = kDefaults.scanDelay;
    return 0;
}

int SmsSetLineOptions(int line, const SmsLineOptions& options) {
    return WithLine(line, [&](ModemLine& found) { found.SetOptions(options); });
}

int SmsGetLineState(int line) {
    return WithLine(line, [](ModemLine& found) { return found.State(); });
}

std::optional<SmsLineAddress> SmsGetLineAddr(int line) {
    std::optional<SmsLineAddress> address;
    WithLine(line, [&](ModemLine& found) { address = {.name = found.Name(), .options = found.Options()}; });
    return address;
}

int SmsSendMessage(int line, std::string_view smsc, std::string_view number, std::string_view text, int validity) {
    return WithLine(line, [&](ModemLine& found) { return found.Send(smsc, number, text, validity); });
}

int SmsGetMessageStatus(int line, int id) {
    if (id < 1) return Fail(kEINVAL);
    return WithLine(line, [&](ModemLine& found) { return found.MessageStatus(id); });
}

int SmsReadMessage(int line, int id, SmsMessage& message) {
    if (id < 0) return Fail(kEINVAL);
    return WithLine(line, [&](ModemLine& found) { return found.Read(id, message); });
}

int SmsClearSendQueue(int line) {
    return WithLine(line, [](ModemLine& found) { found.ClearSendQueue(); });
}

int SmsClearRecvQueue(int line) {
    return WithLine(line, [](ModemLine& found) { found.ClearReceiveQueue(); });
}

SmsDataUnitProc SmsSetDataUnitProc(SmsDataUnitProc procedure, void* user) {
    return dataUnitProc.Set(procedure, user);
}

VELMORA_DEFINE_LOG_EXPORTS(Sms)

}  // namespace velmora
