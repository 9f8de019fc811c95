#include "server/projecthub/module/rules/device_address.h"

#include <algorithm>

#include "platform/base/strings.h"

namespace velmora {
namespace {

constexpr std::size_t kMaxDigits = 9;

// Takes the number off the end of the text, and leaves its leading zeros there.
std::int32_t SplitTrailingNumber(std::string& text, std::int32_t defaultNumber) {
    std::size_t digits = 0;
    while (digits < std::min(kMaxDigits, text.size()) && IsAsciiDigit(text[text.size() - 1 - digits])) ++digits;
    if (digits == 0) return defaultNumber;
    const std::int32_t number = std::stoi(text.substr(text.size() - digits));
    text.resize(text.size() - std::to_string(number).size());
    return number;
}

}  // namespace

DeviceAddress SplitAddress(std::string text, std::int32_t defaultNumber) {
    DeviceAddress address{.number = SplitTrailingNumber(text, defaultNumber)};
    if (text.size() > 1 && text.ends_with(':')) {
        text.pop_back();
        address.suffix = ':' + std::to_string(address.number);
        address.number = SplitTrailingNumber(text, defaultNumber);
    }
    address.prefix = std::move(text);
    return address;
}

std::string ComposeAddress(const DeviceAddress& address, std::size_t size) {
    const std::string tail = std::to_string(address.number) + address.suffix;
    return address.prefix.substr(0, size - std::min(size, tail.size())) + tail;
}

}  // namespace velmora
