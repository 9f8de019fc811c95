// One alarm receiver: the thread that reads its messages and acknowledges them, and the buffer of event numbers that
// the caller empties. The lock guards the buffer and nothing else; the port belongs to the thread.
#pragma once

#include <array>
#include <atomic>
#include <mutex>
#include <span>

#include "drivers/common/serial_port.h"
#include "drivers/common/shared_options.h"
#include "drivers/common/worker.h"
#include "drivers/field/alarmcid/alarmcid.h"
#include "drivers/field/alarmcid/message.h"

namespace velmora::alarmcid {

class ReceiverLine {
public:
    ReceiverLine(std::string_view port, int format, const SerialLineOptions& options);
    ~ReceiverLine() { Stop(); }

    void Stop() { worker_.Stop(); }
    const std::string& Name() const { return log_.Name(); }
    void SetOptions(const SerialLineOptions& options);
    int State() const { return worker_.LineState(port_.IsOpen()); }
    int Take(std::span<std::int32_t> events);

private:
    void Run();
    // The acknowledgement to send, if any.
    bool Examine(ByteView bytes);
    void SetOnline(bool online);

    const int format_;
    LineLog log_;
    SharedOptions<SerialLineOptions> options_;
    Worker worker_;
    SerialPort port_;
    std::atomic<bool> online_ = false;

    mutable std::mutex mutex_;
    std::array<std::int32_t, kAlarmcidEventBuffer> events_{};
    int count_ = 0;
};

}  // namespace velmora::alarmcid
