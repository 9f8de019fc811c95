// What both SMS tasks make of a free text that an abonent sends: the value that a configured text gives, if any.
#pragma once

#include <cstring>
#include <optional>
#include <string_view>

#include "drivers/field/sms/sms.h"

namespace velmora::sms {

// Without `takesNumber` the message must equal the text, in any letter case, and gives 1. With it the message must
// contain the text, in any case, followed by a number that ends the message, a line or a word.
std::optional<double> MatchTextCommand(std::string_view message, std::string_view text, bool takesNumber);

// Who sent a received message, and what it says.
struct Received {
    std::string_view sender;
    std::string_view text;
};
inline Received ContentsOf(const SmsMessage& message) {
    return {{message.sender, ::strnlen(message.sender, sizeof message.sender)},
            {message.text, ::strnlen(message.text, sizeof message.text)}};
}

// The abonent of the sender's number (the last, should two have it), or null: the number must match exactly.
template <class Abonents>
auto* SenderOf(Abonents& abonents, std::string_view sender) {
    typename Abonents::value_type* from = nullptr;
    for (auto& abonent : abonents) {
        if (abonent.number == sender) from = &abonent;
    }
    return from;
}

}  // namespace velmora::sms
