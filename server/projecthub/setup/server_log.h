// The log of the project server: projecthub.log, or in debug mode a new file at every start.
// Any thread may write; the file is opened by the first message, and nothing is written while it cannot be.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"

namespace velmora {

// A refusal that is the user's business: the log shows it only in debug mode.
class ENoLogException : public Exception {
public:
    using Exception::Exception;
};

// Before any thread writes.
void ServerLogSetUp(const std::filesystem::path& folder, bool debugMode);
std::filesystem::path ServerLogFile();
bool DebugMode();

int ServerLogOpen();
void ServerLogClose();

void ServerLog(std::string_view text);
void ServerLogException(const std::exception& error);

template <class... Args>
void ServerLogFmt(std::string_view pattern, const Args&... args) {
    ServerLog(Format(pattern, args...));
}

// Only in debug mode.
template <class... Args>
void ServerTrace(std::string_view pattern, const Args&... args) {
    if (DebugMode()) ServerLogFmt(pattern, args...);
}

// "<7> ", and nothing for client 0.
std::string ClientTag(std::int32_t clientId);

// The start of a long result, for a trace.
std::string_view TraceCut(std::string_view text);

// Comma text with every password hidden, and with it all of an item "Params" that holds one.
std::string MaskPasswords(std::string_view commaText);

// Logs a failure under the name of the call.
void ServerLogCallError(std::int32_t clientId, std::string_view call, const std::exception& error);

// Inside a handler: logs the failure and throws it in the form that a remote caller tells apart.
[[noreturn]] void LogAndRethrow(std::int32_t clientId, std::string_view call);

template <class Work>
auto LoggedCall(std::int32_t clientId, std::string_view call, const Work& work) {
    try {
        return work();
    } catch (const std::exception&) {
        LogAndRethrow(clientId, call);
    }
}

// "Код ошибки 2.", a line break and the system's text, for the present errno.
std::string SystemErrorLines();

}  // namespace velmora
