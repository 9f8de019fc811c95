#include "drivers/common/line_log.h"

#include "core/errors/errors.h"
#include "core/text/strings.h"

namespace velmora {

std::string DumpAsHex(ByteView bytes) {
    constexpr std::size_t kMostShown = 255;
    return StrBinToHex(bytes.first(std::min(bytes.size(), kMostShown)));
}

std::string DumpAsText(ByteView bytes) {
    std::string text;
    for (const char character : AsText(bytes)) {
        const auto code = static_cast<unsigned char>(character);
        text += code < ' ' ? StrPrintf("<%02X>", code) : std::string{character};
    }
    return text;
}

void LineLog::Dump(std::string_view verb, ByteView bytes, DumpForm form) const {
    if (LogEnabled(kLogDump)) Print(kLogDump, "%s %d bytes: %s", verb, bytes.size(), form(bytes));
}

void LineLog::Error(std::string_view step, int code) const {
    WriteError(kLogError, step, code);
}

void LineLog::ErrorOnce(std::string_view step, int code) {
    const bool repeated = std::exchange(lastError_, code) == code && code != 0;
    WriteError(repeated ? kLogDebug : kLogError, step, code);
}

int LineLog::NextAttemptLevel(int first) {
    return std::exchange(attempted_, true) ? kLogDebug : first;
}

void LineLog::ForgetFailures() {
    lastError_ = 0;
    attempted_ = false;
}

void LineLog::Write(int level, std::string_view format, std::span<const PrintfArgument> arguments) const {
    LogPrintf(level, "%s: %s\n", name_, StrPrintfList(format, arguments));
}

void LineLog::WriteError(int level, std::string_view step, int code) const {
    if (LogEnabled(level)) Print(level, "%s. Error code %d. %s", step, code, _winstrerr(code));
}

}  // namespace velmora
