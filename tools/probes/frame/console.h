// The console of a probe: printing, single keys and prompts. It works from a terminal or a pipe.
// Only Print may be called from a driver's thread.
#pragma once

#include <termios.h>

#include <optional>
#include <string>

#include "core/errors/errors.h"
#include "core/text/printf.h"
#include "platform/os/wait.h"

namespace velmora::probe {

// Thrown by Ctrl-C, a stop signal, the end of input, or a line that will not open. The probe ends with exit code 1.
struct ProbeAborted {};
// Thrown once a command has said why it cannot go on. The probe asks for the next one.
struct CommandAborted {};

// The text is CP1251.
void Write(std::string_view text);

template <class... Args>
void Print(PrintfFormat<Args...> format, const Args&... args) {
    Write(StrPrintf(format, args...));
}

template <class... Args>
[[noreturn]] void AbortCommand(PrintfFormat<Args...> format, const Args&... args) {
    Print(format, args...);
    throw CommandAborted{};
}

// Passes on a driver's result; a negative one ends the command with `message`, whose %d is the error code.
inline int Checked(int result, PrintfFormat<int> message) {
    if (result < 0) AbortCommand(message, _wingeterrno());
    return result;
}

// While one exists, the terminal hands over keys one by one and does not echo them.
class Keyboard {
public:
    Keyboard();
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // Waits for a key and echoes it on a line of its own.
    char ReadKey() const;
    // Waits until the deadline for ESC, and drops other keys.
    bool EscapePressed(Deadline deadline) const;
    // A key that comes before the deadline, without echo.
    std::optional<char> PollKey(Deadline deadline) const { return NextKey(deadline); }

private:
    std::optional<char> NextKey(Deadline deadline) const;

    std::optional<termios> saved_;
};

// "Enter <what> [<offered>]: ". An empty or malformed answer takes what is offered.
std::int32_t Ask(std::string_view what, std::int32_t offered);
std::int8_t Ask(std::string_view what, std::int8_t offered);
char Ask(std::string_view what, char offered);
std::string AskText(std::string_view what, std::string_view offered, int size = 64);
// "Enter <what>: ", with nothing on offer; an empty or malformed answer takes `empty`.
std::int32_t AskPlain(std::string_view what, std::int32_t empty);
std::string AskPlainText(std::string_view what, int size = 64);
// "Enter <what>: " without showing `kept`, which an empty answer keeps: for a password.
std::string AskHidden(std::string_view what, std::string_view kept, int size = 64);
// Offers 0, written as `zero`; an empty text shows no offer.
double AskReal(std::string_view what, std::string_view zero);

}  // namespace velmora::probe
