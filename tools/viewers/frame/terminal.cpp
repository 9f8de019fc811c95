#include "tools/viewers/frame/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "core/text/options.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr int kDefaultWidth = 80;

// The C library buffers by lines for a terminal and by blocks for anything else.
class StandardOutput : public LogDevice {
public:
    StandardOutput() : LogDevice{LogDeviceType::Console} {}

    int Print(const LogMessage& message) override {
        if (error_ == 0) {
            const std::string utf8 = ToUtf8(message.text);
            if (std::fwrite(utf8.data(), 1, utf8.size(), stdout) != utf8.size()) error_ = errno;
        }
        return Result();
    }

    int Flush() override {
        if (error_ == 0 && std::fflush(stdout) != 0) error_ = errno;
        if (error_ == 0 && ReaderHasGone()) error_ = EPIPE;
        return Result();
    }

    // A reader that has seen enough is no loss; a full disk is.
    bool LostText() const { return error_ != 0 && error_ != EPIPE; }

private:
    // A tool that waits for news may have nothing to write, and so would never learn of it from a write.
    static bool ReaderHasGone() {
        pollfd output{.fd = STDOUT_FILENO};
        return ::poll(&output, 1, 0) > 0;
    }

    int Result() const { return error_ == 0 ? 0 : -1; }

    int error_ = 0;
};

}  // namespace

int RunInTerminal(ToolMain main, int argc, const char* const* argv) {
    const auto output = std::make_shared<StandardOutput>();
    LogInit(kLogRuntime, LogFormat::TextOnly);
    LogReplaceDevice(LogTarget::Primary, output, nullptr);
    const int exitCode = RunTool(main, OptGetArgv(argc, argv));
    output->Flush();
    LogDone();
    return output->LostText() ? EXIT_FAILURE : exitCode;
}

int TerminalWidth() {
    winsize size{};
    return ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : kDefaultWidth;
}

}  // namespace velmora
