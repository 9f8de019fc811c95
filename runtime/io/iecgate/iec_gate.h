// The IEC 60870-5 data server: shows points as the information objects of stations that the node plays, and makes
// control commands of what masters send. The driver asks for data and brings commands on its own threads.
#pragma once

#include <atomic>

#include "runtime/io/frame/line_set.h"
#include "runtime/io/frame/server_frame.h"
#include "runtime/io/iecgate/local_station.h"

namespace velmora::iec60870 {

struct StationDriver {
    using Line = IoLine<IecLineOptions, LocalStation, IecLineType>;
    static constexpr LineWording kWording{.lineKept = "Line %s is already opened\n"};

    static constexpr auto CreateLine = Iec870sCreateLine;
    static constexpr auto SetLineOptions = Iec870sSetLineOptions;
    static constexpr auto DeleteLine = Iec870sDeleteLine;
    static constexpr auto GetLineState = Iec870sGetLineState;
    static constexpr auto DeleteDevice = Iec870sDeleteDevice;

    static int CreateDevice(const Line& line, const LocalStation& station) {
        return Iec870sCreateDevice(line.handle, station.address);
    }
};

class IecGate : public ServerFrame {
public:
    explicit IecGate(const TaskFrame& frame);
    ~IecGate() override;

    void Work(int entry) override;
    void Dump() override;

private:
    using Line = StationDriver::Line;

    void Rebuild() override;
    void Reconcile() override;
    LocalAddress Resolve(DeviceChain& chain);
    void AttachLinks();

    // Under the points lock.
    bool UpdateImages(std::string_view master = {});
    void Store(int pointNo, const PointRuntime& point);
    int Interrogate(const LocalStation& station, int qualifier, std::string_view master, IecObjects& objects);
    int Read(const LocalStation& station, int objectAddress, std::string_view master, IecObjects& objects);
    int TakeChanges(const LocalStation& station, int qualifier, std::string_view master, double& cursor,
                    IecObjects& objects) const;

    // The driver's procedures.
    static int OnGetObjects(int line, int connection, int commonAddress, int objectAddress, int typeId, int qualifier,
                            IecObjects* objects, int* newData, double* cursor, void* user);
    static int OnSetObject(int line, int connection, int cause, int qualifier, int select, const IecInfoObject& object,
                           void* user);
    static int OnServing(int line, void* user);

    const ChainMatcher chains_;
    LineSet<StationDriver> lines_;
    LinkTable<LocalAddress> links_;
    std::vector<int> servedPoints_;
    std::vector<std::vector<LocalLink*>> servedByPoint_;
    double packetNo_ = kNoPacket;        // the newest that the stations' images hold
    std::atomic<bool> closing_ = false;  // the masters are sent away: no turn has come for too long
};

}  // namespace velmora::iec60870
