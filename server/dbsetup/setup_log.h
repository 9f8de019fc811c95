// Where dbsetup tells of its outcomes: the system log, a log file of the run in the temporary folder and, on request,
// standard error. Any thread may write.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/os/descriptor.h"
#include "platform/os/system_log.h"

namespace velmora {

enum class SetupEvent : std::uint32_t {
    ServerInstalled = 102,
    ClientInstalled = 104,
    AccountReady = 106,
    ParametersReady = 108,
    Restarted = 110,
    AlreadyInstalled = 0x80000065,
    TimedOut = 0xC0000064,
    ServerFailed = 0xC0000067,
    ClientFailed = 0xC0000069,
    AccountFailed = 0xC000006B,
    ParametersFailed = 0xC000006D,
    RestartFailed = 0xC000006F,
};

class SetupLog {
public:
    SetupLog(std::string product, bool showMessages);

    void Write(SetupEvent event, std::string_view text) const;
    // What the user should do about a failure.
    void Advise(std::string_view text) const;

private:
    const std::string product_;
    const bool showMessages_;
    const Descriptor file_;
};

}  // namespace velmora
