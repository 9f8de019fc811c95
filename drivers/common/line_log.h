// The log of one line or connection: every message starts with its name and ends the line by itself.
// Printing is safe from any thread; the memory of the last error belongs to the line's own thread.
#pragma once

#include <string>
#include <string_view>

#include "core/log/log.h"
#include "platform/os/bytes.h"

namespace velmora {

// How bytes are shown in a dump.
using DumpForm = std::string (*)(ByteView bytes);

std::string DumpAsHex(ByteView bytes);   // the first 255 bytes
std::string DumpAsText(ByteView bytes);  // control characters as "<0D>"

class LineLog {
public:
    explicit LineLog(std::string_view name) : name_{name} {}

    const std::string& Name() const { return name_; }

    template <class... Args>
    void Print(int level, PrintfFormat<Args...> format, const Args&... args) const {
        if (LogEnabled(level)) Write(level, format.Text(), PrintfArguments(args...));
    }

    // The course of requests and answers.
    template <class... Args>
    void Debug(PrintfFormat<Args...> format, const Args&... args) const {
        Print(kLogDebug, format, args...);
    }

    // Why something that was received is not taken.
    template <class... Args>
    void Rejected(PrintfFormat<Args...> format, const Args&... args) const {
        Print(kLogDataError, format, args...);
    }

    // "<verb> 8 bytes: ..."
    void Dump(std::string_view verb, ByteView bytes, DumpForm form = DumpAsHex) const;

    // "<step>. Error code 5. <its text>"
    void Error(std::string_view step, int code) const;
    // The same, but at debug level when the code repeats, so that a port that stays broken fills the journal once.
    void ErrorOnce(std::string_view step, int code);

    // The level at which to announce an attempt to open or connect: `first` once, and then debug level.
    int NextAttemptLevel(int first);
    // After a success or a change of options, failures and attempts are news again.
    void ForgetFailures();

private:
    void Write(int level, std::string_view format, std::span<const PrintfArgument> arguments) const;
    void WriteError(int level, std::string_view step, int code) const;

    const std::string name_;
    int lastError_ = 0;
    bool attempted_ = false;
};

}  // namespace velmora
