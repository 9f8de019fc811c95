// The serial port of a line: opening, changing options, and timed writing and reading, all told to the line's log.
// It belongs to the line's thread; others may only ask IsOpen. A failed write or read closes it.
#pragma once

#include <atomic>
#include <chrono>

#include "drivers/common/line_log.h"
#include "drivers/common/serial_options.h"
#include "platform/os/io/serial_device.h"

namespace velmora {

// The time-outs of the options in milliseconds, whichever way they were given.
struct SerialTiming {
    explicit SerialTiming(const SerialLineOptions& options);

    std::chrono::milliseconds perByte;
    std::chrono::milliseconds firstByte;
    std::chrono::milliseconds lastByte;
};

// "9600/8-N-1"
std::string DescribeFormat(const SerialLineOptions& options);
// The format and the time-outs that matter to a station that asks, or to one that answers.
std::string DescribeMasterPort(const SerialLineOptions& options);
std::string DescribeSlavePort(const SerialLineOptions& options);

// A station that asks drops what is pending in both directions before it writes a request. One that answers drops
// only its output then, and its input before it listens again: on a two-wire line the echo of its own reply comes
// back while it writes, and would be taken for the next request. That drop is made as soon as the last byte has left,
// since a fast master's next request may follow at once.
enum class SerialRole { Asks, Answers };

// What differs between the drivers.
struct SerialProfile {
    std::string (*describe)(const SerialLineOptions&) = DescribeMasterPort;
    std::string (*describeUpdate)(const SerialLineOptions&) = nullptr;  // for "Updating port options"; else describe
    bool announcesOpen = true;                                          // "Port opened"
    bool announcesUpdate = true;  // false: the line tells of an update itself, with settings that the port lacks
    std::string_view readError = "Unable to read data";
    std::string_view updateError = "Unable to update port options";
    DumpForm dump = DumpAsHex;
    bool raiseModemLines = true;  // DTR and RTS, which power many RS-485 converters
    SerialRole role = SerialRole::Asks;
};

struct ReadLimits {
    Deadline firstByte;
    std::chrono::milliseconds gap;
    Deadline whole = kForever;
    int interrupt = kNoDescriptor;  // when readable, ends the read as a stop does, also in the middle of a frame
};

class SerialPort {
public:
    // The port has the name of the log. Every wait ends when `stop` becomes readable.
    SerialPort(LineLog& log, int stop, const SerialLineOptions& options, SerialProfile profile = {})
        : log_{log}, stop_{stop}, profile_{profile}, options_{options} {}

    bool IsOpen() const { return open_; }
    int Fd() const { return device_.Fd(); }
    LineLog& Log() const { return log_; }
    const SerialLineOptions& Options() const { return options_; }

    bool Open();
    // `level` is that of "Port closed": lower for a close that is part of the line's routine.
    void Close(int level = kLogRuntime);
    void SetOptions(const SerialLineOptions& options);

    // Drops what its role says first, and returns when the last byte has left.
    IoStatus Write(ByteView frame);
    // Drops what has come and not been read.
    void DropInput();

    // One frame: Ok with the bytes that came before a gap, the end of the buffer or the limit; Timeout without any.
    // A station that answers waits for a request without limit, so a read that ends with nothing is a hang-up (an
    // adapter unplugged, a pseudo-terminal whose far end closed): it is told as "Read timeout" and closes the port.
    IoResult Read(std::span<std::byte> buffer, ReadLimits limits);
    // The same with the limits that the options give to an answer of at most the buffer's size.
    IoResult ReadAnswer(std::span<std::byte> buffer);

private:
    bool Configure();
    IoResult ReadSome(std::span<std::byte> buffer, Deadline deadline, int interrupt) const;
    IoStatus HangUp();
    IoStatus Abandon(std::string_view step);

    LineLog& log_;
    const int stop_;
    const SerialProfile profile_;
    SerialLineOptions options_;
    SerialDevice device_;
    std::atomic<bool> open_ = false;
};

}  // namespace velmora
