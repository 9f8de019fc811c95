// One master line: its devices, its request queue, and the thread that serves the queue and polls the devices in turn.
// The line's lock guards the devices and all counters, and is never held while a frame is on the wire.
#pragma once

#include <map>

#include "drivers/common/exceptions.h"
#include "drivers/common/line_loops.h"
#include "drivers/common/request_queue.h"
#include "drivers/common/shared_options.h"
#include "drivers/field/modbusmaster/polled_device.h"
#include "drivers/field/modbusmaster/transport.h"

namespace velmora::modbus {

class MasterLine final : private PolledLine {
public:
    MasterLine(ModbusLineType type, std::string_view name, const ModbusLineOptions& options);
    ~MasterLine() { Stop(); }

    void Stop() { worker_.Stop(); }

    ModbusLineType Type() const { return type_; }
    const std::string& Name() const { return log_.Name(); }
    int State() const { return worker_.LineState(requests_.IsOpen()); }
    ModbusLineOptions Options() const { return options_.Get(); }
    void SetOptions(const ModbusLineOptions& options);
    RequestQueue& Requests() { return requests_; }

    int CreateDevice(std::uint8_t address);
    int DeleteDevice(int address);

    // Runs `action(PolledDevice&)` under the lock and returns its result; fails when there is no such device.
    template <class Action>
    int WithDevice(int address, Action action) {
        const std::scoped_lock lock{mutex_};
        PolledDevice* device = FindDevice(address);
        return device != nullptr ? ResultOf(action, *device) : Fail(kEINVAL);
    }

    ModbusMasterDiagnostic Diagnostic() const;
    void ResetDiagnostics();

private:
    // The polling of one device within a pass.
    struct Visit {
        int address = 0;
        PolledDevice::Cursor cursor{};
        PolledDevice::Time start = Deadline::Clock::now();
        bool polled = false;
    };

    void TakeNewOptions() override;
    void Open() override;
    bool IsOpen() const override { return transport_->IsOpen(); }
    bool RunPass() override;
    int ScanDelay() const override { return options_.Get().serial.scanDelay; }
    void Close();

    // These two are false when the thread is being stopped.
    bool ServeRequests();
    bool RunVisit(Visit& visit);

    std::optional<int> NextAddress(int from) const;
    std::optional<Poll> NextPoll(Visit& visit);
    // False when the visit is over.
    bool TakeAnswer(const Visit& visit, const Poll& poll, const PollAnswer& answer);
    Transaction Exchange(ByteView message);
    PolledDevice* FindDevice(int address);

    const ModbusLineType type_;
    LineLog log_;
    SharedOptions<ModbusLineOptions> options_;
    Worker worker_;
    RequestQueue requests_{log_, worker_};
    const std::unique_ptr<Transport> transport_;

    mutable std::mutex mutex_;
    std::map<int, PolledDevice> devices_;
    ModbusMasterDiagnostic diagnostic_;
};

}  // namespace velmora::modbus
