// Where log messages go: the console, a file, a descriptor, a callback or a runtime's shared journal.
// A context owns its two devices and calls them under its lock. Derive from LogDevice to capture the log.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "platform/os/export.h"

namespace velmora {

struct LogRecord;

// The line of the console and of log files.
enum class LogFormat : int {
    Full = 1,  // time, level, task and text
    TimeAndText = 2,
    TextOnly = 3,
};

enum class LogDeviceType : int {
    None = 0,
    Console = 1,
    Inert = 2,
    Descriptor = 3,      // argument: an open descriptor, which stays the caller's
    File = 4,            // argument: the path
    Journal = 7,         // argument: the journal's object name
    TextCallback = 8,    // argument: a LogTextCallback
    RecordCallback = 9,  // argument: a LogRecordCallback
    AdminJournal = 10,   // argument: the administrator ID
};

using LogTextCallback = std::function<int(int level, std::string_view text)>;
using LogRecordCallback = std::function<int(const LogRecord& record)>;
using LogDeviceArgument = std::variant<std::monostate, int, std::string, LogTextCallback, LogRecordCallback>;

struct LogMessage {
    double time = 0;  // UTC
    int level = 0;
    LogFormat format = LogFormat::TextOnly;
    std::string_view timePicture;
    std::string_view task;
    std::string_view text;
};

// The message's local time by its picture.
VELMORA_API std::string LogTimeText(const LogMessage& message);

// By itself, a device that does nothing.
class VELMORA_API LogDevice {
public:
    explicit LogDevice(LogDeviceType type = LogDeviceType::None) : type_{type} {}
    virtual ~LogDevice() = default;
    LogDevice(const LogDevice&) = delete;
    LogDevice& operator=(const LogDevice&) = delete;

    LogDeviceType Type() const { return type_; }

    virtual int Print(const LogMessage& /*message*/) { return 0; }
    virtual int KeyPressed() { return 0; }
    virtual int GetChar() { return 0; }
    virtual int PutChar(int /*character*/) { return 0; }
    virtual int Flush() { return 0; }

private:
    LogDeviceType type_;
};

// Fails with kENODEV for an unknown type and with kEINVAL for an argument that does not suit the type.
VELMORA_API int LogCreateDevice(LogDeviceType type, const LogDeviceArgument& argument,
                                std::shared_ptr<LogDevice>& device);
VELMORA_API int LogCloseDevice(std::shared_ptr<LogDevice>& device);

}  // namespace velmora
