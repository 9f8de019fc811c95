// The SMS driver: a GSM modem in PDU mode on a serial line. A thread per line lists the card, moves unread messages
// into a receive queue, deletes them from the card and sends what callers queued. The library also codes PDUs and the
// tokens of the message texts that the SMS tasks exchange. Any thread may call; a failure gives -1 and EINVAL.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "drivers/common/log_exports.h"
#include "drivers/common/serial_options.h"

namespace velmora {

struct SmsLineOptions {
    SerialLineOptions serial;
    std::string initString;  // sent before the fixed initialisation, when not empty; at most 127 characters
};

struct SmsLineAddress {
    std::string name;
    SmsLineOptions options;
};

// A message as it is queued and received; texts are CP1251 and NUL-terminated.
struct [[gnu::packed]] SmsMessage {
    std::int32_t id = 0;        // from 1; 0 in a free slot
    std::int32_t status = 0;    // the modem's: 0 unread
    std::int32_t kind = 0;      // 1 outgoing, -1 received; the first octet of a decoded PDU
    char smsc[32] = {};         // service centre, empty for the card's own
    char sender[32] = {};       // "+" for an international number, else a blank, then the digits
    char number[32] = {};       // destination; of a received message, what the modem's listing showed
    double timestamp = 0;       // of the service centre, days since 1899-12-30
    std::int32_t dcs = 0;       // 0 GSM 7-bit, 4 8-bit, 8 UCS-2
    std::int32_t validity = 0;  // relative validity code, 0 for none
    char text[164] = {};
};
static_assert(sizeof(SmsMessage) == 288);

// What SmsSetDataUnitProc reports of a message.
inline constexpr int kSmsSent = 1;
inline constexpr int kSmsNotSent = 4;
inline constexpr int kSmsReceived = 5;
inline constexpr int kSmsSendQueueSize = 40;
inline constexpr int kSmsReceiveQueueSize = 100;

// Called on a line's thread, without its lock, with the line, the message's id and what happened to it.
using SmsDataUnitProc = int (*)(int line, int id, int code, void* user);

// Lines. The type must be 1. A port in use gives its index with EEXIST; with 256 lines the code is ENOMEM.
VELMORA_API int SmsCreateLine(int owner, int type, std::string_view port, const SmsLineOptions& options);
VELMORA_API int SmsDeleteLine(int line);
VELMORA_API int SmsCheckLineOptions(std::string_view name, SmsLineOptions& options);
VELMORA_API int SmsSetLineOptions(int line, const SmsLineOptions& options);
// 1 while the thread runs and the modem is initialised, else 0.
VELMORA_API int SmsGetLineState(int line);
VELMORA_API std::optional<SmsLineAddress> SmsGetLineAddr(int line);

// Queues a message and returns its id; 0 with EBUSY when all 40 slots are taken. `validity` 1..5 is an hour, 12
// hours, a day, a week or four weeks; another positive value the longest; a negative one that code itself.
VELMORA_API int SmsSendMessage(int line, std::string_view smsc, std::string_view number, std::string_view text,
                               int validity);
// 0 while the message waits in the send queue, else 1.
VELMORA_API int SmsGetMessageStatus(int line, int id);
// 1 after taking the message with this id, or the oldest for 0, out of the receive queue; 0 when there is none.
VELMORA_API int SmsReadMessage(int line, int id, SmsMessage& message);
VELMORA_API int SmsClearSendQueue(int line);
VELMORA_API int SmsClearRecvQueue(int line);
// One procedure for all lines of the library; install it before creating lines.
VELMORA_API SmsDataUnitProc SmsSetDataUnitProc(SmsDataUnitProc procedure, void* user);

// PDUs. The coding of a text: 8 (UCS-2, at most 70) with a byte of 0x80 or above, else 0 (GSM 7-bit, at most 160).
VELMORA_API int SmsGetDCS(std::string_view text, int& maxLength);
// The SMS-SUBMIT of the message in hexadecimal; gives the octets after the service-centre part.
VELMORA_API int SmsEncodePDU(std::string& pdu, const SmsMessage& message);
// An SMS-DELIVER; gives the octets after the service-centre part, or -1 when a field is missing or out of bounds.
VELMORA_API int SmsDecodePDU(std::string_view pdu, SmsMessage& message);

// Tokens of a message text: a letter, a colon and fields; a field with a blank, colon or double quote is quoted.
// The print functions give the length written, or -1 when it did not fit; they always end `out` with a NUL.
VELMORA_API int SmsQuoteParam(std::span<char> out, std::string_view text);
VELMORA_API int SmsDequoteParam(std::span<char> out, std::string_view text);
VELMORA_API int SmsPrintMarker(std::span<char> out, int version);
VELMORA_API int SmsPrintValue(std::span<char> out, int parameter, double value);
VELMORA_API int SmsPrintWrite(std::span<char> out, int parameter, double value);
VELMORA_API int SmsPrintDate(std::span<char> out, int step, double dateTime);
VELMORA_API int SmsPrintPassword(std::span<char> out, std::string_view password);
VELMORA_API int SmsPrintQuery(std::span<char> out, int number);
// Appends the token after a blank; 0 for an empty token, -1 (the message unchanged) when it would be too long.
VELMORA_API int SmsCatMessage(std::span<char> message, std::string_view token);
// The next token of `rest`, which moves past it; nothing at the end.
VELMORA_API std::optional<std::string_view> SmsScanMessage(std::string_view& rest);
// These give the token's integer, or -1 when it is not a token of their kind.
VELMORA_API int SmsScanMarker(std::string_view token, int& version);
VELMORA_API int SmsScanValue(std::string_view token, int& parameter, double& value);
VELMORA_API int SmsScanWrite(std::string_view token, int& parameter, double& value);
VELMORA_API int SmsScanDate(std::string_view token, int& step, double& dateTime);
VELMORA_API int SmsScanQuery(std::string_view token, int& number);
// 0 with the password, dequoted; -1 when it is no password token.
VELMORA_API int SmsScanPassword(std::string_view token, std::string& password);
// The text as a journal may show it: a password token reads P:***.
VELMORA_API std::string SmsHidePassword(std::string_view text);

// SmsSetLogLevel, SmsGetLogLevel, SmsSetLogProc and SmsSetLogContext.
VELMORA_DECLARE_LOG_EXPORTS(Sms);

}  // namespace velmora
