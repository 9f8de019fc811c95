// The IEC 60870-5 master task: received objects go to input points and to HISTORY, and output points become commands.
// A line's thread may bring objects between two turns, so a lock guards links and stations. It is never held while
// the task waits for the driver.
#pragma once

#include <mutex>

#include "core/queues/link_queues.h"
#include "runtime/io/frame/line_task.h"
#include "runtime/io/iecio/remote_station.h"

namespace velmora::iec60870 {

struct MasterDriver {
    using Line = RemoteLine;
    static constexpr LineWording kWording{.lineKept = "Line %s is already opened\n"};

    static constexpr auto CreateLine = Iec870cCreateLine;
    static constexpr auto SetLineOptions = Iec870cSetLineOptions;
    static constexpr auto DeleteLine = Iec870cDeleteLine;
    static constexpr auto GetLineState = Iec870cGetLineState;
    static constexpr auto DeleteDevice = Iec870cDeleteDevice;

    static bool Omits(const RemoteStation& station) { return station.address == 0; }
    static int CreateDevice(const Line& line, const RemoteStation& station) {
        return Iec870cCreateDevice(line.handle, station.address);
    }
};

class IecIo : public Task {
public:
    explicit IecIo(const TaskFrame& frame);
    ~IecIo() override;

    bool Registered() override;
    void Configure(const Reload& reload) override;
    void Work(int entry) override { entry == kInputEntry ? ReadCycle() : WriteCycle(); }
    void Dump() override;

private:
    // An output whose turn has come.
    struct Order {
        RemoteLink* link = nullptr;
        double raw = 0;
        bool select = false;
    };

    RemoteAddress Resolve(DeviceChain& chain);
    void Rebuild();
    void Summarize() const;

    void ReadCycle();
    void WriteCycle();
    static bool Carry(const Order& order);
    static int OnOverflow(int line, int device, int reserved, void* user);

    // Under the lock.
    int Drain(const RemoteLine& line, RemoteStation& station);
    void Record(const RemoteLink& link, double time, double raw);
    bool OpenHistory(int failureLevel);
    void PublishHistory();

    const TaskFrame& frame_;
    const ChainMatcher chains_;
    std::mutex mutex_;
    LineSet<MasterDriver> lines_;
    LinkTable<RemoteAddress> links_;
    IecObjects received_ = IecObjects(kIecBufferSize);
    std::vector<Order> orders_;
    LinkQueue history_;
    LinkPacketBuilder packet_{LinkPacketType::Points};
};

}  // namespace velmora::iec60870
