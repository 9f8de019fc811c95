// One line of sensors: a thread that asks each sensor in turn for its distance and, before each, carries out the one
// command that a caller may have queued. The lock guards the sensors' records and is never held while a frame is on
// the wire; the queue has its own.
#pragma once

#include <array>
#include <memory>
#include <mutex>

#include "drivers/common/line_loops.h"
#include "drivers/common/request_queue.h"
#include "drivers/common/serial_port.h"
#include "drivers/common/shared_options.h"
#include "drivers/common/transaction.h"
#include "drivers/common/worker.h"
#include "drivers/devices/dimetix/dimetix.h"

namespace velmora::dimetix {

class SensorLine final : private PolledLine {
public:
    SensorLine(std::string_view name, const SerialLineOptions& options);
    ~SensorLine() { Stop(); }

    void Stop() { worker_.Stop(); }
    const std::string& Name() const { return log_.Name(); }
    int State() const { return worker_.LineState(port_.IsOpen()); }
    void SetOptions(const SerialLineOptions& options);
    int Enable(bool enable);

    int CreateDevice(int sensor);
    int DeleteDevice(int sensor);
    int GetDeviceData(int sensor, std::span<std::byte> buffer) const;

    int SendCommand(ByteView command, const RequestOutputs& outputs) { return queue_.Submit(command, outputs); }
    int GetCommandState(int id) const { return queue_.IsQueued(id) ? 0 : 1; }
    void CancelCommand(int id) { queue_.Cancel(id); }

private:
    struct Sensor {
        FlsDeviceData data{};
        bool online = false;
    };

    void TakeNewOptions() override;
    void Open() override;
    bool IsOpen() const override { return port_.IsOpen(); }
    int ScanDelay() const override { return port_.Options().scanDelay; }
    bool RunPass() override;

    enum class Step { Idle, Done, Stopped };
    Step RunQueued();
    bool Poll(int sensor);
    void Take(int sensor, const std::shared_ptr<Sensor>& asked, const Transaction& transaction);
    Transaction Exchange(ByteView request);
    void CloseIfDisabled();
    void AfterClosing();

    LineLog log_;
    SharedOptions<SerialLineOptions> options_;
    Worker worker_;
    SerialPort port_;
    RequestQueue queue_;
    std::atomic<bool> enabled_ = true;
    mutable std::mutex mutex_;
    std::array<std::shared_ptr<Sensor>, kFlsSensors> sensors_;
    std::array<std::byte, kFlsCommandSize> reply_{};
};

}  // namespace velmora::dimetix
