// The one voter line and its thread. The lock guards the state and mode bytes; the collision count and the control
// byte are single bytes that callers write and the thread reads when it builds a request. The port is the thread's.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "drivers/common/serial_port.h"
#include "drivers/common/shared_options.h"
#include "drivers/common/worker.h"

namespace velmora::voter {

class VoterLine {
public:
    VoterLine(std::string_view port, const SerialLineOptions& options);
    ~VoterLine() { worker_.Stop(); }

    const std::string& Name() const { return log_.Name(); }
    void SetOptions(const SerialLineOptions& options);
    int State() const { return worker_.LineState(port_.IsOpen()); }
    void SetCollisions(std::uint8_t collisions);
    int Read(std::span<std::byte> buffer) const;
    void SetControl(std::uint8_t control);

private:
    void Run();
    void Exchange();
    void TakeAnswer(ByteView bytes);
    void ClosePort();
    void ReportDone();

    LineLog log_;
    SharedOptions<SerialLineOptions> options_;
    Worker worker_;
    LocalEvent control_;
    SerialPort port_;

    mutable std::mutex mutex_;
    std::array<std::uint8_t, 2> status_{};  // state and mode
    std::atomic<std::uint8_t> collisions_ = 0;
    std::atomic<std::uint8_t> controlByte_ = 0;
    std::condition_variable done_;
    std::uint64_t doneCount_ = 0;

    // The thread's own.
    int outstanding_ = 0;  // requests sent since the last valid answer
    bool online_ = false;
    Deadline answerDue_ = kForever;
};

}  // namespace velmora::voter
