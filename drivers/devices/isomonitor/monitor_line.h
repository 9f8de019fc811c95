// One monitor's line: a thread that reads whatever the port gives, at most 100 ms apart while it is open, cuts the
// messages out and keeps the latest good readings under the line's lock. It never writes to the port.
#pragma once

#include <chrono>
#include <mutex>

#include "drivers/common/line_log.h"
#include "drivers/common/serial_port.h"
#include "drivers/common/shared_options.h"
#include "drivers/common/worker.h"
#include "drivers/devices/isomonitor/message.h"

namespace velmora::isomonitor {

class MonitorLine {
public:
    MonitorLine(std::string_view name, const IrdhLineOptions& options);
    ~MonitorLine() { Stop(); }

    void Stop() { worker_.Stop(); }
    const std::string& Name() const { return log_.Name(); }
    int State() const { return worker_.LineState(port_.IsOpen()); }
    void SetOptions(const IrdhLineOptions& options);
    IrdhLineData Data() const;

private:
    using Clock = std::chrono::steady_clock;

    void Run();
    bool Listen();  // false when it is time to stop
    void Take(ByteView bytes);
    void Store(const IrdhLineData& readings);
    void GoOffline();
    bool Reopen();  // false when it is time to stop
    bool Rest();    // the pause before the port is tried again; false when it is time to stop
    void TakeNewOptions();
    bool OpenPort();

    LineLog log_;
    SharedOptions<IrdhLineOptions> shared_;
    IrdhLineOptions options_;
    Worker worker_;
    SerialPort port_;
    MessageStream stream_;
    Clock::time_point lastGood_ = Clock::now();
    mutable std::mutex mutex_;
    IrdhLineData data_{};
};

}  // namespace velmora::isomonitor
