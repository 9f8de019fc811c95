// One satellite receiver: the thread that reads its port every 100 ms, the sentence reader, and the record that callers
// copy. The lock guards the record; the port and the reader belong to the thread.
#pragma once

#include <mutex>

#include "drivers/common/serial_port.h"
#include "drivers/common/shared_options.h"
#include "drivers/common/worker.h"
#include "drivers/field/nmea/sentences.h"

namespace velmora::nmea {

class ReceiverLine {
public:
    ReceiverLine(std::string_view port, const NmeaLineOptions& options);
    ~ReceiverLine() { worker_.Stop(); }

    void Stop() { worker_.Stop(); }
    const std::string& Name() const { return log_.Name(); }
    void SetOptions(const NmeaLineOptions& options);
    NmeaLineOptions Options() const { return options_.Get(); }
    int State() const { return worker_.LineState(port_.IsOpen()); }
    int Copy(std::span<std::byte> buffer) const;

private:
    void Run();
    void Take(std::span<const std::byte> bytes);
    void Accept();
    // True when the receiver has just gone silent and its port is to rest.
    bool CheckSilence();
    std::chrono::milliseconds SilenceLimit() const;

    LineLog log_;
    SharedOptions<NmeaLineOptions> options_;
    NmeaLineOptions working_;
    Worker worker_;
    SerialPort port_;
    SentenceReader reader_;
    bool online_ = false;
    Deadline::Clock::time_point silentSince_ = Deadline::Clock::now();  // a bad checksum counts as 100 ms of it

    mutable std::mutex mutex_;
    NmeaLineData data_{};
};

}  // namespace velmora::nmea
