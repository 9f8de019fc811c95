#include "core/log/device.h"

#include <unistd.h>

#include <utility>

#include "core/errors/errors.h"
#include "core/format/formats.h"
#include "core/log/console_device.h"
#include "core/log/journal.h"
#include "core/log/log_file.h"
#include "core/text/printf.h"
#include "core/text/scanner.h"
#include "core/text/strings.h"
#include "core/time/time_zone.h"
#include "platform/os/files.h"
#include "platform/os/process.h"
#include "platform/os/wait.h"

namespace velmora {
namespace {

constexpr std::size_t kMaxFileLine = 509;  // without its line end
constexpr int kControlC = 3;

LogRecord RecordOf(const LogMessage& message) {
    return {.level = message.level,
            .threadId = static_cast<std::uint32_t>(CurrentThreadId()),
            .task = message.task,
            .text = message.text,
            .time = message.time};
}

// A remote console, such as a socket.
class DescriptorDevice : public LogDevice {
public:
    explicit DescriptorDevice(int descriptor) : LogDevice{LogDeviceType::Descriptor}, descriptor_{descriptor} {}

    int Print(const LogMessage& message) override {
        std::string output;
        int lines = 0;
        for (TextScanner in{message.text}; !in.AtEnd(); ++lines) {
            output += in.TakeUntil("\n");
            if (!in.TakeChar('\n')) continue;
            while (output.ends_with('\r')) output.pop_back();
            output += "\r\n";
            in.TakeWhile("\r");
        }
        return WriteToFile(descriptor_, output) ? lines : FailWithErrno();
    }

    int KeyPressed() override { return WaitAny({descriptor_}, kNoWait) == 0 ? 1 : 0; }

    // A broken connection reads as the key that ends a console tool.
    int GetChar() override {
        unsigned char byte = 0;
        const ssize_t count = TEMP_FAILURE_RETRY(::read(descriptor_, &byte, 1));
        if (count < 0) return kControlC;
        return count == 0 ? -1 : byte;
    }

    int PutChar(int character) override {
        return WriteToFile(descriptor_, std::string(1, static_cast<char>(character))) ? 1 : FailWithErrno();
    }

private:
    int descriptor_;
};

class FileDevice : public LogDevice {
public:
    explicit FileDevice(const std::string& path) : LogDevice{LogDeviceType::File} { file_.path = path; }

    int Print(const LogMessage& message) override {
        if (!file_.IsOpen() && LogFileCreate(file_.path, file_) != 0) return -1;
        const std::string line = Heading(message) + StrRemoveLineBreaks(message.text, ' ');
        return LogFileWrite(file_, line.substr(0, kMaxFileLine) + '\n');
    }

    int Flush() override { return file_.IsOpen() ? LogFileSync(file_) : 0; }

private:
    static std::string Heading(const LogMessage& message) {
        if (message.format == LogFormat::Full) {
            return LogTimeText(message) + StrPrintf(" %-12s %2d ", message.task, message.level);
        }
        return message.format == LogFormat::TimeAndText ? LogTimeText(message) + " - " : "";
    }

    LogFile file_;
};

class JournalDevice : public LogDevice {
public:
    explicit JournalDevice(std::string name) : LogDevice{LogDeviceType::Journal}, name_{std::move(name)} {}
    explicit JournalDevice(int administrator) : JournalDevice{LogJournalName(administrator)} {}

    int Print(const LogMessage& message) override {
        if (!journal_.IsOpen() && LogShmOpen(name_, journal_) != 0) return -1;
        return LogShmWrite(journal_, RecordOf(message));
    }

private:
    std::string name_;
    JournalHandle journal_;
};

class CallbackDevice : public LogDevice {
public:
    explicit CallbackDevice(LogTextCallback callback)
        : LogDevice{LogDeviceType::TextCallback}, onText_{std::move(callback)} {}
    explicit CallbackDevice(LogRecordCallback callback)
        : LogDevice{LogDeviceType::RecordCallback}, onRecord_{std::move(callback)} {}

    int Print(const LogMessage& message) override {
        if (onText_) return onText_(message.level, message.text);
        return onRecord_ ? onRecord_(RecordOf(message)) : 0;
    }

private:
    LogTextCallback onText_;
    LogRecordCallback onRecord_;
};

template <class Device, class Argument>
int CreateFrom(const LogDeviceArgument& argument, std::shared_ptr<LogDevice>& device) {
    const Argument* value = std::get_if<Argument>(&argument);
    if (!value) return Fail(kEINVAL);
    device = std::make_shared<Device>(*value);
    return 0;
}

}  // namespace

std::string LogTimeText(const LogMessage& message) {
    constexpr std::size_t kMaxLength = 47;
    return FmtDateTimeToStr(message.timePicture, DtUtcTimeToLocalTime(message.time)).substr(0, kMaxLength);
}

int LogCreateDevice(LogDeviceType type, const LogDeviceArgument& argument, std::shared_ptr<LogDevice>& device) {
    switch (type) {
        case LogDeviceType::None:
        case LogDeviceType::Inert: device = std::make_shared<LogDevice>(type); return 0;
        case LogDeviceType::Console: device = std::make_shared<ConsoleDevice>(); return 0;
        case LogDeviceType::Descriptor: return CreateFrom<DescriptorDevice, int>(argument, device);
        case LogDeviceType::File: return CreateFrom<FileDevice, std::string>(argument, device);
        case LogDeviceType::Journal: return CreateFrom<JournalDevice, std::string>(argument, device);
        case LogDeviceType::TextCallback: return CreateFrom<CallbackDevice, LogTextCallback>(argument, device);
        case LogDeviceType::RecordCallback: return CreateFrom<CallbackDevice, LogRecordCallback>(argument, device);
        case LogDeviceType::AdminJournal: return CreateFrom<JournalDevice, int>(argument, device);
    }
    return Fail(kENODEV);
}

int LogCloseDevice(std::shared_ptr<LogDevice>& device) {
    if (!device) return Fail(kEINVAL);
    device.reset();
    return 0;
}

}  // namespace velmora
