#include "tools/probes/frame/console.h"

#include <unistd.h>

#include <cstdio>

#include "core/console/prompts.h"
#include "platform/os/cp1251.h"
#include "platform/os/stop_signals.h"

namespace velmora::probe {
namespace {

constexpr char kCtrlC = 3;
constexpr char kEscape = 27;

// False when the deadline passes first.
bool WaitForInput(Deadline deadline) {
    const IoStatus status = WaitFor(STDIN_FILENO, {deadline, WatchStopSignals()});
    if (status != IoStatus::Ok && status != IoStatus::Timeout) throw ProbeAborted{};
    return status == IoStatus::Ok;
}

// The end of input must not pass for an empty answer, or a cut-off script would write defaults to a device.
template <class Scan>
auto Prompt(std::string_view question, Scan scan) {
    Print("Enter %s: ", question);
    WaitForInput(kForever);
    int status = kScanOk;
    auto answer = scan(&status);
    if (status == kScanEnd) throw ProbeAborted{};
    return answer;
}

template <class Scan>
auto Prompt(std::string_view what, std::string_view offered, Scan scan) {
    return Prompt(StrPrintf("%s [%s]", what, offered), scan);
}

}  // namespace

void Write(std::string_view text) {
    const std::string converted = ToUtf8(text);
    std::fwrite(converted.data(), 1, converted.size(), stdout);
    std::fflush(stdout);
}

Keyboard::Keyboard() {
    termios settings{};
    if (tcgetattr(STDIN_FILENO, &settings) != 0) return;
    saved_ = settings;
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &settings);
}

Keyboard::~Keyboard() {
    if (saved_) tcsetattr(STDIN_FILENO, TCSANOW, &*saved_);
}

char Keyboard::ReadKey() const {
    const char key = NextKey(kForever).value_or(kCtrlC);
    Print("%c\n", key < ' ' ? ' ' : key);
    if (key == kCtrlC) throw ProbeAborted{};
    return key;
}

bool Keyboard::EscapePressed(Deadline deadline) const {
    while (const std::optional<char> key = NextKey(deadline)) {
        if (key == kCtrlC) throw ProbeAborted{};
        if (key == kEscape) return true;
    }
    return false;
}

std::optional<char> Keyboard::NextKey(Deadline deadline) const {
    if (!WaitForInput(deadline)) return std::nullopt;
    char key = 0;
    if (read(STDIN_FILENO, &key, 1) != 1) return kCtrlC;
    // A function key is ESC followed by characters that must not be taken for commands.
    if (key == kEscape && saved_) tcflush(STDIN_FILENO, TCIFLUSH);
    return key;
}

std::int32_t Ask(std::string_view what, std::int32_t offered) {
    return Prompt(what, std::to_string(offered), [&](int* status) { return scan_int32(offered, status); });
}

std::int8_t Ask(std::string_view what, std::int8_t offered) {
    return Prompt(what, std::to_string(offered), [&](int* status) { return scan_int8(offered, status); });
}

char Ask(std::string_view what, char offered) {
    return Prompt(what, {&offered, 1}, [&](int* status) { return scan_alpha(offered, status); });
}

std::string AskText(std::string_view what, std::string_view offered, int size) {
    return Prompt(what, offered, [&](int* status) { return scan_str(size, offered, status); });
}

std::int32_t AskPlain(std::string_view what, std::int32_t empty) {
    return Prompt(what, [&](int* status) { return scan_int32(empty, status); });
}

std::string AskPlainText(std::string_view what, int size) {
    return Prompt(what, [&](int* status) { return scan_str(size, {}, status); });
}

std::string AskHidden(std::string_view what, std::string_view kept, int size) {
    return Prompt(what, [&](int* status) { return scan_str(size, kept, status); });
}

double AskReal(std::string_view what, std::string_view zero) {
    const std::string question = zero.empty() ? std::string{what} : StrPrintf("%s [%s]", what, zero);
    return Prompt(question, [](int* status) { return scan_double(0, status); });
}

}  // namespace velmora::probe
