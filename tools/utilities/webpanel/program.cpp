#include "tools/utilities/webpanel/program.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>

#include "core/files/files.h"
#include "core/log/log.h"
#include "core/shm/app_instance.h"
#include "core/text/ini.h"
#include "core/text/options.h"
#include "tools/utilities/webpanel/console.h"

namespace velmora::webpanel {
namespace {

constexpr std::string_view kUsage =
    "Velmora-4 Web Console.\n"
    "Version 4.0.27.24\n"
    "\n"
    "Usage: webpanel [-T name] [-D dir] [-P port] [-H address]\n"
    "                  [-K] [-d] [-g level]\n"
    "Options:\n"
    "  -T name    Set device platform. Default Linux x86-64\n"
    "  -D dir     Set directory with device specific pages.\n"
    "  -P port    Set TCP/IP port. Default 80.\n"
    "  -H address Set listening address. Default 0.0.0.0\n"
    "  -K         Kill running daemon (Linux only).\n"
    "  -d         Disable daemon mode (Linux only).\n"
    "  -g level   Set initial log level. Default 6.\n";

std::optional<int> Number(std::string_view word, int least) {
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc{} || end != word.data() + word.size() || value < least) return std::nullopt;
    return value;
}

// 0 to go on, else the exit code plus one.
int ReadOptions(std::span<const std::string> words, WebPanelState& state, int& level) {
    OptState scan;
    for (int letter; (letter = OptGet(words, "g:T:H:P:D:dK", scan)) != kOptEnd;) {
        const std::string& argument = scan.argument;
        switch (letter) {
            case 'T': state.platform = argument.substr(0, 279); break;
            case 'D': state.pagesDir = argument.substr(0, 279); break;
            case 'H': state.host = argument.substr(0, 63); break;
            case 'K': state.flags |= 2; break;
            case 'd': state.flags &= ~1; break;
            case 'P':
            case 'g': {
                const std::optional<int> value = Number(argument, letter == 'P' ? 1 : 0);
                if (!value) {
                    LogPrintf(kLogFatal, "Invalid argument \"%s\" for option \"%c\".\n", argument, letter);
                    return 2;
                }
                (letter == 'P' ? state.options.port : level) = *value;
                break;
            }
            default:
                if (scan.option == '?') {
                    LogPrint(kLogUsage, kUsage);
                    return 1;
                }
                LogPrintf(kLogFatal, "Unknown option \"%c\".\n", scan.option);
                return 2;
        }
    }
    return 0;
}

void ReadSettings(WebPanelState& state) {
    const std::optional<std::string> text = SysReadTextFile(state.settingsFile);
    if (!text) return;
    state.host = IniReadString(*text, "Server", "Host", state.host).substr(0, 63);
    state.options.port = IniReadInteger(*text, "Server", "Port", state.options.port);
    state.platform = IniReadString(*text, "Device", "Platform", state.platform).substr(0, 279);
    state.pagesDir = IniReadString(*text, "Device", "Directory", state.pagesDir).substr(0, 279);
    LoginLimits limits = state.logons.Limits();
    limits.lockFailures = std::max(0, IniReadInteger(*text, "Logon", "LockFailures", limits.lockFailures));
    limits.lockTime = std::chrono::minutes{
        std::max(1, IniReadInteger(*text, "Logon", "LockMinutes", static_cast<int>(limits.lockTime.count())))};
    state.logons.SetLimits(limits);
}

}  // namespace

int WebPanelMain(std::span<const std::string> words, int stop) {
    LogInit(kLogRuntime, LogFormat::TextOnly);
    const auto usageOnly = [](int level, std::string_view text) {
        if (level == kLogUsage || level == kLogFatal) std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    };
    LogSetDevice(LogDeviceType::TextCallback, LogTextCallback{usageOnly});

    auto state = std::make_unique<WebPanelState>();
    SetDefaultFolders(*state);
    int level = -1;
    if (const int end = ReadOptions(words, *state, level)) return end - 1;
    if (level >= 0) LogSetLevel(level);
    if (AppInitInstance(0, kProgram) != 1) return 1;
    LogInstallExceptionFilter(kLogError);

    HttpSetLogContext(LogGetContext());
    HttpSetAnswProc(AnswerRequest, state.get());
    LogSetDevice(LogDeviceType::Console);
    LogSetFormat(LogFormat::TimeAndText);
    LogSetDevice2(LogDeviceType::TextCallback, LogTextCallback{usageOnly});
    LogPrintf(kLogStart, "Task %s started, version %s\n", kProgram, kVersion);

    ReadSettings(*state);
    LogPrintf(kLogRuntime, "Config File: %s\n", state->settingsFile.string());
    LogPrintf(kLogRuntime, "Pages Dir: %s%c%s\n", state->pagesRoot.string(), '/', state->pagesDir);
    LogPrintf(kLogRuntime, "Device Platform: %s\n", state->platform);

    HttpCheckLineOptions(state->host.c_str(), &state->options);
    state->line = HttpCreateLine(1, state->host.c_str(), &state->options);
    if (state->line < 0) {
        LogPrintf(kLogError, "Unable to open line %s. Error code %d. %s\n", state->host, errno, std::strerror(errno));
    } else {
        LogPrintf(kLogInfo, "Line %s is opened\n", state->host);
    }
    LogPrint(kLogInfo, "I/O lines are initialized\n");
    LogSetDevice2(LogDeviceType::None);

    WaitAny({stop}, kForever);
    LogPrint(kLogInfo, "Terminating by WM_QUIT message\n");

    if (state->line >= 0) HttpDeleteLine(std::exchange(state->line, -1));
    LogPrintf(kLogStart, "Task %s stopped\n", kProgram);
    HttpSetAnswProc(nullptr, nullptr);
    AppDoneInstance();
    LogDone();
    return 0;
}

}  // namespace velmora::webpanel
