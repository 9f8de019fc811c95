// What both kinds of line of the controlling station have: a thread, options, devices and a queue of commands.
// Any thread may use the public part. A derived line starts the thread last, and stops it first.
#pragma once

#include "drivers/common/callback.h"
#include "drivers/common/request_queue.h"
#include "drivers/common/shared_options.h"
#include "drivers/field/iecmaster/remote_devices.h"

namespace velmora::iec60870 {

inline constexpr std::string_view kMasterVersion = "4.0.27.2";
inline constexpr std::string_view kCommandDropped = "Command dropped due to data transfer is disabled";

struct MasterLineSetup {
    int index;
    IecLineType type;
    std::string_view name;
    const IecLineOptions& options;
    const Callback<Iec870cOverflowProc>& overflow;
};

class MasterLine {
public:
    explicit MasterLine(const MasterLineSetup& setup)
        : log_{setup.name},
          newOptions_{setup.options},
          options_{setup.options},
          index_{setup.index},
          type_{setup.type},
          overflow_{setup.overflow} {}
    virtual ~MasterLine() = default;

    IecLineType Type() const { return type_; }
    const std::string& Name() const { return log_.Name(); }
    int State() const { return worker_.LineState(commands_.IsOpen()); }
    RemoteDevices& Devices() { return devices_; }
    RequestQueue& Commands() { return commands_; }

    void Stop() { worker_.Stop(); }
    void Wake() const { worker_.Wake(); }

    void SetOptions(const IecLineOptions& options) {
        newOptions_.Set(options);
        Wake();
    }

protected:
    // True when the task says that it has taken some of the device's data.
    bool ReportOverflow(const RemoteDevice& device) const {
        const auto report = overflow_.Get();
        return report && report(index_, device.slot, 0) > 0;
    }

    LineLog log_;
    SharedOptions<IecLineOptions> newOptions_;
    IecLineOptions options_;  // the thread's own
    Worker worker_;
    RemoteDevices devices_;
    RequestQueue commands_{log_, worker_, IecCommandIrp::Describe, RequestQueue::kCapacity, kCommandDropped};

private:
    const int index_;
    const IecLineType type_;
    const Callback<Iec870cOverflowProc>& overflow_;
};

std::shared_ptr<MasterLine> StartSerialMaster(const MasterLineSetup& setup);
std::shared_ptr<MasterLine> StartTcpMaster(const MasterLineSetup& setup);

}  // namespace velmora::iec60870
