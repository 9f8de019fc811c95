#include "core/log/console_device.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <bit>
#include <cstdio>

#include "core/text/printf.h"
#include "platform/os/cp1251.h"
#include "platform/os/last_error.h"

namespace velmora {
namespace {

constexpr std::size_t kMaxTextLength = 4095;

// For a scope the terminal hands over each key at once, unechoed, and Ctrl+C is a key like any other.
class SingleKeyMode {
public:
    SingleKeyMode() : isTerminal_{tcgetattr(STDIN_FILENO, &saved_) == 0} {
        if (!isTerminal_) return;
        termios keys = saved_;
        keys.c_lflag &= ~(ICANON | ECHO | ISIG);
        keys.c_cc[VMIN] = 1;
        keys.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &keys);
    }
    ~SingleKeyMode() {
        if (isTerminal_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
    SingleKeyMode(const SingleKeyMode&) = delete;
    SingleKeyMode& operator=(const SingleKeyMode&) = delete;

private:
    termios saved_{};
    bool isTerminal_;
};

bool AppendInputByte(std::string& bytes) {
    char byte = 0;
    if (::read(STDIN_FILENO, &byte, 1) != 1) return false;
    bytes += byte;
    return true;
}

// Flushed at once: behind a pipe or a service manager, a buffered message would come late or be lost in a crash.
void Show(std::string_view text) {
    const std::string utf8 = ToUtf8(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

int ConsoleDevice::Print(const LogMessage& message) {
    const std::string_view text = message.text.substr(0, kMaxTextLength);
    if (message.format == LogFormat::Full) {
        Show(StrPrintf("%s %2d %12s %s", LogTimeText(message), message.level, message.task, text));
    } else if (message.format == LogFormat::TimeAndText) {
        Show(StrPrintf("%s - %s", LogTimeText(message), text));
    } else {
        Show(text);
    }
    return 1;
}

int ConsoleDevice::KeyPressed() {
    const SingleKeyMode mode;
    int waiting = 0;
    return ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 && waiting > 0 ? 1 : 0;
}

int ConsoleDevice::GetChar() {
    const SingleKeyMode mode;
    std::string utf8;
    if (!AppendInputByte(utf8)) return -1;
    const std::size_t length = std::countl_one(static_cast<unsigned char>(utf8.front()));
    while (utf8.size() < length) {
        if (!AppendInputByte(utf8)) return -1;
    }
    return static_cast<unsigned char>(FromUtf8(utf8).front());
}

int ConsoleDevice::PutChar(int character) {
    Show(std::string(1, static_cast<char>(character)));
    return character;
}

int ConsoleDevice::Flush() {
    return std::fflush(stdout) == 0 ? 0 : FailWithErrno();
}

}  // namespace velmora
