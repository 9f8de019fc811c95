// What a client of the configuration service talks through, and how its failures travel.
// The exceptions are for the client's own code to catch: a runtime process lets none of them out.
#pragma once

#include <stdexcept>
#include <string>

#include "core/text/printf.h"
#include "platform/os/bytes.h"

namespace velmora {

// The exchange with this server is over. The texts are CP1251 and have no line end.
class ConfError : public std::runtime_error {
public:
    explicit ConfError(const std::string& text, std::string consequence = {})
        : runtime_error{text}, consequence_{std::move(consequence)} {}

    // A second message, which says what the failure prevented; often empty.
    const std::string& Consequence() const { return consequence_; }

private:
    std::string consequence_;
};

// The client was asked to stop while it waited.
struct ConfStopped : std::exception {};

template <class... Args>
[[noreturn]] void ThrowConfError(PrintfFormat<Args...> format, const Args&... args) {
    throw ConfError{StrPrintf(format, args...)};
}

// Both calls move all the bytes or throw.
class ConfChannel {
public:
    virtual ~ConfChannel() = default;

    virtual void Send(ByteView request) = 0;
    virtual void Receive(std::span<std::byte> piece) = 0;
};

// The level 12 line of one step of the client: "QUERY: event QUERY in state GETTZ".
void TraceConfStep(std::string_view machine, std::string_view event, std::string_view state);

}  // namespace velmora
