// What a modem lists and an abonent writes: the input is decoded as the hexadecimal text of a DELIVER, and read as a
// message text token by token, with each kind of token scanner.
#include <cstdlib>
#include <cstring>

#include "core/log/log.h"
#include "drivers/field/sms/sms.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LogSetLevel(0);
    const std::string_view input{reinterpret_cast<const char*>(data), size};
    SmsMessage message;
    SmsDecodePDU(input, message);
    if (strnlen(message.text, sizeof message.text) == sizeof message.text) std::abort();

    std::string_view rest = input;
    int integer = 0;
    double number = 0;
    std::string text;
    while (const std::optional<std::string_view> token = SmsScanMessage(rest)) {
        SmsScanMarker(*token, integer);
        SmsScanValue(*token, integer, number);
        SmsScanWrite(*token, integer, number);
        SmsScanDate(*token, integer, number);
        SmsScanQuery(*token, integer);
        SmsScanPassword(*token, text);
    }
    if (SmsHidePassword(input).find("P:") != std::string::npos && input.find("P:") == std::string_view::npos)
        std::abort();
    std::array<char, 170> joined{};
    SmsCatMessage(joined, input.substr(0, 200));
    SmsQuoteParam(joined, input.substr(0, 100));
    return 0;
}
