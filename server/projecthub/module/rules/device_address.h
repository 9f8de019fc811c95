// A device's text address as a number between a prefix and a suffix, so that it can be counted on:
// COM1 is followed by COM2, and 10.0.0.9:502 by 10.0.0.10:502.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

struct DeviceAddress {
    std::string prefix{};  // with the number's leading zeros
    std::int64_t number = 0;
    std::string suffix{};

    bool operator==(const DeviceAddress&) const = default;
};

// A text that ends in no digits has the default number.
DeviceAddress SplitAddress(std::string text, std::int32_t defaultNumber);
// The prefix is cut so that the whole fits `size` characters.
std::string ComposeAddress(const DeviceAddress& address, std::size_t size);

}  // namespace velmora
