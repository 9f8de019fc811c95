// The bodies of line threads: one for stations that ask (masters, meters), one for serial stations that answer.
// Both run until the worker is stopped, take new options between two rounds, and retry a port that will not open.
#pragma once

#include "drivers/common/serial_port.h"
#include "drivers/common/worker.h"

namespace velmora {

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

void RunRespondLoop(const Worker& worker, SerialPort& port, std::span<std::byte> buffer, RespondingLine& line);

}  // namespace velmora
