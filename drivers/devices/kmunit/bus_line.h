// One line of the bus unit driver: its port image and, in the process that works the image, the thread that polls
// the units over one or two ports. The port image's mutex guards the image; the line's own fields belong to the
// thread that created it, except the options snapshot, which crosses under its lock.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "drivers/common/serial_port.h"
#include "drivers/common/worker.h"
#include "drivers/devices/kmunit/bus_frames.h"
#include "drivers/devices/kmunit/kmunit.h"
#include "drivers/devices/kmunit/port_image.h"

namespace velmora::kmunit {

class BusLine {
public:
    // Throws std::system_error when the image cannot be had.
    BusLine(int index, int administrator, std::string_view name, const KmunitLineOptions& options);
    ~BusLine() { Stop(); }

    const std::string& Name() const { return name_; }
    KmunitPortHandle& Port() { return port_; }
    bool Works() const { return work_.has_value(); }

    // Starts polling where this line works the image.
    void Start();
    // A line that only attached gives back the users that it counted.
    void Stop();
    // An attached line takes the image over once nobody works it any more.
    int State();
    // Under the image's mutex: this line's own users of a unit, which it keeps across a takeover.
    void CountUser(int device, int change);
    void SetOptions(const KmunitLineOptions& options);

private:
    struct Path {
        Path(std::string_view name, int stop, const SerialLineOptions& options)
            : log{name}, port{log, stop, options, {.describe = DescribeFormat}} {}

        LineLog log;
        SerialPort port;
    };

    struct Exchange {
        int port = 0;  // 1 or 2 that took it, 0 none, -4 stopped
        bool failed = false;
        TransactionReply reply;
    };

    void Run();
    void Finish();
    void ApplyOptions();
    void WriteTiming();
    int PollCycle();
    int PollDevice(int device);
    int Transact(BusCommand command, int device, Transaction& transaction);
    Exchange RunOnPorts(const Transaction& transaction);
    bool TryPort(Path& path, const Transaction& transaction, ByteView frame, Exchange& outcome);
    void DumpBuffers(int device, const Transaction& transaction, ByteView frame, ByteView reply) const;

    // Under the mutex.
    KmunitDeviceRecord& Record(int device) { return port_.Image()->devices[device - 1]; }
    void NoteLine(int device, int port);
    void MarkUp(KmunitDeviceRecord& record);
    void MarkDown(KmunitDeviceRecord& record);
    int ApplyGetId(KmunitDeviceRecord& record, const TransactionReply& reply);
    void ApplyRead(KmunitDeviceRecord& record, const Transaction& transaction, const TransactionReply& reply);
    void ApplyWrite(KmunitDeviceRecord& record, const Transaction& transaction, const TransactionReply& reply);
    void LoseCard(KmunitDeviceRecord& record, int card);
    void TakeCard(KmunitDeviceRecord& record, int card, int type);
    void LogCard(const KmunitDeviceRecord& record, int card, std::string_view what) const;

    const int index_;
    const int administrator_;
    const std::string name_;
    KmunitPortHandle port_;
    std::optional<WorkLock> work_;
    std::array<int, kKmunitUnits> ownUsers_{};
    LineLog log_;
    Worker worker_;

    mutable std::mutex optionsMutex_;
    KmunitLineOptions offered_;
    std::atomic<bool> optionsChanged_ = false;

    // The thread's own.
    KmunitLineOptions options_;
    std::vector<std::unique_ptr<Path>> paths_;
    int current_ = 0;
    std::atomic<bool> anyOpen_ = false;
};

// Fills the defaults of KmunitCheckLineOptions.
void CheckLineOptions(KmunitLineOptions& options);

}  // namespace velmora::kmunit
