// A controlled station as the task knows it: the last value of each object that a point takes, the outputs that wait
// for its confirmations, and its periodic requests. What received objects change is guarded by the task's lock.
#pragma once

#include <array>
#include <map>
#include <unordered_map>

#include "drivers/field/iecmaster/iecmaster.h"
#include "runtime/io/frame/link_table.h"
#include "runtime/io/iec60870/station_chain.h"

namespace velmora::iec60870 {

class RemoteStation;
using RemoteLine = IoLine<IecLineOptions, RemoteStation, IecLineType>;

struct RemoteAddress {
    const RemoteLine* line = nullptr;
    RemoteStation* station = nullptr;
    int typeId = 0;
    int objectAddress = 0;
    int group = 0;
    int qualifier = 0;

    double lastRaw = 0;     // received or sent
    bool hasValue = false;  // an input whose last object was valid
    bool selected = false;  // an output whose selection has been confirmed
    bool refused = false;   // an output with a negative confirmation that its point has not shown yet
};

using RemoteLink = AddressedLink<RemoteAddress>;

class RemoteStation : public StationBase {
public:
    void Configure(DeviceOptions options);
    void Inherit(const RemoteStation& old);

    // `request` is as for Iec870cAsyncCmd.
    void SetPeriod(int request, int periodMs) { periods_[request].lengthMs = periodMs; }
    void MakeDueRequests(int line);

    // An input takes over the value that its object had in the last configuration, if Inherit was called.
    void Attach(RemoteLink& link);

    // The inputs that take the object; a confirmation is noted in its outputs instead.
    std::span<RemoteLink* const> Take(const IecInfoObject& object);

    void ForceOutputs() { writesAll_ = forceWrite_; }
    bool WritesAll() const { return writesAll_; }
    void EndOutputTurn() { writesAll_ = false; }

    void Dump() const;

private:
    struct Period {
        int lengthMs = 0;
        std::optional<std::uint32_t> lastTick;
    };

    // The family of the type, and the address.
    using ObjectKey = std::uint64_t;
    using LinksByObject = std::unordered_map<ObjectKey, std::vector<RemoteLink*>>;

    static ObjectKey KeyOf(int typeId, int objectAddress);
    static void DumpObjects(const LinksByObject& links);
    void TakeConfirmation(const IecInfoObject& object);

    LinksByObject inputs_;
    LinksByObject outputs_;
    int inputCount_ = 0;
    int outputCount_ = 0;
    std::unordered_map<ObjectKey, double> inherited_;
    std::array<Period, kIecRequestClockSync + 1> periods_{};
    bool forceWrite_ = true;
    bool writesAll_ = true;
};

}  // namespace velmora::iec60870
