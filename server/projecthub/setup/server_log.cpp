#include "server/projecthub/setup/server_log.h"

#include <sys/stat.h>

#include "core/log/context.h"
#include "core/log/log.h"
#include "platform/base/file_names.h"
#include "platform/base/string_list.h"
#include "platform/base/strings.h"
#include "platform/base/system_info.h"
#include "platform/firebird/error.h"
#include "platform/os/files.h"
#include "platform/os/last_error.h"
#include "platform/remote/errors.h"

namespace velmora {
namespace {

constexpr int kErrorLevel = 1;
constexpr int kMessageLevel = 2;
constexpr std::size_t kLongestTracedResult = 128;

std::filesystem::path logFile;
bool debugModeOn = false;

void Write(int level, std::string_view text) {
    const LogGuard guard;
    if (ServerLogOpen() == 0) LogPrint(level, std::string{text} + '\n');
}

}  // namespace

void ServerLogSetUp(const std::filesystem::path& folder, bool debugMode) {
    debugModeOn = debugMode;
    logFile = debugMode && EnsureFolder(folder) ? CreateTempFileName(folder, "srv") : folder / "projecthub.log";
}

std::filesystem::path ServerLogFile() {
    return logFile;
}

bool DebugMode() {
    return debugModeOn;
}

int ServerLogOpen() {
    const LogGuard context;
    if (context->primary->Type() == LogDeviceType::File) return 0;
    LogSetFormat(LogFormat::TimeAndText);
    if (logFile.empty() || !EnsureFolder(logFile.parent_path())) return -1;
    // It names users and their addresses: the server's owner and group read it, nobody else.
    constexpr mode_t kLogMode = 0640;
    if (const Descriptor file = OpenFile(logFile, FileAccess::Append)) fchmod(file.Fd(), kLogMode);
    return LogSetDevice(LogDeviceType::File, logFile.native()) < 0 ? -1 : 0;
}

void ServerLogClose() {
    LogSetDevice(LogDeviceType::None);
}

void ServerLog(std::string_view text) {
    Write(kMessageLevel, text);
}

void ServerLogException(const std::exception& error) {
    Write(kErrorLevel, ReplaceLineBreaks(GetExceptionText(error)));
}

std::string ClientTag(std::int32_t clientId) {
    return clientId == 0 ? "" : Format("<%d> ", clientId);
}

std::string_view TraceCut(std::string_view text) {
    return text.substr(0, kLongestTracedResult);
}

std::string MaskPasswords(std::string_view commaText) {
    TStringList items;
    items.SetCommaText(ReplaceLineBreaks(commaText));
    for (int i = 0; i < items.Count(); ++i) {
        const std::string name = items.Name(i);
        const bool mayHoldOne = EqualsNoCase(name, "Params") && ContainsText(items[i], "password");
        if (mayHoldOne || ContainsText(name, "password")) items.Put(i, name + "=************");
    }
    return items.CommaText();
}

void ServerLogCallError(std::int32_t clientId, std::string_view call, const std::exception& error) {
    if (!DebugMode() && dynamic_cast<const ENoLogException*>(&error)) return;
    Write(kErrorLevel, Format("%sОшибка при вызове %s. %s"_cp, ClientTag(clientId), call,
                              ReplaceLineBreaks(GetExceptionText(error))));
}

void LogAndRethrow(std::int32_t clientId, std::string_view call) {
    try {
        throw;
    } catch (const EDatabaseMissing& error) {
        ServerLogCallError(clientId, call, error);
        throw EDatabaseNotFound{error.Message()};
    } catch (const std::exception& error) {
        ServerLogCallError(clientId, call, error);
        throw;
    }
}

std::string SystemErrorLines() {
    const int code = SystemErrorFromErrno(errno);
    return Format("Код ошибки %d.\r\n%s"_cp, code, GetErrorText(code));
}

}  // namespace velmora
