// The bodies of line threads: for stations that ask (masters, meters), for serial stations that answer, and for
// clients that keep a connection. All run until the worker is stopped, and retry what will not open.
#pragma once

#include "drivers/common/serial_port.h"
#include "drivers/common/worker.h"

namespace velmora {

// Keeps a port that opens and then fails at once from spinning.
inline constexpr std::chrono::milliseconds kPauseAfterFailure{100};

// What the poll loop asks of a line, on the line's thread.
class PolledLine {
public:
    virtual void TakeNewOptions() = 0;
    // Does nothing while the port is open.
    virtual void Open() = 0;
    virtual bool IsOpen() const = 0;
    // Visits every device once, also with the port closed, so that they go offline. False when it was stopped.
    virtual bool RunPass() = 0;
    virtual int ScanDelay() const = 0;

protected:
    ~PolledLine() = default;
};

void RunPollLoop(const Worker& worker, PolledLine& line);

// What the respond loop asks of a line, on the line's thread.
class RespondingLine {
public:
    virtual void TakeNewOptions() = 0;
    // Takes one frame, ended by the last-byte time-out, and writes the reply if one is due.
    virtual void Respond(std::span<std::byte> frame) = 0;

protected:
    ~RespondingLine() = default;
};

// New options that come while a frame is being read: taken after it, or at once, the frame being cut and dropped.
enum class OptionsInFrame { AfterIt, CutIt };

// The port is one of a station that answers (SerialRole::Answers). Input is read frame by frame as it comes; only the
// rest of a frame longer than the buffer is dropped. A port that hangs up is opened again after a pause.
void RunRespondLoop(const Worker& worker, SerialPort& port, std::span<std::byte> buffer, RespondingLine& line,
                    OptionsInFrame newOptions = OptionsInFrame::AfterIt);

// What the session loop asks of a line, on the line's thread.
class SessionLine {
public:
    virtual bool Connect() = 0;
    // Returns when the connection has ended and is closed.
    virtual void Converse() = 0;

protected:
    ~SessionLine() = default;
};

// The first attempt is made at once, and each later one a retry period after the last attempt or connection.
void RunSessionLoop(const Worker& worker, SessionLine& line);

}  // namespace velmora
